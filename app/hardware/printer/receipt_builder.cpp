/*
 * Turns a sale document into ESC/POS bytes by appending to one EscPosBuilder from the top of the
 * paper to the final cut. Size and alignment are switches that hold for the lines after them, so
 * the order of the chained calls matters and each tall line is followed by a return to normal
 * size. Fixed labels go through folded, and rows set a left and a right text within the given
 * number of characters.
 */
#include "hardware/printer/receipt_builder.h"

#include "core/date_formats.h"
#include "core/money_format.h"
#include "core/receipt_template_config.h"
#include "domain/date_time.h"
#include "domain/sale/invoice_adjustments.h"
#include "domain/sale/sale_document.h"
#include "domain/search/vn_search_key.h"
#include "hardware/printer/escpos_builder.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// The language is picked first and the result folded afterwards, so each label can be written here
// with its full accents.
QString folded(const AppLocalizations& l, const char* vi, const char* en, const char* fr) {
    return vnAscii(l.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr)));
}

void rule(EscPosBuilder& builder, int width) {
    builder.line(QString(width, u'-'));
}

QString guestsSuffix(const AppLocalizations& l, std::int64_t guests) {
    // A count below one prints nothing instead of "(0 guests)". The suffix starts with its own
    // space so it can be appended straight to a table name: 4 gives " (4 guests)".
    if (guests < 1) return QString();
    const QString n = QString::number(guests);
    return l.pick(QStringLiteral(" (%1 khách)"), QStringLiteral(" (%1 guests)"), QStringLiteral(" (%1 clients)"))
        .arg(n);
}

}  // namespace

QString ReceiptBuilder::_fmtDate(const DateTime& time, const AppLocalizations& l) {
    return dateTimeFormat(l.localeName()).format(time);
}

// Prints the heading, the sale's details, the lines and the totals in that order. The layout flags
// govern only some parts: the store phone, the staff name and the totals other than tax have no
// flag and depend on the data alone.
QByteArray ReceiptBuilder::invoice(const SaleDocument& document, const std::optional<QString>& storeAddress,
                                   const ReceiptTemplateConfig& layout, const std::optional<QString>& storePhone,
                                   const std::optional<QString>& /*footer*/, const QString& storeName,
                                   ReceiptTemplate /*receiptTemplate*/, int width, const AppLocalizations* texts) {
    const AppLocalizations& l = texts ? *texts : appL10n();
    EscPosBuilder b;
    b.alignCenter();
    if (layout.showWelcome && !layout.welcome.trimmed().isEmpty()) b.line(layout.welcome.trimmed());
    if (layout.bigStoreName) {
        b.sizeTall().line(storeName).sizeNormal();
    } else {
        b.line(storeName);
    }
    if (layout.showAddress && storeAddress && !storeAddress->isEmpty()) b.line(*storeAddress);
    if (storePhone && !storePhone->isEmpty()) {
        b.line(folded(l, "Điện thoại: ", "Phone: ", "Téléphone: ") + *storePhone);
    }
    rule(b, width);
    // The return to left alignment ends the centred heading; the detail lines below rely on it.
    b.sizeTall().line(folded(l, "PHIẾU TẠM TÍNH", "PROVISIONAL BILL", "ADDITION PROVISOIRE")).sizeNormal().alignLeft();
    if (layout.showInvoiceNo) {
        // The id stands in only when the code is absent; a code that is present but empty is
        // printed as it is.
        b.line(folded(l, "Số hóa đơn: ", "Invoice number: ", "Numéro de facture: ") +
               document.code.value_or(document.id));
    }
    if (layout.showDate) {
        // Without an update time the moment of printing is used, so printing the same document
        // again shows a later time.
        b.line(folded(l, "Ngày giờ bán:", "Sale date and time:", "Date et heure de vente:") + u' ' +
               _fmtDate(document.updDttm.value_or(DateTime::now()), l));
    }
    // A name that is present but empty is not replaced by the next one.
    const QString employee =
        document.invoiceFullName ? *document.invoiceFullName : document.updUser.value_or(QString());
    if (!employee.isEmpty()) b.line(vnAscii(l.pick(QStringLiteral("NV: "), QStringLiteral("Staff: ")) + employee));
    const QString table = document.tableName.value_or(QString());
    if (layout.showTable && !table.isEmpty()) {
        // Trimming removes the space left by a missing area, and the guest suffix is added after
        // it so that its leading space survives: area "A", table "5" and 4 guests give "A 5 (4
        // guests)".
        b.line(vnAscii(l.pick(QStringLiteral("Bàn: "), QStringLiteral("Table: ")) +
                       (document.areaName.value_or(QString()) + u' ' + table).trimmed() +
                       guestsSuffix(l, document.numOfGuest)));
    }
    if (layout.showCustomer && !document.customerName.value_or(QString()).isEmpty()) {
        // The test above is true only for a non-empty name, so the optional holds a value when it
        // is dereferenced.
        b.line(folded(l, "Khách hàng: ", "Customer: ", "Client: ") + vnAscii(*document.customerName));
        const QString phone = document.customerPhone.value_or(QString()).trimmed();
        if (!phone.isEmpty()) b.line(folded(l, "Điện thoại: ", "Phone: ", "Téléphone: ") + phone);
    }
    rule(b, width);

    Decimal lineDiscounts;
    for (const SaleLine& line : document.details) {
        // Summed for every line even when the discount column is hidden, because the product
        // reduction row below prints regardless of that flag.
        lineDiscounts += line.reductionAmount;
        if (!line.productName.isEmpty()) b.text(line.productName);
        // Ends the line that the product name was written on; the quantity and amount follow on a
        // line of their own.
        b.line();
        QString note;
        if (layout.showColDiscount && (!line.reductionPrice.isZero() || !line.reductionPercent.isZero())) {
            // The percentage wins when a line carries both kinds of reduction: 10 percent together
            // with a reduction price prints the percentage and leaves the price out.
            note = QStringLiteral(" (CK ") +
                   (line.reductionPercent.isZero() ? fmtMoney(line.reductionPrice)
                                                   : fmtMoney(line.reductionPercent) + u'%') +
                   u')';
        }
        const QString quantity = fmtMoney(line.quantity);
        const QString unitPrice = fmtMoney(InvoiceAdjustments::printedUnitPrice(line));
        QString left;
        // For 2 units of "box" at a price P the left side reads "  2" with the unit price hidden,
        // "  2 box x P" in the usual form and "  2 x P" with singleLine, which drops the unit
        // name. The discount note follows in all three.
        if (!layout.showColUnitPrice) {
            left = QStringLiteral("  ") + quantity + note;
        } else if (!layout.singleLine) {
            left = QStringLiteral("  ") + quantity + u' ' + line.unitName.value_or(QString()) + QStringLiteral(" x ") +
                   unitPrice + note;
        } else {
            left = QStringLiteral("  ") + quantity + QStringLiteral(" x ") + unitPrice + note;
        }
        // The amount is the stored one, not quantity times the printed unit price.
        b.row(left, fmtMoney(line.amount), width);
    }
    rule(b, width);
    // Quantity, subtotal, tax and amount due are printed as the document stores them; the product
    // reduction is the one figure summed in this method.
    b.row(folded(l, "Tổng số lượng:", "Total quantity:", "Quantité totale:"), fmtMoney(document.quantity), width);
    b.row(folded(l, "Tổng tiền hàng", "Subtotal", "Somme totale"), fmtMoney(document.totalAmount), width);
    b.row(folded(l, "Giảm giá SP:", "Product reduction:", "Remise produit:"), fmtMoney(lineDiscounts), width);
    b.row(folded(l, "Chiết khấu HĐ:", "Invoice discount:", "Remise sur facture:"),
          fmtMoney(InvoiceAdjustments::effectiveInvoiceReduction(document)), width);
    b.row(folded(l, "Phụ thu:", "Surcharge:", "Surtaxe:"),
          fmtMoney(InvoiceAdjustments::effectiveInvoiceSurcharge(document)), width);
    // A zero tax prints no row even when the layout asks for tax.
    if (layout.showTax && !document.taxAmount.isZero()) {
        b.row(folded(l, "Thuế", "Tax", "TVA"), fmtMoney(document.taxAmount), width);
    }
    // Double height keeps the normal width, so the row spans the whole line:
    // laid out for half a line, the amount would stop in the middle of the paper.
    b.sizeTall()
        .row(folded(l, "KHÁCH PHẢI TRẢ", "AMOUNT DUE", "SOMME DUE"), fmtMoney(document.amount), width)
        .sizeNormal();
    b.alignCenter().feed(1);
    b.line(folded(l, "Phiếu tạm tính — chưa thanh toán", "Provisional bill — not paid",
                  "Addition provisoire — non réglée"));
    return b.cut().build();
}

// Lists quantities without prices. Receiver, phone and address come from the arguments, not from
// the document's customer fields, so the caller decides whom the slip names.
QByteArray ReceiptBuilder::deliverySlip(const SaleDocument& document, const std::optional<QString>& storeAddress,
                                        const DateTime& deliveryTime, const QString& phone, const QString& receiver,
                                        const QString& deliveryAddress, const QString& storeName, int width,
                                        const AppLocalizations* texts) {
    const AppLocalizations& l = texts ? *texts : appL10n();
    EscPosBuilder b;
    b.alignCenter().sizeTall().line(storeName).sizeNormal();
    if (storeAddress && !storeAddress->isEmpty()) b.line(*storeAddress);
    rule(b, width);
    b.sizeTall().line(folded(l, "PHIẾU GIAO HÀNG", "DELIVERY NOTE", "BON DE LIVRAISON")).sizeNormal().alignLeft();
    b.line(folded(l, "Mã đơn hàng: ", "Order number: ", "Numéro de commande : ") + document.code.value_or(document.id));
    b.line(folded(l, "Người nhận hàng: ", "Receiver: ", "Receveur: ") + vnAscii(receiver));
    if (!phone.isEmpty()) b.line(folded(l, "Điện thoại: ", "Phone: ", "Téléphone: ") + phone);
    if (!deliveryAddress.isEmpty()) {
        b.line(folded(l, "Địa chỉ nhận: ", "Address: ", "Adresse: ") + vnAscii(deliveryAddress));
    }
    b.line(folded(l, "Ngày giao hàng: ", "Delivery date: ", "Date de livraison: ") + _fmtDate(deliveryTime, l));
    rule(b, width);
    for (const SaleLine& line : document.details) {
        if (!line.productName.isEmpty()) b.text(line.productName);
        b.line();
        QString unit = line.unitName.value_or(QString()).trimmed();
        // The base unit stands in when the line's own unit name is missing or blank.
        if (unit.isEmpty()) unit = line.baseUnitName.value_or(QString()).trimmed();
        // With no unit at all the text ends in a space, which the loop below strips: "  3 "
        // becomes "  3", keeping the indent.
        QString quantity = QStringLiteral("  ") + fmtQty(line.quantity) + u' ' + unit;
        while (quantity.endsWith(u' ')) quantity.chop(1);
        if (!quantity.isEmpty()) b.text(quantity);
        b.line();
    }
    rule(b, width);
    b.row(folded(l, "Tổng số lượng:", "Total quantity:", "Quantité totale:"), fmtQty(document.quantity), width);
    b.feed(1);
    // Both signature headings share one row, and the feeds after it leave blank paper before the
    // cut.
    b.row(folded(l, "Người giao hàng", "Deliverer", "Livreur"),
          folded(l, "Người nhận hàng", "Receiver", "Destinataire"), width);
    b.feed(1).feed(1);
    return b.cut().build();
}

}  // namespace vyk
