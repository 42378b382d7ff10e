#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "domain/custom_fields/custom_field_option.h"
#include "domain/json_fwd.h"

namespace vyk {

/// A custom field that the back office attaches to customers or to sale lines.
struct CustomFieldDef {
    QString customFieldId{};                              ///< trimmed
    QString targetType = QStringLiteral("invoice_line");  ///< "customer" or "invoice_line"
    QString fieldName{};
    QString fieldType = QStringLiteral("text");  ///< "text", "number", "choice" or "date"
    std::vector<CustomFieldOption> options{};    ///< server order
    QString helpText{};
    std::int64_t sortOrder = 0;

    /// The options still accepted as values, in their order.
    std::vector<CustomFieldOption> activeOptions() const;

    /// Reads the stored and the server form. Throws RuleBundleFormatError when
    /// "options" is present but not an array.
    static CustomFieldDef fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace vyk
