#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace vyk {

/// One invoice-rule condition a sale does not meet.
struct UnmetCondition {
    QString code{};                           ///< "customer_required", "field_missing" or "confirmation_missing"
    QString ruleId{};                         ///< the rule not met
    QString fieldId{};                        ///< the custom field concerned; "" when none
    std::optional<std::int64_t> lineIndex{};  ///< index in the document's lines, for a line field

    bool operator==(const UnmetCondition&) const = default;
    /// "UnmetCondition(field_missing, rule=r1, field=f1, line=0)"; line=null when absent.
    QString toString() const;
};

}  // namespace vyk
