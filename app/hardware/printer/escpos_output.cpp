/*
 * Delivers a finished byte document to one printer, as a raw spooler job or over TCP, and reports
 * a refusal by throwing. The device settings are first reduced to a target, then both entry points
 * share one path: paper check, missing-name or missing-host check, transfer. Nothing is kept
 * between calls.
 */
#include "hardware/printer/escpos_output.h"

#include "core/pos_settings.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/raw_printer.h"
#include "l10n/app_localizations.h"

namespace vyk {

// Sheet paper is not looked at here, so a target that passes can still be refused by sendTo.
bool EscPosOutput::isConfigured(const PrinterTarget& target) {
    return target.spooler ? !target.windowsPrinterName.isEmpty() : !target.host.isEmpty();
}

QCoro::Task<> EscPosOutput::send(const PosSettings& settings, QByteArray bytes, const AppLocalizations* l) {
    // Named before the co_await: the settings may be gone once it resumes.
    PrinterTarget target = receiptPrinterTarget(settings);
    co_await sendTo(std::move(bytes), std::move(target), l);
}

QCoro::Task<> EscPosOutput::sendTo(QByteArray bytes, PrinterTarget target, const AppLocalizations* l,
                                   std::optional<QString> noPrinterError, std::optional<QString> noHostError,
                                   TcpPrintTimeouts timeouts) {
    // A reference held across the co_awaits below, so a non-null `l` must outlive the task.
    const AppLocalizations& texts = l ? *l : appL10n();
    if (!target.sheetPaper.isEmpty()) throw SheetPaperEscPosError(target.sheetPaper, texts);

    if (target.spooler) {
        if (target.windowsPrinterName.isEmpty()) {
            throw PrinterStateError(noPrinterError.value_or(
                texts.pick(QStringLiteral("Chưa chọn máy in Windows trong Cài đặt."),
                           QStringLiteral("No Windows printer selected in Settings."),
                           QStringLiteral("Aucune imprimante Windows sélectionnée dans Paramètres."))));
        }
        // Asked before the bytes are handed over, so an offline printer gives an error and no job
        // is submitted.
        if (co_await RawPrinter::isOffline(target.windowsPrinterName)) {
            throw PrinterNoResponseError(target.windowsPrinterName, texts);
        }
        co_await RawPrinter::printRaw(target.windowsPrinterName, std::move(bytes));
        co_return;
    }

    if (target.host.isEmpty()) {
        throw PrinterStateError(noHostError.value_or(
            texts.pick(QStringLiteral("Chưa cấu hình IP máy in trong Cài đặt."),
                       QStringLiteral("No printer IP configured in Settings."),
                       QStringLiteral("Aucune adresse IP d’imprimante configurée dans Paramètres."))));
    }
    co_await sendBytesOverTcp(target.host, target.port, std::move(bytes), texts, timeouts);
}

}  // namespace vyk
