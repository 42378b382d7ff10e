/*
 * Formats the strings a customer-facing display shows, leaving layout to the caller.
 */
#include "application/status/customer_display_texts.h"

#include "core/money_format.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

QString CustomerDisplayTexts::welcome() {
    return pickText(QStringLiteral("Xin mời quý khách"), QStringLiteral("Welcome"), QStringLiteral("Bienvenue"));
}

QString CustomerDisplayTexts::totalCaption() {
    return pickText(QStringLiteral("TỔNG THANH TOÁN"), QStringLiteral("TOTAL DUE"), QStringLiteral("TOTAL À PAYER"));
}

QString customerDisplayTotal(const SaleDocument& document) {
    return fmtMoney(document.amount) + QStringLiteral(" đ");
}

// The quantity arrives already formatted and is appended as it is: "Tea" and "2" give "Tea  x2".
QString customerDisplayLineText(const QString& productName, const QString& quantity) {
    return productName + QStringLiteral("  x") + quantity;
}

}  // namespace vyk
