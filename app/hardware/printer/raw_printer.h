#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "vyk_app_abi.h"

namespace vyk {

/// The application side of the runner's raw-printer channel
/// ("vyk_pos/raw_printer"): raw spooler jobs, printer state, the default
/// printer and the list of printers. On Linux the runner answers through CUPS.
class RawPrinter {
public:
    static inline const QString kChannel = QStringLiteral("vyk_pos/raw_printer");

    static bool isSupported() { return true; }

    /// One raw job on the named printer. A runner error is logged and passed
    /// on (PlatformChannelError keeps the runner's code and message).
    static QCoro::Task<> printRaw(QString printer, QByteArray bytes);
    /// True only when the runner reports the printer offline. A state that
    /// cannot be read counts as online.
    static QCoro::Task<bool> isOffline(QString printer);
    /// "" when there is none or the lookup fails.
    static QCoro::Task<QString> defaultPrinter();
    /// Empty when the lookup fails.
    static QCoro::Task<QStringList> listPrinters();

    /// The messenger to use instead of the runner's (tests); null restores it.
    static void setMessenger(VykMessenger* messenger);
};

}  // namespace vyk
