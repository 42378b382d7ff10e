/*
 * Prints the end-of-shift report in one of two ways, chosen by the paper size in the settings: a
 * laid-out PDF for sheet paper, or a byte stream for a thermal printer. Settings, session and
 * names are gathered before the first await, so a change during printing does not mix into the
 * report. Both ways report to the host only while it is shown and log their failures. The
 * container and host are references and must outlive the coroutine; the remaining arguments are
 * its own copies.
 */
#include "application/shift/session_report_print.h"

#include <QDateTime>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/shift/shift_texts.h"
#include "core/app_log.h"
#include "core/date_formats.h"
#include "core/guard_host.h"
#include "core/pos_settings.h"
#include "core/pos_settings_notifier.h"
#include "core/work_session_controller.h"
#include "domain/exception_text.h"
#include "domain/shift/session_product_summary.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_session_report.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/session_slip.h"
#include "hardware/printer/session_slip_widget.h"
#include "hardware/printer/sheet_printer.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Returns the product lines for the thermal slip. They are given only on 80 mm paper with the
// system parameter switched on; parameters that are not loaded count as off, and the list is then
// empty.
std::vector<SessionProductLine> sessionReportProducts(ProviderContainer& container, const WorkSession& shift,
                                                      PaperSize paper) {
    const auto params = loadedSystemParams(container.read(systemParamsProvider));
    if (!params || !params->productSummaryReceipt || paper != PaperSize::k80) return {};
    // A failure here costs only the product lines; the rest of the slip still prints.
    try {
        return sessionProductSummary(container.read(workSessionControllerProvider)->ordersOf(shift));
    } catch (const std::exception& error) {
        AppLog::error(QStringLiteral("print"), QStringLiteral("shift product summary failed"), describeError(error));
        return {};
    }
}

}  // namespace

QCoro::Task<void> printSessionReport(ProviderContainer& container, GuardHost& host, WorkSession shift,
                                     SessionSummary summary, Decimal countedCash, QString employeeName) {
    const PosSettings* stored = container.read(posSettingsProvider).value();
    // Copied out of the provider, so the print does not hold a pointer into it across an await.
    const std::optional<PosSettings> settings = stored ? std::optional<PosSettings>(*stored) : std::nullopt;
    const auto& session = container.read(sessionProvider).state();
    const QString locationName = session ? session->locationName.value_or(QString()) : QString();
    const auto when = dateTimeSecFormat(appL10n().localeName());

    // Missing settings skip this branch and end in the "no printer" message further down.
    if (settings && isSheet(settings->paperSize)) {
        // The store name from the settings wins here, with the session's location as the fallback;
        // the thermal slip takes the location directly.
        const QString storeName = !settings->storeName.isEmpty() ? settings->storeName : locationName;
        const QDateTime start = shift.openedAt.toQDateTime();
        try {
            // Named, not temporaries: g++ 12 destroys a temporary converted
            // to a coroutine's parameter inside a co_await expression twice.
            PdfLayoutCallback layout = [=](const QPageLayout& format) {
                // Runs when the printer asks for the layout, so the print time is taken then. It
                // captures copies and therefore does not depend on this frame's variables.
                return PdfSessionReport::build(summary, QDateTime::currentDateTime(), countedCash, employeeName, format,
                                               start, storeName);
            };
            const PrinterTarget target = receiptPrinterTarget(*settings);
            // The flag is true for A5 and false for the other sheet size.
            const QPageLayout format = pdfPageFormat(settings->paperSize == PaperSize::a5);
            const QString title = QStringLiteral("Phieu giao ca");
            co_await SheetPrinter::printPdf(target, std::move(layout), format, title);
            if (host.isShown()) host.showSnackBar(ShiftTexts::reportPrinted());
        } catch (const PrintCancelledError&) {
            // Cancelling is not treated as a failure: it is logged as information and shows no
            // snack bar.
            AppLog::info(QStringLiteral("print"), QStringLiteral("shift report print cancelled"));
        } catch (const std::exception& error) {
            AppLog::error(QStringLiteral("print"), QStringLiteral("shift report print failed (sheet)"),
                          describeError(error));
            if (host.isShown()) host.showSnackBar(ShiftTexts::printError() + printFailureText(error));
        }
        // Sheet paper ends here whatever the outcome, without trying the thermal path.
        co_return;
    }

    // The order matters: settings may be dereferenced only once they are known to exist.
    if (!settings || !EscPosOutput::isConfigured(receiptPrinterTarget(*settings))) {
        if (host.isShown()) host.showSnackBar(ShiftTexts::noPrinter());
        co_return;
    }
    // Stands outside the try below because the helper handles its own standard exceptions.
    const auto products = sessionReportProducts(container, shift, settings->paperSize);
    const SessionSlip slip =
        SessionSlip::thermal(summary, countedCash, employeeName, when.format(DateTime::now()), appL10n(), locationName,
                             products, when.format(shift.openedAt));
    try {
        // The bytes are built inside the try, so an error while rendering the slip is reported
        // like one from the printer.
        co_await EscPosOutput::send(*settings, buildSessionSlipBytes(slip, settings->paperSize));
        if (host.isShown()) host.showSnackBar(ShiftTexts::reportPrinted());
    } catch (const std::exception& error) {
        AppLog::error(QStringLiteral("print"), QStringLiteral("shift report print failed"), describeError(error));
        if (host.isShown()) host.showSnackBar(ShiftTexts::printError() + printFailureText(error));
    }
}

}  // namespace vyk
