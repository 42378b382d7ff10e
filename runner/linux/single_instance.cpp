/*
 * Lets one process per user folder act as the first instance and makes later ones ask it to come
 * forward. An exclusive lock on a file decides who is first, and a local socket beside it carries
 * the request and the answer. Call acquire before listen, because listen needs the lock file that
 * acquire opens. The lock lasts as long as its descriptor, which this object keeps until it is
 * destroyed.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cerrno>

namespace vyk::runner {

namespace {

constexpr char kLockFile[] = "instance.lock";
constexpr char kSocketFile[] = "instance.sock";
// How long a connection may take to say what it wants.
constexpr int kServeTimeoutMs = 2000;

QString defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QDir(runtime).exists()) {
        return QDir(runtime).filePath(QStringLiteral("vyk_pos"));
    }
    // The user id keeps users apart in the shared temporary folder: id 1000 gives vyk_pos-1000.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("vyk_pos-%1").arg(::geteuid()));
}

}  // namespace

SingleInstance::SingleInstance(QString folder, SingleInstanceTiming timing, QObject* parent)
    : QObject(parent), _folder(folder.isEmpty() ? defaultFolder() : std::move(folder)), _timing(timing) {}

SingleInstance::~SingleInstance() {
    // The server closes before the lock is released, so a successor that gets the lock can't have
    // its new socket removed by this one.
    if (_server) _server->close();
    if (_lockFd >= 0) ::close(_lockFd);
}

QString SingleInstance::socketPath() const {
    return QDir(_folder).filePath(QString::fromLatin1(kSocketFile));
}

bool SingleInstance::prepareFolder() {
    const QByteArray path = QFile::encodeName(_folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    // Someone else's folder, a link, or one others may enter cannot hold our lock.
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link fails the directory test instead of
    // being followed.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    // Any group or other permission bit triggers the chmod: 0755 & 077 is 055, so the mode is cut
    // to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
    return true;
}

bool SingleInstance::tryLock() {
    if (_lockFd < 0) {
        const QByteArray path = QFile::encodeName(QDir(_folder).filePath(QString::fromLatin1(kLockFile)));
        // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would
        // hold the lock after this process ends.
        _lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (_lockFd < 0) return false;
    }
    // The descriptor stays open when another process holds the lock. Retries reuse it, and acquire
    // tells this case from a failed open by _lockFd.
    return ::flock(_lockFd, LOCK_EX | LOCK_NB) == 0;
}

bool SingleInstance::askFirstToActivate(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    // The first instance answers once its window is in front.
    QDeadlineTimer deadline(5 * timeoutMs);
    while (answer.size() < qsizetype(sizeof(kActivated) - 1) && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
        answer += socket.readAll();
    }
    return answer.startsWith(kActivated);
}

SingleInstance::Outcome SingleInstance::acquire() {
    if (!prepareFolder()) {
        _warning = QStringLiteral("cannot use %1, running without single-instance lock").arg(_folder);
        return Outcome::First;
    }
    const auto takeOver = [this] {
        // The socket of an instance that died is stale; only the lock holder
        // may remove it.
        QLocalServer::removeServer(socketPath());
        return Outcome::First;
    };
    if (tryLock()) return takeOver();
    if (_lockFd < 0) {
        _warning = QStringLiteral("cannot open the lock file in %1, running without single-instance lock").arg(_folder);
        return Outcome::First;
    }
    QDeadlineTimer deadline(_timing.totalMs);
    while (!deadline.hasExpired()) {
        QElapsedTimer attempt;
        attempt.start();
        if (askFirstToActivate(_timing.pauseMs)) return Outcome::Forwarded;
        // The holder may have exited since the last try, so the lock is tried again after each
        // unanswered request.
        if (tryLock()) return takeOver();
        // The pause covers the attempt too: with pauseMs 200, an attempt of 50 ms leaves 150 ms to
        // sleep.
        const qint64 rest = _timing.pauseMs - attempt.elapsed();
        if (rest > 0) QThread::msleep(static_cast<unsigned long>(rest));
    }
    return Outcome::TimedOut;
}

bool SingleInstance::listen() {
    if (_lockFd < 0 || _server) return _server != nullptr;
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &SingleInstance::serveConnection);
    if (_server->listen(socketPath())) return true;
    QLocalServer::removeServer(socketPath());
    return _server->listen(socketPath());
}

void SingleInstance::serveConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kServeTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray expected(kActivate);
            // Only the one fixed message is read; nothing else comes across.
            const QByteArray received = socket->peek(expected.size() + 1);
            // Peeking leaves a partial message in the buffer to be judged again when more arrives.
            // The extra byte asked for exposes a message that is too long.
            if (received.size() > expected.size() || !expected.startsWith(received)) {
                socket->abort();
                return;
            }
            if (received.size() < expected.size()) return;
            socket->readAll();
            // Directly connected slots run to their end before the answer is written.
            emit activationRequested();
            socket->write(kActivated);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

}  // namespace vyk::runner
