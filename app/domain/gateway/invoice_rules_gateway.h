#pragma once

#include <QCoro/QCoroTask>

#include "domain/gateway/pos_identity.h"
#include "domain/rules/rule_bundle.h"

namespace vyk {

class InvoiceRulesGateway {
public:
    virtual ~InvoiceRulesGateway() = default;

    /// The account's rule bundle; version "off" when the feature is switched off.
    virtual QCoro::Task<RuleBundle> fetchBundle(PosIdentity identity) = 0;
};

}  // namespace vyk
