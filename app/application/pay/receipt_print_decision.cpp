/*
 * Decides whether and where a paid sale's receipt prints, and wraps a print step so that its
 * errors become text. The device settings, the dialog's choice and the sale are first flattened
 * into plain facts; the route is then computed from those facts alone, with no I/O.
 */
#include "application/pay/receipt_print_decision.h"

#include <exception>

#include "core/pos_settings.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/printer_settings.h"

namespace vyk {

ReceiptPrintRoute receiptPrintRoute(const ReceiptPrintFacts& facts) {
    const bool explicitPrint = facts.printChoice == ReceiptChoice::print;
    // Without settings, only an explicit request earns a message; an automatic print is dropped
    // silently.
    if (!facts.settingsLoaded) {
        return explicitPrint ? ReceiptPrintRoute::settingsNotLoaded : ReceiptPrintRoute::skip;
    }
    // The setting counts only when no choice was made. Declining in the dialog with
    // printAfterPayment on gives no print, yet a dynamic QR payment with autoPrintOnQrPaid on
    // still prints.
    const bool prints = explicitPrint || (!facts.printChoice && facts.printAfterPayment) ||
                        (facts.autoPrintOnQrPaid && facts.paidByDynamicQr);
    if (!prints) return ReceiptPrintRoute::skip;
    // Checked before the receipt printer, so a store on sheet paper prints without one configured.
    if (facts.sheetPaper) return ReceiptPrintRoute::sheet;
    // A missing receipt printer silences automatic prints only; an explicit request still goes to
    // the thermal route.
    if (!explicitPrint && !facts.receiptPrinterConfigured) return ReceiptPrintRoute::skip;
    return ReceiptPrintRoute::thermal;
}

ReceiptPrintFacts receiptPrintFacts(const PosSettings* settings, std::optional<ReceiptChoice> choice,
                                    const SaleDocument& paid) {
    ReceiptPrintFacts facts;
    facts.printChoice = choice;
    facts.settingsLoaded = settings != nullptr;
    // With null settings the flags keep their false defaults, which is harmless because the route
    // tests settingsLoaded first.
    if (settings) {
        facts.printAfterPayment = settings->printAfterPayment;
        facts.autoPrintOnQrPaid = settings->autoPrintOnQrPaid;
        facts.sheetPaper = isSheet(settings->paperSize);
        facts.receiptPrinterConfigured = EscPosOutput::isConfigured(receiptPrinterTarget(*settings));
    }
    facts.paidByDynamicQr = paid.paidQrIntentId.has_value();
    return facts;
}

QString printerSettingsNotLoadedText(AppLanguage language) {
    return lookupAppLocalizations(language).pick(QStringLiteral("Chưa tải cấu hình máy in"),
                                                 QStringLiteral("Printer settings not loaded yet"),
                                                 QStringLiteral("Configuration de l’imprimante non chargée"));
}

QCoro::Task<std::optional<QString>> runPrintStep(std::function<QCoro::Task<std::optional<QString>>()> step,
                                                 AppLanguage language, QString label) {
    QString failure;
    try {
        std::optional<QString> message = co_await step();
        // Any message, even an empty one, counts as finished; only none is logged as skipped.
        log::info(log::tag::print, message ? label + QStringLiteral(" finished") : label + QStringLiteral(" skipped"));
        co_return message;
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    log::error(log::tag::print, label + QStringLiteral(" failed"), failure);
    // The caller gets an ordinary message instead of an exception: a step throwing "paper out"
    // answers "Print error: paper out" in English.
    co_return lookupAppLocalizations(language)
        .pick(QStringLiteral("Lỗi in: %1"), QStringLiteral("Print error: %1"), QStringLiteral("Erreur d’impression: %1"))
        .arg(failure);
}

}  // namespace vyk
