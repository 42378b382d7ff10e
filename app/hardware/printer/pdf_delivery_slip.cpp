/*
 * Lays out an order's goods, store details and recipient as a list of printable blocks and draws
 * that list once per copy into a PdfDocument. itemRows delivers the goods table as plain strings
 * with the header first, and build wraps each row in a PdfTableRow over one shared grid so the
 * columns line up from row to row. The page width picks compact or normal text sizes and margins.
 * Store lines, recipient contacts and the note leave no gap when they are blank.
 */
#include "hardware/printer/pdf_delivery_slip.h"

#include "core/money_format.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_invoice.h"
#include "hardware/printer/pdf_parts.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// The line's own unit name wins, and a missing or whitespace-only one falls back to the base unit.
// The result is empty when both are blank.
QString unitOf(const SaleLine& line) {
    const QString unit = line.unitName.value_or(QString()).trimmed();
    return unit.isEmpty() ? line.baseUnitName.value_or(QString()).trimmed() : unit;
}

// Only the first dot is replaced, and only under vi_VN: "1.5" prints as "1,5" while "2" has no dot
// and stays as it is. Other locales keep the dot.
QString quantityText(const Decimal& quantity) {
    QString slipText = quantity.toString();
    if (moneyLocale() == QLatin1String("vi_VN")) {
        const qsizetype dot = slipText.indexOf(u'.');
        if (dot >= 0) slipText[dot] = u',';
    }
    return slipText;
}

PdfBlockPtr slipText(const QString& value, PdfTextStyle style = {}, Qt::Alignment align = Qt::AlignLeft) {
    return std::make_shared<PdfText>(value, style, align);
}

}  // namespace

QList<QStringList> PdfDeliverySlip::itemRows(const SaleDocument& document, const AppLocalizations& l) {
    QList<QStringList> rows{
        {QStringLiteral("#"),
         l.pick(QStringLiteral("Tên hàng"), QStringLiteral("Product name"), QStringLiteral("Nom du produit")),
         l.pick(QStringLiteral("ĐVT"), QStringLiteral("Unit"), QStringLiteral("Unité")),
         l.pick(QStringLiteral("SL"), QStringLiteral("Q"), QStringLiteral("Q"))}};
    // Incremented before use, so the first line is number 1. An order without lines gives the
    // header row alone.
    int position = 0;
    for (const SaleLine& line : document.details)
        rows.append({QString::number(++position), line.productName, unitOf(line), quantityText(line.quantity)});
    return rows;
}

QByteArray PdfDeliverySlip::build(const SaleDocument& document, const QPageLayout& format,
                                  const PdfDeliveryDetails& details) {
    const AppLocalizations& l = appL10n();
    const auto pick = [&l](const char* vi, const char* en, const char* fr) {
        return l.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
    };
    const bool compact = isCompactPdfFormat(format);
    const PdfTextStyle body = PdfTextStyle{}.withSize(PdfInvoice::_loadTheme().defaultSize);

    std::vector<PdfBlockPtr> content;
    content.push_back(pdfCentred(details.storeName, body.withSize(compact ? 12 : 13).withBold()));
    const QString storeAddress = details.storeAddress.value_or(QString()).trimmed();
    if (!storeAddress.isEmpty()) content.push_back(pdfCentred(storeAddress, body));
    const QString storePhone = details.storePhone.value_or(QString()).trimmed();
    if (!storePhone.isEmpty())
        content.push_back(pdfCentred(pick("Điện thoại: ", "Phone: ", "Téléphone: ") + storePhone, body));
    const QString hotline = details.hotline.value_or(QString()).trimmed();
    if (!hotline.isEmpty()) content.push_back(pdfCentred(QStringLiteral("Hotline: ") + hotline, body));
    content.push_back(std::make_shared<PdfSpace>(8));
    content.push_back(pdfCentred(pick("PHIẾU GIAO HÀNG", "DELIVERY NOTE", "BON DE LIVRAISON"),
                                 body.withSize(compact ? 15 : 17).withBold()));
    content.push_back(std::make_shared<PdfSpace>(10));

    // Captures content by reference and appends to it, so rows print in the order of the calls
    // below.
    const auto kv = [&](const QString& label, const QString& value) {
        content.push_back(pdfLabelValue(label, slipText(value, body), 96, 3, body));
    };
    // A missing or empty code falls back to the document id.
    kv(pick("Mã đơn hàng:", "Order number:", "Numéro de commande:"),
       document.code && !document.code->isEmpty() ? *document.code : document.id);
    // The receiver row prints even when blank, while phone and address are dropped with their
    // labels when nothing is left after trimming.
    kv(pick("Người nhận hàng:", "Receiver:", "Destinataire:"), details.recipient);
    if (!details.phone.trimmed().isEmpty()) kv(pick("Điện thoại:", "Phone:", "Téléphone:"), details.phone);
    if (!details.address.trimmed().isEmpty())
        kv(pick("Địa chỉ nhận:", "Delivery address:", "Adresse de livraison:"), details.address);
    kv(pick("Ngày giờ:", "Date and time:", "Date et heure:"), pdfDateText(details.deliveryTime, false));
    content.push_back(std::make_shared<PdfSpace>(8));

    // The four entries of weights, fixedWidths and aligns follow the column order of itemRows, so
    // a new column must be added in all of them and in the loop bound of 4. The fixed columns take
    // 28 + 64 + 46 = 138 points, and the product name has the only non-zero weight.
    auto grid = std::make_shared<PdfTableRow::Grid>();
    grid->weights = {0, 1, 0, 0};
    grid->fixedWidths = {28, -1, 64, 46};
    grid->lineWidth = 0.5;
    grid->lineColor = QColor(117, 117, 117);
    const Qt::Alignment aligns[4] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Only the first row from itemRows is the header, so bold is switched off after one pass.
    bool header = true;
    for (const QStringList& row : itemRows(document, l)) {
        std::vector<PdfBlockPtr> cells;
        for (int i = 0; i < 4; ++i) cells.push_back(slipText(row.value(i), body.withBold(header), aligns[i]));
        content.push_back(std::make_shared<PdfTableRow>(grid, std::move(cells)));
        header = false;
    }
    const QString note = details.note.trimmed();
    if (!note.isEmpty()) {
        content.push_back(std::make_shared<PdfSpace>(10));
        content.push_back(slipText(pick("Lời chúc: ", "Message: ", "Message: ") + note, body));
    }
    content.push_back(std::make_shared<PdfSpace>(26));
    const QString hint =
        pick("(Ký, ghi rõ họ tên)", "(Sign and print full name)", "(Signature et nom en toutes lettres)");
    content.push_back(pdfSignatureRow(pdfSignatureBlock(pick("Người giao hàng", "Deliverer", "Livreur"), hint),
                                      pdfSignatureBlock(pick("Người nhận hàng", "Receiver", "Destinataire"), hint)));

    PdfDocument pdf(format, compact ? 18 : 28, compact ? 20 : 34);
    // newPage does nothing on an empty page, so the first copy causes no blank sheet. Zero or
    // negative copies still print one.
    for (int copy = 0; copy < std::max(1, details.copies); ++copy) {
        pdf.newPage();
        pdf.add(content);
    }
    return pdf.finish();
}

}  // namespace vyk
