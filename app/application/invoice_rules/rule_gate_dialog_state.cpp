/*
 * Holds what the rule gate dialog shows and carries its edits to the document. Two sets drive it:
 * the conditions unmet at the last answer, and a growing record of all that was ever unmet. Rows
 * are built from the record and marked by the last answer, so a fulfilled row stays in place and
 * turns met. Each edit writes to the live document, reports the change and starts a re-check,
 * whose answer replaces the unmet set. Re-checks may overlap, and a running number decides which
 * answer counts.
 */
#include "application/invoice_rules/rule_gate_dialog_state.h"

#include <algorithm>

#include "core/error_handling.h"
#include "domain/custom_fields/custom_field_value.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

// The gate uses the same test to decide whether the dialog opens at all. Any other code, such as a
// missing confirmation, is not something this dialog can settle.
bool isRuleGateBlocking(const UnmetCondition& condition) {
    return condition.code == u"customer_required" || condition.code == u"field_missing";
}

namespace {

std::vector<UnmetCondition> ruleGateBlockingOnly(std::vector<UnmetCondition> conditions) {
    conditions.erase(std::remove_if(conditions.begin(), conditions.end(),
                                    [](const UnmetCondition& c) { return !isRuleGateBlocking(c); }),
                     conditions.end());
    return conditions;
}

}  // namespace

RuleGateDialogState::RuleGateDialogState(RuleBundle bundle, RuleGateDocumentReader document,
                                         RuleGateEvaluation evaluate, std::vector<UnmetCondition> blocking,
                                         std::function<void()> changed, RuleGateCustomerPicker pickCustomer,
                                         QObject* parent)
    : QObject(parent),
      _bundle(std::move(bundle)),
      _document(std::move(document)),
      _evaluate(std::move(evaluate)),
      _documentChanged(std::move(changed)),
      _pick(std::move(pickCustomer)),
      _unmet(ruleGateBlockingOnly(std::move(blocking))) {
    remember(_unmet);
}

void RuleGateDialogState::remember(const std::vector<UnmetCondition>& conditions) {
    for (const auto& c : conditions) {
        if (!c.lineIndex && !c.fieldId.isEmpty()) {
            const bool known = std::any_of(_customerFields.begin(), _customerFields.end(),
                                           [&](const auto& entry) { return entry.first == c.fieldId; });
            // The flag tells whether the field first came up for want of a customer. Later
            // conditions do not alter it, and rows() relies on that.
            if (!known) _customerFields.emplace_back(c.fieldId, c.code == u"customer_required");
        } else if (c.code == u"customer_required") {
            if (std::find(_customerRules.begin(), _customerRules.end(), c.ruleId) == _customerRules.end()) {
                _customerRules.push_back(c.ruleId);
            }
        } else if (c.lineIndex) {
            auto entry = std::find_if(_lineFields.begin(), _lineFields.end(),
                                      [&](const auto& e) { return e.first == c.fieldId; });
            if (entry == _lineFields.end()) {
                _lineFields.emplace_back(c.fieldId, std::vector<std::int64_t>{});
                // Adding an entry may move the vector's storage and invalidate the iterator, so it
                // is taken anew.
                entry = std::prev(_lineFields.end());
            }
            if (std::find(entry->second.begin(), entry->second.end(), *c.lineIndex) == entry->second.end()) {
                entry->second.push_back(*c.lineIndex);
            }
        }
    }
}

bool RuleGateDialogState::hasUnmet(const QString& code, const QString& fieldId) const {
    return std::any_of(_unmet.begin(), _unmet.end(), [&](const UnmetCondition& c) {
        // Conditions on a line are excluded: the same field id missing on a line must not mark a
        // customer row as unmet.
        return c.code == code && c.fieldId == fieldId && !c.lineIndex;
    });
}

bool RuleGateDialogState::customerMet(const QString& ruleId) const {
    return std::none_of(_unmet.begin(), _unmet.end(), [&](const UnmetCondition& c) {
        return c.code == u"customer_required" && c.ruleId == ruleId;
    });
}

// The pointer leads into the bundle held by this object. Null means the bundle does not define the
// field, and rows() then leaves that field out.
const CustomFieldDef* RuleGateDialogState::fieldDef(const QString& id) const {
    for (const auto& field : _bundle.fields) {
        if (field.customFieldId == id) return &field;
    }
    return nullptr;
}

// Builds all rows afresh from the record, the last answer and the live document: customer rules
// first, then customer fields, then each line field followed by its inputs.
std::vector<RuleGateRow> RuleGateDialogState::rows() const {
    using Kind = RuleGateRow::Kind;
    const SaleDocument& document = _document();
    std::vector<RuleGateRow> rows;
    for (const auto& ruleId : _customerRules) {
        QString ruleName;
        for (const auto& rule : _bundle.rules) {
            if (rule.ruleId == ruleId) ruleName = rule.ruleName;
        }
        rows.push_back({Kind::pickCustomer,
                        pickText(QStringLiteral("Chọn khách hàng cho hoá đơn này (quy tắc: %1).").arg(ruleName),
                                 QStringLiteral("Pick a customer for this invoice (rule: %1).").arg(ruleName),
                                 QStringLiteral("Choisissez un client pour cette facture (règle : %1).").arg(ruleName)),
                        customerMet(ruleId), QStringLiteral("ruleGatePickCustomer:") + ruleId});
    }
    for (const auto& [fieldId, firstNeededCustomer] : _customerFields) {
        const CustomFieldDef* field = fieldDef(fieldId);
        if (!field) continue;
        const bool needsCustomer = hasUnmet(QStringLiteral("customer_required"), fieldId);
        const bool missing = hasUnmet(QStringLiteral("field_missing"), fieldId);
        const bool entered = document.customerFields.contains(fieldId);
        const QString& name = field->fieldName;
        // Say a field was first asked for want of a customer. Once one is picked and the field is
        // reported missing, the row becomes an input; after typing, `entered` keeps it an input,
        // now met. If the picked customer leaves nothing to ask and nothing was typed, the pick
        // row stays and shows as met.
        if (needsCustomer || (firstNeededCustomer && !missing && !entered)) {
            rows.push_back({Kind::pickCustomerForField,
                            pickText(QStringLiteral("Chọn khách hàng để nhập %1.").arg(name),
                                     QStringLiteral("Select a customer to enter %1.").arg(name),
                                     QStringLiteral("Choisissez un client pour saisir %1.").arg(name)),
                            !needsCustomer, QStringLiteral("ruleGatePickCustomerField:") + fieldId});
            continue;
        }
        const QString customer = document.customerName.value_or(QString());
        // The key holds the customer id as well, so another customer gets a row with another key,
        // not the previous customer's input.
        rows.push_back({Kind::customerField,
                        pickText(QStringLiteral("Nhập %1 của khách %2.").arg(name, customer),
                                 QStringLiteral("Enter %1 for customer %2.").arg(name, customer),
                                 QStringLiteral("Saisissez %1 du client %2.").arg(name, customer)),
                        !missing, QStringLiteral("ruleGateCustomer:%1:%2").arg(fieldId, document.customerId), *field,
                        document.customerFields.value(fieldId).value_or(QString())});
    }
    for (const auto& lineField : _lineFields) {
        // Named, not bound: the lambdas below capture them.
        const QString& fieldId = lineField.first;
        const std::vector<std::int64_t>& indices = lineField.second;
        const CustomFieldDef* field = fieldDef(fieldId);
        if (!field) continue;
        const QString& name = field->fieldName;
        // Counts all lines ever reported for the field, so the number does not shrink while the
        // cashier fills them in.
        const QString n = QString::number(indices.size());
        // The heading row is met only when no line lacks the field any more; each input row below
        // is judged for its own line.
        const bool met = std::none_of(_unmet.begin(), _unmet.end(), [&](const UnmetCondition& c) {
            return c.code == u"field_missing" && c.fieldId == fieldId && c.lineIndex;
        });
        rows.push_back({Kind::lineField,
                        pickText(QStringLiteral("Nhập %1 cho %2 dòng.").arg(name, n),
                                 QStringLiteral("Enter %1 for %2 line(s).").arg(name, n),
                                 QStringLiteral("Saisissez %1 pour %2 ligne(s).").arg(name, n)),
                        met, QStringLiteral("ruleGateLineField:") + fieldId, *field});
        for (const std::int64_t index : indices) {
            // The record may name a line the document no longer has; it gets no input row.
            if (index < 0 || index >= static_cast<std::int64_t>(document.details.size())) continue;
            const SaleLine& line = document.details[static_cast<std::size_t>(index)];
            RuleGateRow input{Kind::lineInput, {}, true, QStringLiteral("ruleGateLine:%1:%2").arg(index).arg(fieldId),
                              *field, line.customFields.value(fieldId).value_or(QString()), line.productName, index};
            input.met = std::none_of(_unmet.begin(), _unmet.end(), [&](const UnmetCondition& c) {
                return c.code == u"field_missing" && c.fieldId == fieldId && c.lineIndex == index;
            });
            rows.push_back(std::move(input));
        }
    }
    return rows;
}

// Text that gives no valid value removes the old one instead of keeping it, so an earlier entry
// cannot pass for what is now in the input.
void RuleGateDialogState::_setCustomerValue(const CustomFieldDef& field, const QString& text) {
    SaleDocument& document = _document();
    const auto check = validateCustomFieldValue(field, text);
    if (check.value) {
        document.customerFields.insert(field.customFieldId, *check.value);
    } else {
        document.customerFields.remove(field.customFieldId);
    }
    if (_documentChanged) _documentChanged();
    // Started without waiting for the answer, so typing goes on and several re-checks can be under
    // way at once.
    startGuarded(_recheck());
}

void RuleGateDialogState::_setLineValue(std::int64_t index, const CustomFieldDef& field, const QString& text) {
    SaleDocument& document = _document();
    // Leaves before any change is reported, as there is no line to write to.
    if (index < 0 || index >= static_cast<std::int64_t>(document.details.size())) return;
    auto& values = document.details[static_cast<std::size_t>(index)].customFields;
    const auto check = validateCustomFieldValue(field, text);
    if (check.value) {
        values.insert(field.customFieldId, *check.value);
    } else {
        values.remove(field.customFieldId);
    }
    if (_documentChanged) _documentChanged();
    startGuarded(_recheck());
}

QCoro::Task<void> RuleGateDialogState::_pickCustomer() {
    // One picker at a time: a second request while the first is open does nothing.
    if (_picking) co_return;
    _picking = true;
    emit changed();
    // A copy of the id, since the document behind the reader changes when a customer is applied.
    const QString before = _document().customerId;
    // This object may be destroyed while the picker is open. The local shared flag outlives it and
    // tells whether members may still be touched.
    const std::shared_ptr<bool> alive = _alive;
    try {
        co_await _pick();
    } catch (...) {
        // A failed pick must free the flag, or no customer could be picked again; the error then
        // goes on to the caller.
        if (*alive) {
            _picking = false;
            emit changed();
        }
        throw;
    }
    if (!*alive) co_return;
    _picking = false;
    SaleDocument& document = _document();
    // Values typed for the previous customer never follow the sale to another.
    if (document.customerId != before) document.customerFields = {};
    if (_documentChanged) _documentChanged();
    emit changed();
    co_await _recheck();
}

QCoro::Task<void> RuleGateDialogState::_recheck() {
    // Two quick edits start checks 1 and 2. If the answer to 1 comes back after 2 has started, it
    // finds _started at 2 and is dropped, whichever finishes first.
    const std::uint64_t mine = ++_started;
    emit changed();  // Continue waits for this answer
    const std::shared_ptr<bool> alive = _alive;
    std::vector<UnmetCondition> conditions = co_await _evaluate();
    // The flag comes first in the test, because _open is a member and may be read only while the
    // object lives.
    if (!*alive || !_open) co_return;
    // Only the latest re-check speaks: an older answer may predate the last keystroke.
    if (mine != _started) co_return;
    // Once this equals _started, no newer check is pending and the unmet set belongs to the latest
    // edit.
    _answered = mine;
    _unmet = ruleGateBlockingOnly(std::move(conditions));
    // An answer can bring conditions not seen before, for instance a missing field after a
    // customer was picked; they get rows of their own.
    remember(_unmet);
    emit changed();
}

}  // namespace vyk
