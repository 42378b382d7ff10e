#include "hardware/printer/tcp_printer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

#include "hardware/printer/print_errors.h"
#include "l10n/app_localizations.h"

#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vyk {

namespace {

/// One job's connection, driven by the socket's signals. The waiting
/// coroutine is resumed from the event loop, never from inside a socket
/// signal, so the socket is not destroyed under its own emission.
struct TcpJob {
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket*)> socket{new QTcpSocket, [](QTcpSocket* s) { s->deleteLater(); }};
    QTimer connectTimer;
    QTimer stallTimer;
    QTimer deliveryTimer;
    /// After the last byte: our own descriptor of the connection, to hear
    /// how the printer ends it.
    QTimer verdictTimer;
    int peer = -1;
    QDeadlineTimer lingerDeadline;
    QByteArray bytes;
    qint64 written = 0;
    bool delivered = false;
    bool closing = false;
    bool failed = false;
    QString failure;
    bool done = false;
    std::coroutine_handle<> waiter;

    ~TcpJob() {
#if defined(Q_OS_LINUX)
        if (peer >= 0) ::close(peer);
#endif
    }

    void finish(std::optional<QString> error) {
        if (done) return;
        done = true;
        failed = error.has_value();
        failure = error.value_or(QString());
        connectTimer.stop();
        stallTimer.stop();
        deliveryTimer.stop();
        verdictTimer.stop();
        QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
        if (failed) socket->abort();
#if defined(Q_OS_LINUX)
        if (peer >= 0) ::close(std::exchange(peer, -1));
#endif
        if (std::coroutine_handle<> handle = std::exchange(waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

/// Holds a plain pointer: the coroutine's own shared pointer keeps the job
/// alive, and g++ 12 may destroy a temporary awaiter twice, which would drop
/// a shared pointer's count below its owners.
struct TcpJobAwaiter {
    TcpJob* job;
    bool await_ready() const noexcept { return job->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { job->waiter = handle; }
    void await_resume() const noexcept {}
};

/// Where the bytes handed to the operating system stand.
enum class Delivery {
    acknowledged,  ///< the printer's end took every byte
    underway,      ///< some are still unacknowledged
    lost,          ///< the printer reset the connection before taking them
    unknown        ///< the system does not say: taken as acknowledged
};

#if defined(Q_OS_LINUX)
constexpr bool kTellsDelivery = true;
#else
constexpr bool kTellsDelivery = false;
#endif

/// Asks the system about the connection: a printer that closed before our
/// bytes reached it answers them with a reset, which leaves the connection
/// closed with bytes unacknowledged, while our own side has not closed yet.
Delivery deliveryOf(const QTcpSocket& socket) {
#if defined(Q_OS_LINUX)
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0) return Delivery::unknown;
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return Delivery::unknown;
    int queued = 0;
    if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return Delivery::unknown;
    // Before our close only a reset ends the connection (the write queue
    // is then dropped, so the count alone would read as delivered).
    if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT) return Delivery::lost;
    return queued == 0 ? Delivery::acknowledged : Delivery::underway;
#else
    (void)socket;
    return Delivery::unknown;
#endif
}

enum class Verdict { waiting, taken, reset };

/// How the printer ended the connection after our FIN: its own FIN means it
/// read everything, a reset that it dropped what it had not read.
Verdict verdictOf(int peer, const QDeadlineTimer& deadline) {
#if defined(Q_OS_LINUX)
    for (;;) {
        char byte = 0;
        const ssize_t read = ::recv(peer, &byte, 1, MSG_DONTWAIT);
        if (read == 0) return Verdict::taken;
        if (read > 0) continue;  // a status byte the printer sent: dropped
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return deadline.hasExpired() ? Verdict::taken : Verdict::waiting;
        return Verdict::reset;
    }
#else
    (void)peer;
    (void)deadline;
    return Verdict::taken;
#endif
}

QString printerAddress(const QString& host, int port) {
    return host + u':' + QString::number(port);
}

/// Whole seconds, rounded up, for the cashier's message.
QString secondsText(std::chrono::milliseconds duration) {
    return QString::number((duration.count() + 999) / 1000);
}

}  // namespace

TcpPrinter::TcpPrinter(QString host, int port, TcpPrintTimeouts timeouts)
    : _host(std::move(host)), _port(port), _timeouts(timeouts) {}

QCoro::Task<> TcpPrinter::printBytes(QByteArray bytes) const {
    co_await sendBytesOverTcp(_host, _port, std::move(bytes), appL10n(), _timeouts);
}

QCoro::Task<> sendBytesOverTcp(QString host, int port, QByteArray bytes, const AppLocalizations& l,
                               TcpPrintTimeouts timeouts) {
    const AppLocalizations* texts = &l;  // the tables live for the whole process
    const QString address = printerAddress(host, port);
    if (port < 1 || port > 65535) {
        throw PrinterSocketError(texts
                                     ->pick(QStringLiteral("Cổng máy in không hợp lệ: %1"),
                                            QStringLiteral("Invalid printer port: %1"),
                                            QStringLiteral("Port d'imprimante invalide : %1"))
                                     .arg(port));
    }
    auto job = std::make_shared<TcpJob>();
    job->bytes = std::move(bytes);
    QTcpSocket* socket = job->socket.get();
    std::weak_ptr<TcpJob> weak = job;

    job->connectTimer.setSingleShot(true);
    QObject::connect(&job->connectTimer, &QTimer::timeout, socket, [weak, texts, address, timeouts] {
        if (auto j = weak.lock()) {
            j->finish(texts
                          ->pick(QStringLiteral("Máy in %1 không kết nối được trong %2 giây."),
                                 QStringLiteral("Printer %1 did not accept a connection within %2 s."),
                                 QStringLiteral("L'imprimante %1 n'a pas accepté la connexion en %2 s."))
                          .arg(address, secondsText(timeouts.connect)));
        }
    });
    job->stallTimer.setSingleShot(true);
    QObject::connect(&job->stallTimer, &QTimer::timeout, socket, [weak, texts, address, timeouts] {
        if (auto j = weak.lock()) {
            j->finish(texts
                          ->pick(QStringLiteral("Máy in %1 ngừng nhận dữ liệu quá %2 giây."),
                                 QStringLiteral("Printer %1 stopped taking data for %2 s."),
                                 QStringLiteral("L'imprimante %1 n'accepte plus de données depuis %2 s."))
                          .arg(address, secondsText(timeouts.stall)));
        }
    });
    QObject::connect(socket, &QTcpSocket::connected, socket, [weak, timeouts] {
        auto j = weak.lock();
        if (!j) return;
        j->connectTimer.stop();
        if (j->bytes.isEmpty()) {
            j->delivered = true;
            j->closing = true;
            j->socket->disconnectFromHost();
            return;
        }
        j->socket->write(j->bytes);
        j->stallTimer.start(timeouts.stall);
    });
    // Everything is with the operating system once written, but not yet with
    // the printer: a printer that hung up drops it. Close only when the
    // printer has acknowledged every byte.
    job->deliveryTimer.setSingleShot(true);
    const auto closeWhenDelivered = [weak, address, timeouts] {
        auto j = weak.lock();
        if (!j || j->closing || j->done) return;
        switch (deliveryOf(*j->socket)) {
            case Delivery::underway:
                j->deliveryTimer.start(std::chrono::milliseconds(5));
                return;
            case Delivery::lost:
                j->finish(address + QStringLiteral(": ") + QStringLiteral("The remote host closed the connection"));
                return;
            case Delivery::acknowledged:
            case Delivery::unknown:
                break;
        }
        j->deliveryTimer.stop();
        j->closing = true;
#if defined(Q_OS_LINUX)
        // Acknowledged is not yet taken: a printer that drops the connection
        // unread answers with a reset. Close our side (a FIN after the last
        // byte) on a descriptor of our own and hear how the printer ends it.
        if (const int peer = ::dup(static_cast<int>(j->socket->socketDescriptor())); peer >= 0) {
            j->peer = peer;
            j->stallTimer.stop();
            QObject::disconnect(j->socket.get(), nullptr, nullptr, nullptr);
            j->socket->abort();
            ::shutdown(peer, SHUT_WR);
            j->lingerDeadline = QDeadlineTimer(timeouts.linger);
            j->verdictTimer.start();
            return;
        }
#endif
        // Our FIN follows the last byte on the wire.
        j->delivered = true;
        j->socket->disconnectFromHost();
    };
    job->verdictTimer.setInterval(std::chrono::milliseconds(5));
    QObject::connect(&job->verdictTimer, &QTimer::timeout, socket, [weak, address] {
        auto j = weak.lock();
        if (!j || j->done) return;
        switch (verdictOf(j->peer, j->lingerDeadline)) {
            case Verdict::waiting:
                return;
            case Verdict::taken:
                j->delivered = true;
                j->finish(std::nullopt);
                return;
            case Verdict::reset:
                j->finish(address + QStringLiteral(": ") + QStringLiteral("The remote host closed the connection"));
                return;
        }
    });
    QObject::connect(&job->deliveryTimer, &QTimer::timeout, socket, closeWhenDelivered);
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [weak, timeouts](qint64 count) {
        auto j = weak.lock();
        if (!j) return;
        j->written += count;
        j->stallTimer.start(timeouts.stall);
        // From the timer, not inside the socket's own signal: the hand-over
        // below aborts the socket.
        if (j->written >= j->bytes.size() && !j->deliveryTimer.isActive()) j->deliveryTimer.start(0);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [weak, address] {
        auto j = weak.lock();
        if (!j) return;
        if (j->delivered) {
            j->finish(std::nullopt);
        } else {
            j->finish(address + QStringLiteral(": ") + QStringLiteral("The remote host closed the connection"));
        }
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [weak, address](QAbstractSocket::SocketError error) {
        auto j = weak.lock();
        if (!j) return;
        // A printer may hang up once it has taken everything; that is not a
        // failure. Hanging up before is.
        const Delivery delivery = deliveryOf(*j->socket);
        if (error == QAbstractSocket::RemoteHostClosedError && j->written >= j->bytes.size() &&
            (j->delivered || delivery == Delivery::acknowledged ||
             (!kTellsDelivery && delivery == Delivery::unknown))) {
            j->delivered = true;
            j->finish(std::nullopt);
            return;
        }
        j->finish(address + QStringLiteral(": ") + j->socket->errorString());
    });

    job->connectTimer.start(timeouts.connect);
    socket->connectToHost(host, static_cast<quint16>(port));
    co_await TcpJobAwaiter{job.get()};
    if (job->failed) throw PrinterSocketError(job->failure);
}

}  // namespace vyk
