#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <optional>

#include "core/pos_settings.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/pdf_invoice.h"

namespace vyk {

class AppLocalizations;
class DateTime;

/// What the previews take from the session and the store parameters.
struct PrintPreviewContext {
    bool serveTables = false;
    std::optional<QString> locationName{};
    std::optional<QString> hotline{};
    std::optional<QByteArray> logoBytes{};
    /// None while the parameters are not loaded.
    std::optional<SystemParams> params{};
};

/// The sample sale both previews show: two drinks, 55 000 less 5 000, paid
/// in cash with change, with loyalty points.
SaleDocument printSettingsSampleSale(const DateTime& now);

/// The thermal receipt the pending settings would print for the sample: the
/// invoice, or the order template type (a deposit order without table
/// service, a provisional bill with it).
ThermalReceiptRequest thermalPreviewRequest(const PosSettings& pending, bool showsOrder,
                                            const PrintPreviewContext& context, const AppLocalizations& l,
                                            const SaleDocument& sample);
/// The request laid out at the printer's width (384 or 576 px).
QImage renderThermalPreview(const ThermalReceiptRequest& request);

/// Everything the thermal preview shows; equal keys give the same picture,
/// so the picture is rebuilt only when this changes (never for the address).
struct ThermalPreviewKey {
    PosSettings settings{};
    bool showsOrder = false;
    QString storeName{};
    QString title{};
    QString footer{};
    bool printBarcode = false;
    bool serveTables = false;
    QString hotline{};
    qsizetype logoLength = 0;
    QString language{};
    bool operator==(const ThermalPreviewKey&) const = default;
};
ThermalPreviewKey thermalPreviewKey(const ThermalReceiptRequest& request, bool showsOrder, const AppLocalizations& l);

/// The bank-transfer QR of the sample for the PDF preview; none without a
/// bank, or when the bank's BIN or account cannot be encoded (the page then
/// shows no QR rather than failing).
std::optional<QString> pdfPreviewQrData(const std::optional<SystemParams>& params, const SaleDocument& sample);
/// The PDF invoice options of the preview (and of what prints).
PdfInvoiceOptions pdfPreviewOptions(const PosSettings& pending, const PrintPreviewContext& context,
                                    const AppLocalizations& l, const SaleDocument& sample);
/// The A4 or A5 format of the preview, with 2 cm margins.
QPageLayout pdfPreviewFormat(PaperSize paper);

/// Everything the PDF preview shows.
struct PdfPreviewKey {
    QString storeName{};
    QString storeAddress{};
    QString storePhone{};
    PaperSize paper = PaperSize::a4;
    ReceiptTemplate invoiceTemplate = ReceiptTemplate::standard;
    bool hasQr = false;
    qsizetype logoLength = 0;
    QString language{};
    bool operator==(const PdfPreviewKey&) const = default;
};
PdfPreviewKey pdfPreviewKey(const PosSettings& pending, const PdfInvoiceOptions& options, const AppLocalizations& l);

/// The preview pages at `pixelsPerPoint`.
QList<QImage> renderPdfPreviewPages(const SaleDocument& sample, PaperSize paper, const PdfInvoiceOptions& options,
                                    double pixelsPerPoint);

}  // namespace vyk
