/*
 * Builds a complete scheduler tree in a temporary folder, runs cupsd on it as a child process and
 * reads the captured jobs back from disk. start() sets the order: find the program, write the
 * configuration, launch, wait for the socket, and only then redirect libcups. Every path derives
 * from _folder, which writeConfiguration() creates, so the path getters are empty before that.
 * Jobs travel from cupsd to the capture backend and reach the test as files; no other channel
 * links the two.
 */
#include "private_cups_server.h"

#include <cups/cups.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace vyk::test {

namespace {

// Writes each job's bytes under a temporary name and renames it, so a reader
// never sees half a job. Called with no arguments it lists its device.
constexpr char kCaptureBackend[] = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture"'; exit 0; fi
umask 022
dir=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6" > "$dir/.job-$1.tmp" || exit 1; else cat > "$dir/.job-$1.tmp" || exit 1; fi
mv "$dir/.job-$1.tmp" "$dir/job-$1.bin"
)";

QString cupsdProgram() {
    // The search path comes first; the sbin folders are a second try because an ordinary user's
    // PATH often leaves them out.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("cupsd"));
    if (!found.isEmpty()) return found;
    return QStandardPaths::findExecutable(QStringLiteral("cupsd"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Empty `permissions` leave the file with the mode it was created with. The folder must already
// exist, since opening a file does not create one.
bool writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions permissions = {}) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) return false;
    file.close();
    return permissions == QFileDevice::Permissions{} || file.setPermissions(permissions);
}

}  // namespace

bool PrivateCupsServer::isAvailable() {
    return !cupsdProgram().isEmpty();
}

PrivateCupsServer::PrivateCupsServer(std::vector<CupsQueue> queues) : _queues(std::move(queues)) {}

PrivateCupsServer::~PrivateCupsServer() {
    // The scheduler has to be gone before the members are destroyed, because destroying _folder
    // deletes the files it works on. It gets 5 s to end on its own after terminate(), and is
    // killed only after that.
    if (_process && _process->state() != QProcess::NotRunning) {
        _process->terminate();
        if (!_process->waitForFinished(5000)) {
            _process->kill();
            _process->waitForFinished(5000);
        }
    }
}

QString PrivateCupsServer::socketPath() const {
    return _folder ? _folder->filePath(QStringLiteral("cups.sock")) : QString();
}

QString PrivateCupsServer::captureFolder() const {
    return _folder ? _folder->filePath(QStringLiteral("capture")) : QString();
}

// Works from the outside in: the root folder, its subfolders, then the files in them, as each step
// needs the one before. Any failure it detects leaves the reason in _error for errorString() and
// returns false.
bool PrivateCupsServer::writeConfiguration() {
    // The scheduler runs its backend as `lp` when started as root: every
    // folder on the way must be searchable, the capture folder writable, and
    // the backend owned by us and writable only by us.
    _folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vyk-cups-XXXXXX")));
    if (!_folder->isValid()) {
        _error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    const QString root = _folder->path();
    // QTemporaryDir creates its folder for the owner alone, which would keep the `lp` user from
    // reaching the backend and the capture folder.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
    QDir dir(root);
    for (const char* sub : {"conf", "bin/backend", "bin/daemon", "spool", "cache", "state", "log", "tmp", "capture"}) {
        if (!dir.mkpath(QString::fromLatin1(sub))) {
            _error = QStringLiteral("cannot create ") + QString::fromLatin1(sub);
            return false;
        }
    }
    // Each hex digit is one class of Qt's flags (owner, user, group, other), and 7 is read, write
    // and execute, so whichever user the backend runs as can create and rename files here.
    QFile::setPermissions(captureFolder(), QFileDevice::Permissions(0x7777));
    // cupsd starts its children through the helper in ServerBin/daemon.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon/cups-exec"), dir.filePath(QStringLiteral("bin/daemon/cups-exec")));

    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QByteArray folder = root.toUtf8();
    QByteArray files = "ServerRoot " + folder + "/conf\nServerBin " + folder + "/bin\nCacheDir " + folder +
                       "/cache\nStateDir " + folder + "/state\nRequestRoot " + folder + "/spool\nTempDir " + folder +
                       "/tmp\nErrorLog " + folder + "/log/error_log\nAccessLog " + folder +
                       "/log/access_log\nPageLog " + folder + "/log/page_log\n";
    // Only a scheduler started as root can switch to another user for its jobs; otherwise they run
    // as the user running the tests.
    if (::geteuid() == 0) files += "User lp\nGroup lp\n";
    // An absolute path after Listen makes cupsd open a domain socket instead of a network port, so
    // parallel servers cannot collide on a port number.
    const QByteArray daemon = "Listen " + socketPath().toUtf8() +
                              "\nBrowsing Off\nWebInterface No\nLogLevel info\n"
                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
    QByteArray printers;
    for (const CupsQueue& queue : _queues) {
        // The same tag opens and closes the section. A default, stopped queue "front" that accepts
        // jobs becomes "<DefaultPrinter front>", "State Stopped", "Accepting Yes" and
        // "</DefaultPrinter>". The scheme in DeviceURI selects the backend named capture, which
        // strips "capture:" to get its target folder.
        const QByteArray tag = queue.isDefault ? "DefaultPrinter" : "Printer";
        printers += "<" + tag + " " + queue.name.toUtf8() + ">\nDeviceURI capture:" + captureFolder().toUtf8() +
                    "\nState " + (queue.stopped ? "Stopped" : "Idle") + "\nAccepting " +
                    (queue.accepting ? "Yes" : "No") + "\nShared No\n</" + tag + ">\n";
    }
    if (!writeFile(dir.filePath(QStringLiteral("conf/cups-files.conf")), files) ||
        !writeFile(dir.filePath(QStringLiteral("conf/cupsd.conf")), daemon) ||
        !writeFile(dir.filePath(QStringLiteral("conf/printers.conf")), printers) ||
        !writeFile(dir.filePath(QStringLiteral("bin/backend/capture")), kCaptureBackend, executable)) {
        _error = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }
    return true;
}

bool PrivateCupsServer::start() {
    const QString program = cupsdProgram();
    if (program.isEmpty()) {
        _error = QStringLiteral("cupsd is not installed");
        return false;
    }
    if (!writeConfiguration()) return false;
    _process = std::make_unique<QProcess>();
    // Merged so that readAll() in the failure message below also holds what cupsd wrote to
    // standard error.
    _process->setProcessChannelMode(QProcess::MergedChannels);
    const QDir conf(_folder->filePath(QStringLiteral("conf")));
    // "-f" keeps cupsd in the foreground; if it detached, _process would end at once and the
    // destructor would have nothing left to stop.
    _process->start(program, {QStringLiteral("-f"), QStringLiteral("-c"), conf.filePath(QStringLiteral("cupsd.conf")),
                              QStringLiteral("-s"), conf.filePath(QStringLiteral("cups-files.conf"))});
    if (!_process->waitForStarted(5000)) {
        _error = QStringLiteral("cupsd did not start: ") + _process->errorString();
        return false;
    }
    // waitForStarted() only proves that the program was launched; the socket appears later, once
    // cupsd has read its configuration.
    if (!waitUntilAnswering(10000)) {
        _error = QStringLiteral("cupsd did not answer: ") + QString::fromUtf8(_process->readAll()) + errorLog();
        return false;
    }
    // libcups keeps the server it read first; point it (and children) here.
    qputenv("CUPS_SERVER", socketPath().toUtf8());
    // Reached only when the scheduler answers, so a failed start leaves this process's CUPS
    // settings as they were.
    cupsSetServer(socketPath().toUtf8().constData());
    return true;
}

bool PrivateCupsServer::waitUntilAnswering(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (_process->state() == QProcess::NotRunning) return false;
        // Each round tries with a new socket, for at most 200 ms, then pauses 50 ms, so the wait
        // can run slightly past the deadline.
        QLocalSocket probe;
        probe.connectToServer(socketPath());
        if (probe.waitForConnected(200)) return true;
        QThread::msleep(50);
    }
    return false;
}

std::optional<QByteArray> PrivateCupsServer::waitForCapturedJob(int jobId, int timeoutMs) const {
    const QString path = QDir(captureFolder()).filePath(QStringLiteral("job-%1.bin").arg(jobId));
    QDeadlineTimer deadline(timeoutMs);
    // The file is looked for before the deadline is checked, so a timeout of 0 still finds a job
    // that is already there.
    do {
        QFile file(path);
        // Being able to open the final name is enough, as the backend renames a job to it only
        // when complete. An empty job gives an empty byte array, which differs from nullopt.
        if (file.open(QIODevice::ReadOnly)) return file.readAll();
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return std::nullopt;
}

QStringList PrivateCupsServer::capturedJobFiles() const {
    // The pattern leaves out the backend's ".job-" temporary files. Names sort as text, so job-10
    // comes before job-2.
    return QDir(captureFolder()).entryList({QStringLiteral("job-*.bin")}, QDir::Files, QDir::Name);
}

QString PrivateCupsServer::errorLog() const {
    if (!_folder) return {};
    QFile file(_folder->filePath(QStringLiteral("log/error_log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace vyk::test
