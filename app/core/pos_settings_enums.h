#pragma once

#include <QString>
#include <optional>

namespace vyk {

/// How a printer is reached: a network ESC/POS printer by host and port, or a
/// printer of the system's spooler by its name.
enum class PrinterTransport { tcp, windows };
/// Receipt rolls and sheets.
enum class PaperSize { k58, k80, a4, a5 };
/// The built-in receipt layouts.
enum class ReceiptTemplate { standard, compact, large };
/// The sale screen last used: tiles, keyboard, keyboard taking orders.
enum class SaleMode { button, normal, order };
/// This terminal's role in LAN table-order sharing.
enum class LanMode { standalone, server, client };

// Stored documents write enumerations by value name and read them by exact
// name; an unknown name gives nothing and the reader takes its default.
QString enumName(PrinterTransport value);
QString enumName(PaperSize value);
QString enumName(ReceiptTemplate value);
QString enumName(SaleMode value);
QString enumName(LanMode value);

std::optional<PrinterTransport> printerTransportByName(QStringView name);
std::optional<PaperSize> paperSizeByName(QStringView name);
std::optional<ReceiptTemplate> receiptTemplateByName(QStringView name);
std::optional<SaleMode> saleModeByName(QStringView name);
std::optional<LanMode> lanModeByName(QStringView name);

/// A4 and A5 are sheets; the rolls are not.
inline bool isSheet(PaperSize size) {
    return size == PaperSize::a4 || size == PaperSize::a5;
}

}  // namespace vyk
