#pragma once

#include <QCoro/QCoroTask>
#include <QPageLayout>
#include <QString>
#include <chrono>
#include <memory>

#include "hardware/printer/pdf_sink.h"

namespace vyk {

class AppLocalizations;
struct PrinterTarget;

/// Prints PDF documents (A4/A5 invoices, delivery notes, shift reports):
/// directly on the stored spooler printer, or through the print dialog when
/// the receipt printer is a network printer.
class SheetPrinter {
public:
    static constexpr std::chrono::seconds kDirectPrintTimeout{60};

    /// Without a spooler printer: the dialog. With one: checks it is
    /// installed (names compared trimmed, any letter case) and online, then
    /// prints directly. A direct print that has not finished in time is
    /// cancelled and fails with PrinterNoResponseError; when it cannot be
    /// cancelled the text says the document may still print.
    static QCoro::Task<> printPdf(const PrinterTarget& target, PdfLayoutCallback layout, QPageLayout format,
                                  QString documentName, const AppLocalizations* l = nullptr);

    /// The platform sink (the screens' layer adds its dialog); null restores
    /// the print-system sink without a dialog.
    static void setSink(std::shared_ptr<PluginPdfSink> sink);
    static std::shared_ptr<PluginPdfSink> sink();
    /// How long a direct print may take (tests shorten it).
    static void setDirectPrintTimeout(std::chrono::milliseconds timeout);
};

}  // namespace vyk
