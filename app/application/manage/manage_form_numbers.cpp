/*
 * Reads form text into decimals and optional strings and builds two localized messages, keeping no
 * state between calls.
 */
#include "application/manage/manage_form_numbers.h"

#include "l10n/app_localizations.h"

namespace vyk {

Decimal manageFormNumber(const QString& text) {
    QString normal = text.trimmed();
    // A comma is a decimal mark here, not a thousands separator: "12,5" gives 12.5 and "1,234"
    // gives 1.234.
    normal.replace(u',', u'.');
    if (normal.isEmpty()) return Decimal{};
    // A typed zero and unreadable text both come back as 0, so a caller that must tell them apart
    // has to parse the text itself.
    return Decimal::tryParse(normal).value_or(Decimal{});
}

QString manageFormNumberText(const Decimal& value) { return value.toString(); }

std::optional<QString> manageFormTrimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QString manageRequiredText(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Bắt buộc"), QStringLiteral("Required"), QStringLiteral("Obligatoire"));
}

QString manageErrorText(const AppLocalizations& l, const QString& text) {
    return l.pick(QStringLiteral("Lỗi: "), QStringLiteral("Error: "), QStringLiteral("Erreur: ")) + text;
}

}  // namespace vyk
