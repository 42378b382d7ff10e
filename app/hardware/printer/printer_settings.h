#pragma once

#include <QString>

#include "core/pos_settings_enums.h"
#include "hardware/printer/escpos_output.h"

namespace vyk {

struct PosSettings;

/// "K58", "K80", "A4" or "A5".
QString paperLabel(PaperSize paper);

/// The receipt printer of the device settings.
PrinterTarget receiptPrinterTarget(const PosSettings& settings);

/// A printer described by the same values (kitchen printers).
PrinterTarget printerTarget(PrinterTransport transport, const QString& windowsPrinterName, const QString& host,
                            int port, PaperSize paper);

}  // namespace vyk
