/*
 * Turns an order's status code into a label in the language that l10n picks, and builds a filter's
 * option list from those same labels.
 */
#include "core/order_status_labels.h"

#include "l10n/app_localizations.h"

namespace vyk {

// Codes are compared as exact text, so "01" or " 1" matches no case and comes back as it stands,
// as does an unlisted code such as "8".
QString orderDispStatusLabel(const QString& code, const AppLocalizations& l10n) {
    if (code == QLatin1String("1"))
        return l10n.pick(QStringLiteral("Chờ xử lý"), QStringLiteral("Pending"), QStringLiteral("En attente"));
    if (code == QLatin1String("2"))
        return l10n.pick(QStringLiteral("Đã xác nhận"), QStringLiteral("Confirmed"), QStringLiteral("Confirmé"));
    if (code == QLatin1String("3"))
        return l10n.pick(QStringLiteral("Đã đóng gói"), QStringLiteral("Packed"), QStringLiteral("Emballé"));
    if (code == QLatin1String("4"))
        return l10n.pick(QStringLiteral("Đang giao hàng"), QStringLiteral("Shipping"), QStringLiteral("En livraison"));
    if (code == QLatin1String("5"))
        return l10n.pick(QStringLiteral("Đã giao hàng"), QStringLiteral("Delivered"), QStringLiteral("Livré"));
    if (code == QLatin1String("6"))
        return l10n.pick(QStringLiteral("Chuyển hóa đơn"), QStringLiteral("Invoiced"), QStringLiteral("Facturé"));
    if (code == QLatin1String("7") || code == QLatin1String("9"))
        return l10n.pick(QStringLiteral("Hủy"), QStringLiteral("Canceled"), QStringLiteral("Annulé"));
    return code;
}

QList<std::pair<QString, QString>> orderStatusFilterOptions(const AppLocalizations& l10n) {
    QList<std::pair<QString, QString>> options{
        {QString(), l10n.pick(QStringLiteral("Tất cả"), QStringLiteral("All"), QStringLiteral("Tout"))}};
    // Stops at 7 because "9" carries the same label as "7": running on to 9 would offer Canceled
    // twice and a bare "8" between them. With the first entry the list has eight options.
    for (int code = 1; code <= 7; ++code) {
        const QString text = QString::number(code);
        options.append({text, orderDispStatusLabel(text, l10n)});
    }
    return options;
}

}  // namespace vyk
