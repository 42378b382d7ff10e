/*
 * Composes the messages of the print exceptions and reads them back for display. Constructors fix
 * the text in the interface language when the error is created, so a handler needs no localisation
 * to show it. PrinterStateError alone puts a fixed English prefix before its message.
 */
#include "hardware/printer/print_errors.h"

#include "l10n/app_localizations.h"

namespace vyk {

SheetPaperEscPosError::SheetPaperEscPosError(const QString& paperLabel, const AppLocalizations& l)
    : PrintError(l.errorSheetPaperEscPos(paperLabel)) {}

namespace {

QString noResponseText(const QString& printer, const AppLocalizations& l) {
    // The name is inserted after the language is picked, so every translation must contain %1.
    return l
        .pick(QStringLiteral("Máy in \"%1\" không phản hồi. Kiểm tra máy in đã bật và có giấy rồi in lại."),
              QStringLiteral("Printer \"%1\" is not responding. Check that it is on and has paper, then print "
                             "again."),
              QStringLiteral("L'imprimante « %1 » ne répond pas. Vérifiez qu'elle est allumée et qu'elle a du "
                             "papier, puis réessayez."))
        .arg(printer);
}

}  // namespace

PrinterNoResponseError::PrinterNoResponseError(const QString& printer, const AppLocalizations& l)
    : PrintError(noResponseText(printer, l)) {}

PrinterNoResponseError PrinterNoResponseError::mayStillPrint(const QString& printer, const AppLocalizations& l) {
    // Said so the cashier checks the printer before printing a second copy.
    return PrinterNoResponseError(
        noResponseText(printer, l) + u' ' +
            l.pick(QStringLiteral("Lệnh in chưa hủy được, tài liệu có thể vẫn được in ra."),
                   QStringLiteral("The job could not be cancelled and the document may still print."),
                   QStringLiteral("La tâche n'a pas pu être annulée : le document peut encore s'imprimer.")),
        0);
}

PrinterNotInstalledError::PrinterNotInstalledError(const QString& printer)
    : PrintError(appL10n().errorPrinterNotInstalled(printer)) {}

PrinterStateError::PrinterStateError(const QString& message) : PrintError(QStringLiteral("Bad state: ") + message) {}

QString printFailureText(const std::exception& error) {
    // Matches every class derived from PrintError. PrintCancelledError is not one and would yield
    // "print cancelled", so callers that stay silent on it must catch it first.
    if (const auto* print = dynamic_cast<const PrintError*>(&error)) return print->text();
    return QString::fromUtf8(error.what());
}

}  // namespace vyk
