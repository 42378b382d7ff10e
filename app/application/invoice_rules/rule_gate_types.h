#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include <vector>

#include "domain/rules/unmet_condition.h"

namespace vyk {

struct SaleDocument;

/// The document being paid, read again at every step: picking a customer or
/// typing a value may replace what the cart holds.
using RuleGateDocumentReader = std::function<SaleDocument&()>;
/// Evaluates the rules on the current document (walk-in facts and stored
/// customer values included).
using RuleGateEvaluation = std::function<QCoro::Task<std::vector<UnmetCondition>>()>;
/// Lets the cashier pick a customer into the document; true when one was applied.
using RuleGateCustomerPicker = std::function<QCoro::Task<bool>()>;

/// "customer_required" and "field_missing" block payment; confirmations are asked.
bool isRuleGateBlocking(const UnmetCondition& condition);

}  // namespace vyk
