#pragma once

#include <QStringList>

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

/// One invoice rule of the back office.
struct InvoiceRuleDef {
    QString ruleId{};  ///< trimmed
    QString ruleName{};
    QString ruleKind{};      ///< "require_customer", "require_field" or "confirm"; others are ignored
    QString fieldId{};       ///< "require_field": the field that must be filled in (trimmed)
    QString questionText{};  ///< "confirm": the question put to the cashier
    QString itemScope = QStringLiteral("all");  ///< "all", "category" or "product"
    QStringList itemIds{};                      ///< product ids (scope "product") or category ids (scope "category")
    /// Scope "category": the ids with their sub-categories; used instead of
    /// itemIds when not empty.
    QStringList expandedCategoryIds{};
    QString regDttm{};  ///< registration time as the server wrote it; orders the questions

    static InvoiceRuleDef fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace vyk
