#include "hardware/printer/tcp_printer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <optional>

#include "hardware/printer/print_errors.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// One job's connection, driven by the socket's signals. The waiting
/// coroutine is resumed from the event loop, never from inside a socket
/// signal, so the socket is not destroyed under its own emission.
struct TcpJob {
    std::unique_ptr<QTcpSocket, void (*)(QTcpSocket*)> socket{new QTcpSocket, [](QTcpSocket* s) { s->deleteLater(); }};
    QTimer connectTimer;
    QTimer stallTimer;
    QByteArray bytes;
    qint64 written = 0;
    bool closing = false;
    bool failed = false;
    QString failure;
    bool done = false;
    std::coroutine_handle<> waiter;

    void finish(std::optional<QString> error) {
        if (done) return;
        done = true;
        failed = error.has_value();
        failure = error.value_or(QString());
        connectTimer.stop();
        stallTimer.stop();
        QObject::disconnect(socket.get(), nullptr, nullptr, nullptr);
        if (failed) socket->abort();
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
            j->closing = true;
            j->socket->disconnectFromHost();
            return;
        }
        j->socket->write(j->bytes);
        j->stallTimer.start(timeouts.stall);
    });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [weak, timeouts](qint64 count) {
        auto j = weak.lock();
        if (!j) return;
        j->written += count;
        j->stallTimer.start(timeouts.stall);
        if (j->written >= j->bytes.size() && !j->closing) {
            // Everything is with the operating system: close our side with a
            // FIN, which follows the last byte on the wire.
            j->closing = true;
            j->socket->disconnectFromHost();
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [weak, address] {
        auto j = weak.lock();
        if (!j) return;
        if (j->written >= j->bytes.size()) {
            j->finish(std::nullopt);
        } else {
            j->finish(address + QStringLiteral(": ") + QStringLiteral("The remote host closed the connection"));
        }
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [weak, address](QAbstractSocket::SocketError error) {
        auto j = weak.lock();
        if (!j) return;
        // A printer may hang up once it has everything; that is not a failure.
        if (error == QAbstractSocket::RemoteHostClosedError && j->written >= j->bytes.size()) {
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
