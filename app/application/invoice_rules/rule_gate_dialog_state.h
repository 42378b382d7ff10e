#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "application/invoice_rules/rule_gate_types.h"
#include "domain/custom_fields/custom_field_def.h"
#include "domain/rules/rule_bundle.h"

namespace vyk {

/// One row of the rule gate dialog.
struct RuleGateRow {
    enum class Kind {
        pickCustomer,          ///< a rule needs a customer: text and "Pick customer"
        pickCustomerForField,  ///< a customer field needs a real customer first
        customerField,         ///< a customer field: text, then an input
        lineField,             ///< a line field: the heading of its inputs
        lineInput,             ///< one line's input under its heading (no mark)
    };
    Kind kind = Kind::pickCustomer;
    QString text;
    bool met = false;
    QString key;  ///< element key: a new customer gives a new key, hence a fresh input
    std::optional<CustomFieldDef> field{};
    QString value{};             ///< the stored value for the input
    QString label{};             ///< the input's label (line inputs: the product name)
    std::int64_t lineIndex = -1;  ///< lineInput
};

/// The rule gate dialog without widgets: what is still needed, the values
/// typed so far and whether the cashier may continue. Requirements once seen
/// stay listed; their marks follow the latest re-check.
class RuleGateDialogState : public QObject {
    Q_OBJECT
public:
    RuleGateDialogState(RuleBundle bundle, RuleGateDocumentReader document, RuleGateEvaluation evaluate,
                        std::vector<UnmetCondition> blocking, std::function<void()> changed,
                        RuleGateCustomerPicker pickCustomer, QObject* parent = nullptr);

    const std::vector<UnmetCondition>& unmet() const { return _unmet; }
    bool picking() const { return _picking; }
    /// A re-check was started and its answer has not come yet.
    bool checking() const { return _answered != _started; }
    /// Continue: nothing blocks by the latest re-check and no pick runs.
    bool canContinue() const { return _unmet.empty() && !_picking && !checking(); }
    std::vector<RuleGateRow> rows() const;

    void _setCustomerValue(const CustomFieldDef& field, const QString& text);
    void _setLineValue(std::int64_t index, const CustomFieldDef& field, const QString& text);
    QCoro::Task<void> _pickCustomer();
    QCoro::Task<void> _recheck();
    /// The dialog closed: later answers change nothing.
    void close() { _open = false; }

signals:
    void changed();

private:
    void remember(const std::vector<UnmetCondition>& conditions);
    bool hasUnmet(const QString& code, const QString& fieldId) const;
    bool customerMet(const QString& ruleId) const;
    const CustomFieldDef* fieldDef(const QString& id) const;

    RuleBundle _bundle;
    RuleGateDocumentReader _document;
    RuleGateEvaluation _evaluate;
    std::function<void()> _documentChanged;
    RuleGateCustomerPicker _pick;
    std::vector<UnmetCondition> _unmet;
    std::vector<QString> _customerRules;
    std::vector<std::pair<QString, bool>> _customerFields;
    std::vector<std::pair<QString, std::vector<std::int64_t>>> _lineFields;
    bool _picking = false;
    bool _open = true;
    std::uint64_t _started = 0;
    std::uint64_t _answered = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~RuleGateDialogState() override { *_alive = false; }
};

}  // namespace vyk
