#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vyk {

struct RuleBundle;
struct SaleDocument;
struct SaleLine;

/// The message for a custom-field value's error code, in the current
/// language; none for no code and for "empty".
std::optional<QString> customFieldErrorText(const std::optional<QString>& code);

/// One line under a cart line: "name: value" for each of the bundle's line
/// fields that has a value on the line, in sort order, joined with " · ";
/// "" without a bundle or values.
QString lineCustomFieldSummary(const std::optional<RuleBundle>& bundle, const SaleLine& line);

/// The customer's custom-field lines beside the customer on the sale
/// screens: the stored lines ("name: value"), where the document's own values
/// replace the stored line of each field they fill and follow in sort order.
/// Empty for no or the walk-in customer, with the feature off, or without a
/// bundle that has customer fields.
QStringList customerFieldsLines(bool featureOn, const std::optional<RuleBundle>& bundle,
                                const SaleDocument& document, const QStringList& storedLines);

}  // namespace vyk
