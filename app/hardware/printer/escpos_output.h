#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "hardware/printer/tcp_printer.h"

namespace vyk {

class AppLocalizations;
struct PosSettings;

/// Where ESC/POS bytes go: the receipt printer of the device settings or a
/// kitchen printer, described by the same values.
struct PrinterTarget {
    /// The stored transport "windows": a raw job through the system spooler
    /// (the runner's channel); otherwise TCP to host and port.
    bool spooler = false;
    QString windowsPrinterName{};
    QString host{};
    int port = 9100;
    /// "A4" or "A5" when the paper is a sheet size, which never takes ESC/POS.
    QString sheetPaper{};
};

/// Delivers finished ESC/POS documents.
class EscPosOutput {
public:
    /// Spooler: a printer name is set; TCP: a host is set (neither trimmed).
    static bool isConfigured(const PrinterTarget& target);

    /// sendTo the receipt printer of the device settings.
    static QCoro::Task<> send(const PosSettings& settings, QByteArray bytes, const AppLocalizations* l = nullptr);

    /// Sends the bytes, or throws: SheetPaperEscPosError, PrinterStateError
    /// ("Bad state: " + `noPrinterError`/`noHostError` or the default text),
    /// PrinterNoResponseError for an offline spooler printer, the runner's
    /// PlatformChannelError, PrinterSocketError. Texts in `l` (the current
    /// language when null).
    static QCoro::Task<> sendTo(QByteArray bytes, PrinterTarget target, const AppLocalizations* l = nullptr,
                                std::optional<QString> noPrinterError = std::nullopt,
                                std::optional<QString> noHostError = std::nullopt, TcpPrintTimeouts timeouts = {});
};

}  // namespace vyk
