/*
 * Turns stored printer settings into the PrinterTarget used for sending; receipt settings go
 * through the same printerTarget as any other printer.
 */
#include "hardware/printer/printer_settings.h"

#include "core/pos_settings.h"

namespace vyk {

QString paperLabel(PaperSize paper) {
    switch (paper) {
        case PaperSize::k58:
            return QStringLiteral("K58");
        case PaperSize::k80:
            return QStringLiteral("K80");
        case PaperSize::a4:
            return QStringLiteral("A4");
        case PaperSize::a5:
            return QStringLiteral("A5");
    }
    // Reached only by a value outside the four sizes.
    return QString();
}

PrinterTarget printerTarget(PrinterTransport transport, const QString& windowsPrinterName, const QString& host,
                            int port, PaperSize paper) {
    // Name, host and port are copied whatever the transport, and spooler tells which applies. An
    // A4 target carries "A4" in sheetPaper, a K80 one an empty string.
    return PrinterTarget{
        .spooler = transport == PrinterTransport::windows,
        .windowsPrinterName = windowsPrinterName,
        .host = host,
        .port = port,
        .sheetPaper = isSheet(paper) ? paperLabel(paper) : QString(),
    };
}

PrinterTarget receiptPrinterTarget(const PosSettings& settings) {
    return printerTarget(settings.printerTransport, settings.windowsPrinterName, settings.printerHost,
                         settings.printerPort, settings.paperSize);
}

}  // namespace vyk
