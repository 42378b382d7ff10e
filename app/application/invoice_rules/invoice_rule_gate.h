#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "application/invoice_rules/rule_gate_types.h"
#include "core/current_sale.h"
#include "domain/rules/invoice_rule_def.h"

namespace vyk {

class ProviderContainer;
class RuleGateDialogState;
struct SaleDocument;

/// The customer a picker hands back.
using PickedCustomer = CurrentSale::CustomerChoice;

/// What the invoice-rule gate needs of the screen that pays.
class RuleGateHost {
public:
    virtual ~RuleGateHost() = default;
    virtual bool isShown() const = 0;
    /// The rule gate dialog over `state`: true only for Continue.
    virtual QCoro::Task<bool> showRuleGateDialog(std::shared_ptr<RuleGateDialogState> state) = 0;
    /// One confirmation question: true only for Confirm.
    virtual QCoro::Task<bool> showRuleConfirmDialog(QStringList lines, InvoiceRuleDef rule) = 0;
    /// The customer picker; none when closed without a pick.
    virtual QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker() = 0;
};

/// Runs the store's invoice rules on the document before payment: lets the
/// cashier supply what blocks, asks each confirmation, and records the
/// answers and the bundle version on the document. True when payment may go
/// on; false when the cashier went back, declined, or the screen went.
QCoro::Task<bool> runInvoiceRuleGate(RuleGateHost& host, ProviderContainer& container, RuleGateDocumentReader document,
                                     std::function<void()> changed, RuleGateCustomerPicker pickCustomer);

/// The gate on a document its caller holds, such as the restaurant's
/// selected order (`RestaurantHost::runInvoiceRuleGate` runs it): the
/// document itself is read and written; `changed` after every edit;
/// `pickCustomer` puts a picked customer on it (true when one was applied).
QCoro::Task<bool> runInvoiceRuleGateOn(RuleGateHost& host, ProviderContainer& container, SaleDocument& document,
                                       std::function<void()> changed, RuleGateCustomerPicker pickCustomer);

/// The gate on the cart: the cart's document when the gate passed and the
/// cart still holds the document `documentId`; else none.
QCoro::Task<std::optional<SaleDocument>> passCartInvoiceRules(RuleGateHost& host, ProviderContainer& container,
                                                              QString documentId, std::function<void()> onChanged = {},
                                                              RuleGateCustomerPicker pickCustomer = {});

/// Opens the customer picker and puts the picked customer into the cart,
/// unless the cart's customer is locked. True when one was applied.
QCoro::Task<bool> pickCustomerIntoCart(RuleGateHost& host, ProviderContainer& container);

/// The lines a confirmation lists: "product × quantity" for each matching
/// line ("," as the decimal mark in the "vi_VN" money format); none for a
/// rule on all items.
QStringList ruleConfirmLines(const InvoiceRuleDef& rule, const SaleDocument& document,
                             const std::vector<std::int64_t>& lineIndices);

}  // namespace vyk
