/*
 * Turns sale documents into the texts and amounts shown in the cells of the order and invoice
 * lists, and shares out the width of the invoice columns. The functions keep no state; the code
 * prefix tells invoices from orders, and the two status functions word the same status differently
 * for the browser and the lookup.
 */
#include "application/orders/order_cells.h"

#include "application/orders/orders_texts.h"
#include "core/date_formats.h"
#include "core/money_format.h"
#include "core/order_status_labels.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace order_cells {

namespace {

// Upper case makes the prefix checks ignore letter case, so "bl0012" counts as an invoice. A
// missing code becomes empty text and matches no prefix.
QString orderCellsUpperCode(const SaleDocument& document) {
    return document.code.value_or(QString()).toUpper();
}

}  // namespace

bool hasInvoiceCode(const SaleDocument& document) {
    return orderCellsUpperCode(document).startsWith(QLatin1String("BL"));
}

bool hasOrderCode(const SaleDocument& document) {
    return orderCellsUpperCode(document).startsWith(QLatin1String("DH"));
}

QString label(const SaleDocument& document) {
    return document.code.value_or(document.id);
}

QString dateText(const SaleDocument& document, const AppLocalizations& l) {
    if (!document.updDttm) return QString();
    return dateTimeFormat(l.localeName()).format(document.updDttm->toLocal());
}

QString customerText(const SaleDocument& document, const AppLocalizations& l) {
    return document.customerName ? *document.customerName : OrdersTexts{l}.walkInCustomer();
}

// Takes the first positive amount in order of preference, so a document whose goods totals are
// zero still shows its final amount.
Decimal goodsTotal(const SaleDocument& document) {
    if (document.totalAmount > Decimal()) return document.totalAmount;
    if (document.productAmount > Decimal()) return document.productAmount;
    return document.amount;
}

// A positive money reduction wins over the percentage. Otherwise the percentage is shown, even
// when zero, without a trailing ".0": "10.0" becomes "10%" while "7.5" becomes "7.5%".
QString discountText(const SaleDocument& document) {
    if (document.reductionAmount > Decimal()) return fmtMoney(document.reductionAmount);
    QString percent = document.reductionPercent.toString();
    if (percent.endsWith(QLatin1String(".0"))) percent.chop(2);
    return percent + u'%';
}

QString browserStatus(const SaleDocument& document, const AppLocalizations& l) {
    if (!hasInvoiceCode(document)) return orderDispStatusLabel(document.dispStatus, l);
    const OrdersTexts texts{l};
    if (document.dispStatus == QLatin1String("1")) return texts.savedInBrowser();
    if (document.dispStatus == QLatin1String("0")) return texts.open();
    if (document.dispStatus == QLatin1String("4")) return texts.paying();
    // An unknown invoice status is shown as its raw value here, whereas the lookup shows a dash.
    return document.dispStatus;
}

QString lookupStatus(const SaleDocument& document, bool ordersMode, const AppLocalizations& l) {
    if (ordersMode) return orderDispStatusLabel(document.dispStatus, l);
    const OrdersTexts texts{l};
    // Both "1" and "2" read as saved in the lookup; the browser words only "1" that way.
    if (document.dispStatus == QLatin1String("1") || document.dispStatus == QLatin1String("2"))
        return texts.savedInLookup();
    if (document.dispStatus == QLatin1String("4")) return texts.paying();
    return QStringLiteral("—");
}

}  // namespace order_cells

std::array<double, 9> invoiceColumnWidths(double available) {
    std::array<double, 9> widths = kInvoiceBaseColumnWidths;
    double sum = 0;
    for (double width : widths) sum += width;
    // Only the second column takes the spare width: if the base widths add up to 900 and 1000 is
    // available, it grows by 100. With less room than the sum, all columns keep their base widths
    // and the row is wider than the space.
    if (available > sum) widths[1] += available - sum;
    return widths;
}

}  // namespace vyk
