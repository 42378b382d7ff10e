#pragma once

#include <vector>

#include <QString>

#include "domain/custom_fields/custom_field_def.h"
#include "domain/json_fwd.h"
#include "domain/rules/invoice_rule_def.h"

namespace vyk {

/// The invoice rules of an account with the custom fields they refer to.
struct RuleBundle {
    QString version{};                     ///< "off": the feature is switched off for the account
    QString generatedAt{};                 ///< as the server wrote it
    std::vector<InvoiceRuleDef> rules{};   ///< server order = evaluation order
    std::vector<CustomFieldDef> fields{};  ///< server order

    bool isOff() const { return version == u"off"; }
    /// Fields of customers, by sort order.
    std::vector<CustomFieldDef> customerFields() const;
    /// Fields of sale lines (every target other than "customer"), by sort order.
    std::vector<CustomFieldDef> lineFields() const;

    /// Reads the stored form and the server's. Throws RuleBundleFormatError
    /// when the value is no object, or "rules", "fields" or "options" is
    /// present but not an array; every other oddity falls back to defaults.
    static RuleBundle fromJson(const Json& json);
    Json toJson() const;

private:
    std::vector<CustomFieldDef> fieldsFor(bool customer) const;
};

}  // namespace vyk
