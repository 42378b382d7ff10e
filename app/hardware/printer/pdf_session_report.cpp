/*
 * Lays out the end-of-shift sheet. SessionSlip::sheet first turns the summary, the counted cash
 * and the two times into finished texts, and build then only arranges them. One column collects
 * the headings, header lines, sections and signature row from top to bottom, and goes into the
 * document as a single block before finish returns the bytes.
 */
#include "hardware/printer/pdf_session_report.h"

#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_invoice.h"
#include "hardware/printer/pdf_parts.h"
#include "hardware/printer/session_slip.h"
#include "l10n/app_localizations.h"

namespace vyk {

QByteArray PdfSessionReport::build(const SessionSummary& summary, const QDateTime& endTime, const Decimal& countedCash,
                                   const QString& employeeName, const QPageLayout& format, const QDateTime& startTime,
                                   const QString& storeName) {
    const AppLocalizations& l = appL10n();
    const SessionSlip slip =
        SessionSlip::sheet(summary, countedCash, employeeName, _dt(endTime), l, storeName, _dt(startTime));
    // The smaller format tightens margins and headings only; body text takes the theme's size in
    // both.
    const bool compact = isCompactPdfFormat(format);
    // The first call in the process registers the fonts, and sharing the invoice's theme keeps
    // both documents on the same ones.
    const PdfTheme& theme = PdfInvoice::_loadTheme();
    const PdfTextStyle body = PdfTextStyle{}.withSize(theme.defaultSize);

    PdfDocument pdf(format, compact ? 18 : 28, compact ? 20 : 34);
    auto column = std::make_shared<PdfColumn>();
    column->add(pdfCentred(slip.locationName, PdfTextStyle{}.withSize(compact ? 12 : 13).withBold()));
    column->add(std::make_shared<PdfSpace>(4));
    column->add(pdfCentred(slip.title, PdfTextStyle{}.withSize(compact ? 15 : 17).withBold()));
    column->add(std::make_shared<PdfSpace>(12));
    for (const SessionSlipLine& line : slip.headerLines)
        column->add(pdfLabelValue(line.label, std::make_shared<PdfText>(line.value, body), 110, 3, body));
    for (const SessionSlipSection& section : slip.sections) {
        column->add(std::make_shared<PdfSpace>(10));
        column->add(std::make_shared<PdfText>(section.title, PdfTextStyle{}.withSize(11).withBold()));
        column->add(std::make_shared<PdfSpace>(4));
        for (const std::optional<SessionSlipLine>& line : section.lines) {
            // Skipped before any spacing is added, so an empty entry leaves no gap.
            if (!line) continue;
            const PdfTextStyle style = body.withBold(line->bold);
            // Two points above and two below put four between neighbouring lines, and six between
            // the section title and its first line.
            column->add(std::make_shared<PdfSpace>(2));
            column->add(std::make_shared<PdfRow>(std::vector<PdfRow::Cell>{
                PdfRow::weighted(std::make_shared<PdfText>(line->label, style)),
                PdfRow::weighted(std::make_shared<PdfText>(line->value, style, Qt::AlignRight))}));
            column->add(std::make_shared<PdfSpace>(2));
        }
    }
    column->add(std::make_shared<PdfSpace>(26));
    column->add(pdfSignatureRow(pdfSignatureBlock(slip.signatures.outgoing, slip.signatures.caption),
                                pdfSignatureBlock(slip.signatures.incoming, slip.signatures.caption)));
    pdf.add(PdfBlockPtr(column));
    return pdf.finish();
}

QString PdfSessionReport::_dt(const QDateTime& value) {
    // Seconds are dropped, not rounded: 09:07:42 prints as 09:07.
    return pdfDateText(value, false);
}

}  // namespace vyk
