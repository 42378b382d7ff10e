/*
 * Builds the block trees and date text that the PDF sheets have in common. Each helper returns new
 * blocks and keeps no state, so a caller can stack the results in any column it is assembling.
 */
#include "hardware/printer/pdf_parts.h"

#include <QDateTime>

namespace vyk {

PdfBlockPtr pdfSignatureBlock(const QString& title, const QString& hint) {
    return std::make_shared<PdfColumn>(std::vector<PdfBlockPtr>{
        pdfCentred(title, PdfTextStyle{}.withSize(10).withBold()),
        pdfCentred(hint, PdfTextStyle{}.withSize(9).withColor(kPdfHintGrey)),
        std::make_shared<PdfSpace>(46),
    });
}

PdfBlockPtr pdfSignatureRow(PdfBlockPtr first, PdfBlockPtr second) {
    // Both cells get the same weight, so a long title on one side does not shift the other.
    return std::make_shared<PdfRow>(
        std::vector<PdfRow::Cell>{PdfRow::weighted(std::move(first)), PdfRow::weighted(std::move(second))});
}

PdfBlockPtr pdfLabelValue(const QString& label, PdfBlockPtr value, double labelWidth, double below,
                          PdfTextStyle style) {
    // Rows given the same label width start their values at the same distance from the left.
    auto row = std::make_shared<PdfRow>(std::vector<PdfRow::Cell>{
        PdfRow::fixed(labelWidth, std::make_shared<PdfText>(label, style)), PdfRow::weighted(std::move(value))});
    return std::make_shared<PdfColumn>(std::vector<PdfBlockPtr>{row, std::make_shared<PdfSpace>(below)});
}

QString pdfDateText(const QDateTime& value, bool withSeconds) {
    const QDate date = value.date();
    const QTime time = value.time();
    // Pads to two digits, so 7 becomes "07" and 12 stays "12".
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString text = two(date.day()) + u'/' + two(date.month()) + u'/' + QString::number(date.year()) + u' ' +
                   two(time.hour()) + u':' + two(time.minute());
    if (withSeconds) text += u':' + two(time.second());
    return text;
}

PdfBlockPtr pdfCentred(const QString& text, PdfTextStyle style) {
    return std::make_shared<PdfText>(text, style, Qt::AlignHCenter);
}

}  // namespace vyk
