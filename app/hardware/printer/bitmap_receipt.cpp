/*
 * Builds a receipt as a bitmap and sends it to the thermal printer. sendThermalReceipt checks the
 * printer target, then buildThermalBitmapBytes prepares the logo, chooses a layout, renders it to
 * a raster and wraps that in printer commands. The layout comes from the registered factory when a
 * designed template applies, otherwise from the standard receipt. The factory is shared state
 * behind a mutex and has to be set before printing for designed templates to take effect.
 */
#include "hardware/printer/bitmap_receipt.h"

#include <QElapsedTimer>
#include <mutex>

#include "core/app_log.h"
#include "core/log_record.h"
#include "hardware/printer/bitmap_document.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/thermal_logo.h"
#include "hardware/printer/thermal_raster.h"
#include "hardware/printer/thermal_receipt_widget.h"
#include "l10n/app_localizations.h"
#include "domain/log.h"

namespace vyk {

namespace {


// Guards the factory both when it is replaced and when it is copied for a print.
std::mutex factoryMutex;
DesignedReceiptFactory& designedFactory() {
    static DesignedReceiptFactory factory;
    return factory;
}

ThermalReceiptInputs standardInputs(const ThermalReceiptRequest& request, const std::optional<QByteArray>& logoBytes,
                                    const std::optional<QImage>& logoImage) {
    const PosSettings& settings = request.settings;
    ReceiptTemplate receiptTemplate = ReceiptTemplate::standard;
    // Only 80 mm paper follows the template setting, with separate choices for invoices and other
    // types. On 58 mm the standard template is used whatever the settings say.
    if (settings.paperSize == PaperSize::k80) {
        receiptTemplate =
            request.templateType == TemplateType::invoice ? settings.receiptTemplate : settings.orderReceiptTemplate;
    }
    return ThermalReceiptInputs{
        .document = request.document,
        .storeName = request.storeName,
        .storeAddress = request.storeAddress,
        .storePhone = request.storePhone,
        .hotline = request.hotline,
        .employeeName = request.employeeName,
        .layout = settings.receiptLayout,
        .receiptTemplate = receiptTemplate,
        .provisional = request.provisional,
        .depositSlip = request.depositSlip,
        .printBarcode = request.printBarcode,
        .tableService = request.tableService,
        .showLoyalty = request.showLoyalty,
        .bankBin = settings.bankBin,
        .bankAccount = settings.bankAccount,
        .bankHolder = settings.bankHolder,
        .titleText = request.titleText,
        .footerText = request.footerText,
        .logoBytes = logoBytes,
        .logoImage = logoImage,
        .fontSize = thermalFontSize(settings.paperSize, receiptTemplate),
        .fontSizeLg = thermalFontSizeLg(settings.paperSize, receiptTemplate),
        .l = request.l,
    };
}

}  // namespace

void setDesignedReceiptFactory(DesignedReceiptFactory factory) {
    std::lock_guard lock(factoryMutex);
    designedFactory() = std::move(factory);
}

// Integer arithmetic, multiplied before dividing: large on 80 mm gives 23 * 7 / 6 = 26, the
// fraction dropped. Writing 7 / 6 first would give 1 and no enlargement.
int thermalFontSize(PaperSize paper, ReceiptTemplate receiptTemplate) {
    const int base = paper == PaperSize::k58 ? 19 : 23;
    return receiptTemplate == ReceiptTemplate::large ? base * 7 / 6 : base;
}

// Grows less than the normal size does: large on 80 mm gives 33 * 15 / 14 = 35.
int thermalFontSizeLg(PaperSize paper, ReceiptTemplate receiptTemplate) {
    const int base = paper == PaperSize::k58 ? 27 : 33;
    return receiptTemplate == ReceiptTemplate::large ? base * 15 / 14 : base;
}

std::optional<TemplateBill> designedTemplateForPrint(const PosSettings& settings, TemplateType type) {
    std::optional<TemplateBill> designed = settings.selectedDesignedTemplate(type);
    if (!designed) return std::nullopt;
    // A template counts only when its paper matches the printer's, so a K80 design on a 58 mm
    // printer is logged and gives nullopt, which leads the caller to the standard receipt.
    const bool fits = (settings.paperSize == PaperSize::k58 && designed->paperSize == u"K58") ||
                      (settings.paperSize == PaperSize::k80 && designed->paperSize == u"K80");
    if (fits) return designed;
    AppLog::info(log::tag::print, QStringLiteral("designed template ") + templateTypeKey(type) + QStringLiteral(" is ") +
                           designed->paperSize + QStringLiteral(", printer is ") + enumName(settings.paperSize) +
                           QStringLiteral(" — standard receipt"));
    return std::nullopt;
}

ReceiptBlockPtr buildThermalReceiptWidget(const ThermalReceiptRequest& request,
                                          const std::optional<QByteArray>& logoBytes,
                                          const std::optional<QImage>& logoImage) {
    // A template carried by the request wins over the settings and skips their paper check.
    std::optional<TemplateBill> designed = request.designedTemplate;
    if (!designed) designed = designedTemplateForPrint(request.settings, request.templateType);
    if (designed) {
        // Copied under the lock but called after it is released. The mutex is not recursive, so a
        // factory that set a new one while the lock was held would block itself.
        DesignedReceiptFactory factory;
        {
            std::lock_guard lock(factoryMutex);
            factory = designedFactory();
        }
        if (factory) {
            // The inputs point to the request instead of copying it, so the request must outlive
            // any layout that keeps the pointer. In buildThermalBitmapBytes it lives in the
            // coroutine's frame until the bytes are ready.
            const DesignedReceiptInputs inputs{.request = &request,
                                               .width = thermalDotWidth(request.settings.paperSize == PaperSize::k58),
                                               .logoBytes = logoBytes,
                                               .logoImage = logoImage};
            // A factory that gives null declines the template, and the standard receipt below is
            // printed.
            if (ReceiptBlockPtr layout = factory(*designed, request.templateType, inputs)) return layout;
        }
    }
    return std::make_shared<ThermalReceiptWidget>(standardInputs(request, logoBytes, logoImage));
}

// Takes the request by value because the logo step may suspend, and a reference could dangle by
// the time the coroutine resumes.
QCoro::Task<QByteArray> buildThermalBitmapBytes(ThermalReceiptRequest request) {
    const std::optional<QByteArray> logo = co_await ThermalLogo::prepare(request.logoBytes, request.logoUrl);
    std::optional<QImage> logoImage = logo ? ThermalLogo::decode(*logo) : std::nullopt;
    const ReceiptBlockPtr layout = buildThermalReceiptWidget(request, logo, logoImage);
    logoImage.reset();  // only the layout keeps a copy while it lives
    const int width = thermalDotWidth(request.settings.paperSize == PaperSize::k58);
    const ThermalRaster raster = renderLayoutToRaster(*layout, width, request.l);
    // A provisional bill never opens the drawer, even when the request asks for it.
    const BitmapDocumentOptions options{
        .copies = request.copies,
        .feedLines = request.provisional ? 3 : 5,
        .openDrawer = !request.provisional && request.openDrawer,
    };
    co_return bitmapDocumentBytes(raster, options);
}

// Gives nullopt on success and otherwise a text to show, in the request's language or the
// application's. Standard exceptions from building or sending become such a text, so callers must
// look at the result to notice a failed print.
QCoro::Task<std::optional<QString>> sendThermalReceipt(ThermalReceiptRequest request) {
    const AppLocalizations& l = request.l ? *request.l : appL10n();
    const PrinterTarget target = receiptPrinterTarget(request.settings);
    if (!EscPosOutput::isConfigured(target)) {
        AppLog::warn(log::tag::print, QStringLiteral("thermal receipt skipped: printer not configured"));
        co_return l.pick(QStringLiteral("Chưa cấu hình máy in nhiệt. Vào Cài đặt để chọn IP hoặc máy in."),
                         QStringLiteral("No thermal printer configured. Go to Settings to pick an IP or a printer."),
                         QStringLiteral("Aucune imprimante thermique configurée. Allez dans Paramètres pour choisir "
                                        "une IP ou une imprimante."));
    }
    try {
        QElapsedTimer clock;
        clock.start();
        const QByteArray bytes = co_await buildThermalBitmapBytes(request);
        // restart returns the time so far and sets the clock back to zero, so the later elapsed
        // covers sending alone.
        const qint64 built = clock.restart();
        co_await EscPosOutput::sendTo(bytes, target, &l);
        AppLog::info(log::tag::print, QStringLiteral("thermal receipt built %1ms, sent %2ms, %3 B")
                               .arg(built)
                               .arg(clock.elapsed())
                               .arg(bytes.size()));
        co_return std::nullopt;
    } catch (const std::exception& error) {
        AppLog::error(log::tag::print, QStringLiteral("thermal receipt send failed"), describeError(error));
        co_return l.pick(QStringLiteral("Lỗi in: "), QStringLiteral("Print error: "),
                         QStringLiteral("Erreur d’impression: ")) +
            printFailureText(error);
    }
}

}  // namespace vyk
