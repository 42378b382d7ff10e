/*
 * Builds the thermal and the PDF preview of a sample sale from settings that may not be saved yet.
 * Each preview takes the same path: the settings and the context are combined into a request or
 * options, a comparable key is taken from those, and the images are rendered from them. A caller
 * compares keys to decide whether to render again. The functions keep no sale or settings between
 * calls.
 */
#include "application/print_settings/print_preview.h"

#include <QRegularExpression>

#include "core/money_format.h"
#include "core/receipt_texts.h"
#include "core/template_bill.h"
#include "domain/date_time.h"
#include "domain/qr/emvco_qr.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/thermal_logo.h"
#include "hardware/printer/thermal_raster.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// 2 cm in points: 2 / 2.54 × 72 = 56.69. QPageLayout reads margins in its own units, so this fits
// only while pdfPageFormat() answers a layout in points.
constexpr double kPreviewSheetMarginPt = 56.69;

// The line has no discount, so its amounts are all quantity times price: 3 at 15000 give 45000.
SaleLine printPreviewLine(const QString& id, const QString& name, const QString& unit, int quantity, int price) {
    SaleLine line;
    line.id = id;
    line.productId = id;
    line.productName = name;
    line.unitName = unit;
    line.quantity = Decimal(quantity);
    line.baseQuantity = Decimal(quantity);
    line.productPrice = Decimal(price);
    line.price = Decimal(price);
    line.amount = Decimal(quantity * price);
    line.productAmount = Decimal(quantity * price);
    line.receiveAmount = Decimal(quantity * price);
    return line;
}

QString locationNameWord(const AppLocalizations& l) {
    return l.pick(QStringLiteral("Tên cửa hàng"), QStringLiteral("Location name"), QStringLiteral("Nom du magasin"));
}

// Turns an empty setting into none, so the PDF options carry a missing text rather than an empty
// one.
std::optional<QString> previewTextOrNone(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

// The totals are fixed numbers, not computed from the lines, and must be changed together with
// them. The lines give 10000 + 45000 = 55000 for 1 + 3 = 4 pieces; less 5000 that is 50000, and
// 55000 in cash leaves 5000 change.
SaleDocument printSettingsSampleSale(const DateTime& now) {
    SaleDocument sale;
    sale.id = QStringLiteral("0");
    sale.code = QStringLiteral("BL.000001");
    sale.customerName = QStringLiteral("Việt Nam");
    sale.customerPhone = QStringLiteral("0912345678");
    sale.customerAddress = QStringLiteral("Hà Nội");
    sale.invoiceFullName = QStringLiteral("Nguyễn Văn A");
    sale.updDttm = now;
    sale.invoiceDate = now;
    sale.details = {
        printPreviewLine(QStringLiteral("1"), QStringLiteral("Nước suối Lavie"), QStringLiteral("Chai"), 1, 10000),
        printPreviewLine(QStringLiteral("2"), QStringLiteral("Nước ngọt Coca-Cola"), QStringLiteral("Lon"), 3, 15000)};
    sale.quantity = Decimal(4);
    sale.totalAmount = Decimal(55000);
    sale.productAmount = Decimal(55000);
    sale.preTaxAmount = Decimal(50000);
    sale.reductionAmount = Decimal(5000);
    sale.amount = Decimal(50000);
    sale.payAmount = Decimal(50000);
    sale.receiveAmount = Decimal(50000);
    sale.paymentByCash = Decimal(55000);
    sale.cashAmount = Decimal(50000);
    sale.changeAmount = Decimal(5000);
    sale.loyaltyPoints = 500;
    sale.memberCurrentPoints = 12000;
    return sale;
}

ThermalReceiptRequest thermalPreviewRequest(const PosSettings& pending, bool showsOrder,
                                            const PrintPreviewContext& context, const AppLocalizations& l,
                                            const SaleDocument& sample) {
    // True only for an order without table service; it decides the amounts, the title and the
    // deposit flag below.
    const bool depositOrder = showsOrder && !context.serveTables;
    ThermalReceiptRequest request;
    request.settings = pending;
    request.document = sample;
    // The split adds up to the sample's amount: 20000 + 30000 = 50000. It is set on the request's
    // copy, so the sample stays usable for the other preview.
    if (depositOrder) {
        request.document.paymentByCash = Decimal(20000);
        request.document.loanAmount = Decimal(30000);
    }
    QString storeName = pending.storeName;
    // The built-in default name counts as no name. The location's name is tried next, and if that
    // is missing or empty too, the words "Location name" stand in, so the heading is not blank.
    if (storeName.isEmpty() || storeName == PosSettings::kDefaultStoreName) {
        storeName = context.locationName.value_or(QString());
    }
    if (storeName.isEmpty()) storeName = locationNameWord(l);
    request.storeName = storeName;
    request.storeAddress = pending.storeAddress;
    request.storePhone = pending.storePhone;
    request.hotline = context.hotline.value_or(QString());
    request.logoBytes = context.logoBytes;
    if (depositOrder) {
        // Without loaded parameters orderTitle() is given none and the localised order slip title.
        const std::optional<QString> stored =
            context.params ? std::optional<QString>(context.params->orderReceiptTitle) : std::nullopt;
        request.titleText = ReceiptTexts::orderTitle(
            stored, l.orderSlipTitle());
    } else if (context.params) {
        // Also used for the provisional bill, which is not a deposit order. Without parameters the
        // title keeps the request's default.
        request.titleText = context.params->receiptTitle;
    }
    request.depositSlip = depositOrder;
    request.tableService = context.serveTables;
    request.printBarcode = context.params && context.params->printInvoiceBarcode;
    request.showLoyalty = true;
    request.provisional = showsOrder && context.serveTables;
    request.footerText = context.params ? context.params->receiptFooter : QString();
    // An order is `temporary` with table service and `order` without it, the same choice as
    // PrintSettingsState::orderType(). The invoice does not depend on table service.
    request.templateType =
        showsOrder ? (context.serveTables ? TemplateType::temporary : TemplateType::order) : TemplateType::invoice;
    // Only the address is kept, so the texts must outlive the request and its rendering.
    request.l = &l;
    return request;
}

QImage renderThermalPreview(const ThermalReceiptRequest& request) {
    const std::optional<QImage> logo = request.logoBytes ? ThermalLogo::decode(*request.logoBytes) : std::nullopt;
    const ReceiptBlockPtr layout = buildThermalReceiptWidget(request, request.logoBytes, logo);
    // Only k58 selects the 58 mm width; any other paper, A4 and A5 included, is drawn at the other
    // roll width.
    return renderReceiptImage(*layout, thermalDotWidth(request.settings.paperSize == PaperSize::k58), request.l);
}

ThermalPreviewKey thermalPreviewKey(const ThermalReceiptRequest& request, bool showsOrder, const AppLocalizations& l) {
    ThermalPreviewKey key;
    // Copying the whole settings brings in the store address and phone without fields of their
    // own. The connection fields are then set to fixed values, so requests that differ only in
    // host or port compare equal.
    key.settings = request.settings;
    // How the printer is reached never shows on the receipt.
    key.settings.printerTransport = PrinterTransport::tcp;
    key.settings.printerHost.clear();
    key.settings.printerPort = 0;
    key.settings.windowsPrinterName.clear();
    key.showsOrder = showsOrder;
    // The resolved name is compared as well, because it can change with the location or the
    // language while the settings stay the same.
    key.storeName = request.storeName;
    key.title = request.titleText;
    key.footer = request.footerText;
    key.printBarcode = request.printBarcode;
    key.serveTables = request.tableService;
    key.hotline = request.hotline;
    key.logoLength = request.logoBytes ? request.logoBytes->size() : 0;
    key.language = l.localeName();
    return key;
}

std::optional<QString> pdfPreviewQrData(const std::optional<SystemParams>& params, const SaleDocument& sample) {
    // Both the bank and the account are needed; with either one empty there is no QR.
    if (!params || params->bankBin.isEmpty() || params->bankAccountNumber.isEmpty()) return std::nullopt;
    static const QRegularExpression notPurpose(QStringLiteral("[^A-Za-z0-9 ]"));
    EmvcoQr qr;
    qr.bankBin = params->bankBin;
    qr.accountNumber = params->bankAccountNumber;
    qr.amount = plainAmount(sample.amount);
    // Drops everything but ASCII letters, digits and spaces, so "BL.000001" becomes "BL000001".
    qr.purpose = sample.code.value_or(QString()).remove(notPurpose);
    // Only encoding errors turn into "no QR"; any other exception reaches the caller.
    try {
        return qr.data();
    } catch (const EmvcoQrError&) {
        return std::nullopt;
    }
}

PdfInvoiceOptions pdfPreviewOptions(const PosSettings& pending, const PrintPreviewContext& context,
                                    const AppLocalizations& l, const SaleDocument& sample) {
    PdfInvoiceOptions options;
    options.storeName = pending.storeName.isEmpty() ? locationNameWord(l) : pending.storeName;
    options.storeAddress = previewTextOrNone(pending.storeAddress);
    options.storePhone = previewTextOrNone(pending.storePhone);
    options.hotline = context.hotline;
    options.logoBytes = context.logoBytes;
    options.layout = pending.receiptLayout;
    // Until the parameters are loaded, title and footer keep the defaults of PdfInvoiceOptions.
    if (context.params) {
        options.title = context.params->receiptTitle;
        options.storeFooter = context.params->receiptFooter;
    }
    options.customerPhone = sample.customerPhone;
    options.qrData = pdfPreviewQrData(context.params, sample);
    options.printLoyalty = true;
    return options;
}

QPageLayout pdfPreviewFormat(PaperSize paper) {
    // Any paper other than A5, the roll widths included, is previewed as A4.
    QPageLayout format = pdfPageFormat(paper == PaperSize::a5);
    format.setMargins(
        QMarginsF(kPreviewSheetMarginPt, kPreviewSheetMarginPt, kPreviewSheetMarginPt, kPreviewSheetMarginPt));
    return format;
}

PdfPreviewKey pdfPreviewKey(const PosSettings& pending, const PdfInvoiceOptions& options, const AppLocalizations& l) {
    PdfPreviewKey key;
    // Taken from the options because the fallback for an empty name is already applied there; it
    // changes with the language.
    key.storeName = options.storeName;
    key.storeAddress = pending.storeAddress;
    key.storePhone = pending.storePhone;
    key.paper = pending.paperSize;
    key.invoiceTemplate = pending.receiptTemplate;
    key.hasQr = options.qrData.has_value();
    key.logoLength = options.logoBytes ? options.logoBytes->size() : 0;
    key.language = l.localeName();
    return key;
}

QList<QImage> renderPdfPreviewPages(const SaleDocument& sample, PaperSize paper, const PdfInvoiceOptions& options,
                                    double pixelsPerPoint) {
    // pdfPreviewOptions() sets no paper size, so `paper` must be the one the key was made with for
    // key and pages to agree.
    return PdfInvoice::buildPages(sample, pdfPreviewFormat(paper), options, pixelsPerPoint);
}

}  // namespace vyk
