#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>

namespace vyk {

class AppLocalizations;

/// How long a network print job may wait for the printer.
struct TcpPrintTimeouts {
    /// Name lookup and connection together.
    std::chrono::milliseconds connect{std::chrono::seconds(5)};
    /// A write that makes no progress for this long fails the job.
    std::chrono::milliseconds stall{std::chrono::seconds(15)};
    /// How long a printer may keep the connection after our last byte before
    /// the ticket counts as taken (most close at once).
    std::chrono::milliseconds linger{std::chrono::seconds(1)};
};

/// An ESC/POS printer on the network (raw port, 9100 by default): one
/// connection per job, nothing pooled or retried.
class TcpPrinter {
public:
    TcpPrinter(QString host, int port, TcpPrintTimeouts timeouts = {});

    /// Connects, writes every byte and closes gracefully (FIN after the last
    /// byte, never a reset that could drop the cut). Throws PrinterSocketError
    /// with the socket's reason, or with a time-out text in the current language.
    QCoro::Task<> printBytes(QByteArray bytes) const;

private:
    QString _host;
    int _port;
    TcpPrintTimeouts _timeouts;
};

/// TcpPrinter(host, port, timeouts).printBytes(bytes), time-out texts in `l`.
QCoro::Task<> sendBytesOverTcp(QString host, int port, QByteArray bytes, const AppLocalizations& l,
                               TcpPrintTimeouts timeouts = {});

}  // namespace vyk
