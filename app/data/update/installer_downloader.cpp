/*
 * Downloads a release's installer, checks it and clears out old ones. A download writes each chunk
 * to a .part file while a DownloadRace waits for the transfer to end or the token to be cancelled;
 * the file is then closed, and either deleted on cancellation or failure or renamed on success.
 * Downloading does not check the digest, so the caller must run verify() on the returned path
 * before using it. existingVerified() makes that check for a file already in the folder, found by
 * its build-based name.
 */
#include "data/update/installer_downloader.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <stdexcept>

#include "data/files/private_folder.h"
#include "data/remote/http_abort_switch.h"
#include "data/remote/http_client.h"
#include "data/update/update_cancel_token.h"
#include "domain/log.h"

namespace vyk {
namespace {

constexpr qint64 kDigestChunk = 1 << 20;

/// Settles once: when the transfer ends or the token is cancelled, whichever comes first.
class DownloadRace : public QObject {
    Q_OBJECT
public:
    void settle() {
        if (settled) return;
        settled = true;
        emit finished();
    }
    bool settled = false;
    std::exception_ptr failure;

signals:
    void finished();
};

/// Writes the whole chunk: a short write is continued, so that a failure
/// carries the system's reason (a full disk) in `failure`.
bool writeWholeInstallerChunk(QFile& file, QByteArrayView chunk, QString& failure) {
    qint64 done = 0;
    while (done < chunk.size()) {
        const qint64 written = file.write(chunk.data() + done, chunk.size() - done);
        // Zero counts as a failure too, since repeating a write that makes no progress would loop
        // forever.
        if (written <= 0) {
            failure = file.errorString();
            return false;
        }
        done += written;
    }
    return true;
}

// Takes its arguments by value so that they live in the coroutine frame, because the caller does
// not await the task. For the same reason an exception is stored in the race, where download() can
// find it.
QCoro::Task<> runTransfer(std::shared_ptr<HttpClient> client, HttpRequest request, std::shared_ptr<DownloadRace> race) {
    try {
        co_await client->send(std::move(request));
    } catch (...) {
        race->failure = std::current_exception();
    }
    race->settle();
}

}  // namespace

InstallerDownloader::InstallerDownloader(std::shared_ptr<HttpClient> client, std::chrono::milliseconds inactivityLimit)
    : _client(std::move(client)), _inactivityLimit(inactivityLimit) {}

QString InstallerDownloader::fileNameFor(qint64 build) {
    return QStringLiteral("VYK-POS-Setup-%1.exe").arg(build);
}

QCoro::Task<QString> InstallerDownloader::download(AppRelease release, QString folder,
                                                   std::shared_ptr<UpdateCancelToken> token,
                                                   InstallerProgress progress) {
    if (!release.file) throw std::invalid_argument("release: no installer for this platform");
    const QUrl address = *release.file;
    if (address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || address.host().isEmpty())
        throw std::invalid_argument("release: the installer address is not https");
    const QString dir = preparePrivateFolder(folder);
    const QString path = QDir(dir).filePath(fileNameFor(release.build));
    const QString partPath = path + QStringLiteral(".part");
    QFile::remove(partPath);

    auto file = std::make_shared<QFile>(partPath);
    // The leftover was removed just above, so NewOnly insists on a fresh file, and Unbuffered lets
    // a full disk show up at the write itself.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot create " + partPath.toStdString() + ": " + file->errorString().toStdString());
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    auto received = std::make_shared<qint64>(0);
    // Why the partial file could not be written (a full disk); such a failure
    // ends the download as failed, never as cancelled by the user.
    auto writeFailure = std::make_shared<QString>();
    auto abortSwitch = std::make_shared<HttpAbortSwitch>();
    HttpRequest request;
    request.method = "GET";
    request.path = address.toString(QUrl::FullyEncoded);
    request.headers.set("Accept", "*/*");
    request.replyType = HttpReplyType::bytes;
    // No limit on the whole transfer, but a silent server fails it.
    request.receiveTimeout = _inactivityLimit;
    request.extra.insert(http_extra::logQuiet, true);
    request.abortSwitch = abortSwitch;
    // Holds its state through shared pointers because a late chunk can arrive after download() has
    // stopped waiting; the closed file then makes it return false instead of writing.
    request.onData = [file, token, received, progress, writeFailure](QByteArrayView chunk) {
        if ((token && token->isCancelled()) || !file->isOpen()) return false;
        if (!writeWholeInstallerChunk(*file, chunk, *writeFailure)) return false;
        *received += chunk.size();
        if (progress) progress(*received, -1);
        return true;
    };

    auto race = std::make_shared<DownloadRace>();
    QMetaObject::Connection cancelWatch;
    if (token)
        cancelWatch = QObject::connect(token.get(), &UpdateCancelToken::cancelled, race.get(), [race, abortSwitch] {
            // Close the connection now rather than at the server's next chunk.
            abortSwitch->abort();
            race->settle();
        });
    auto transfer = runTransfer(_client, std::move(request), race);
    Q_UNUSED(transfer);
    // Both checks prevent waiting for a signal that has already gone by: the transfer may end
    // before its task first suspends, and the token may have been cancelled before cancelWatch was
    // connected.
    if (!race->settled && !(token && token->isCancelled())) co_await qCoro(race.get(), &DownloadRace::finished);
    // The connected lambda owns a reference to the race, which would otherwise live as long as the
    // token.
    QObject::disconnect(cancelWatch);
    if (file->isOpen() && !file->flush() && writeFailure->isEmpty()) *writeFailure = file->errorString();
    file->close();

    // The order of these three checks decides which error is reported. Cancelling aborts the
    // connection, which can also leave a transfer failure, and so can a refused chunk, so the
    // cause is tested before its consequence.
    if (token && token->isCancelled()) {
        co_await _deleteQuietly(partPath);
        throw HttpError(HttpErrorKind::cancel, QStringLiteral("The download was cancelled"), HttpRequest{});
    }
    if (!writeFailure->isEmpty()) {
        co_await _deleteQuietly(partPath);
        throw std::runtime_error("cannot write the installer: " + writeFailure->toStdString());
    }
    if (race->failure) {
        co_await _deleteQuietly(partPath);
        std::rethrow_exception(race->failure);
    }
    // QFile::rename does not overwrite, so an installer already at this path has to go first.
    QFile::remove(path);
    if (!QFile::rename(partPath, path)) {
        co_await _deleteQuietly(partPath);
        throw std::runtime_error("cannot move the installer into place");
    }
    co_return path;
}

QCoro::Task<bool> InstallerDownloader::verify(QString path, AppRelease release) {
    // The cheap size test spares hashing a truncated file, and a link is refused even if its
    // target would match.
    QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() != release.size) co_return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) co_return false;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kDigestChunk);
        // An empty read before the end means a read error; without this exit the loop might never
        // finish.
        if (chunk.isEmpty()) co_return false;
        digest.addData(chunk);
        // Let the event loop run between chunks: the screen stays responsive.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return QString::fromLatin1(digest.result().toHex()) == release.sha256.toLower();
}

QCoro::Task<std::optional<QString>> InstallerDownloader::existingVerified(AppRelease release, QString folder) {
    const QString path = QDir(preparePrivateFolder(folder)).filePath(fileNameFor(release.build));
    if (co_await verify(path, release)) co_return path;
    co_return std::nullopt;
}

QCoro::Task<> InstallerDownloader::cleanup(QString folder, qint64 currentBuild) {
    static const QRegularExpression installerName(QStringLiteral("^VYK-POS-Setup-(\\d+)\\.exe$"));
    if (!QFileInfo(folder).isDir()) co_return;
    const QString dir = preparePrivateFolder(folder);
    QDirIterator listing(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (listing.hasNext()) {
        const QFileInfo info(listing.next());
        if (!info.isFile() && !info.isSymLink()) continue;
        const QString name = info.fileName();
        bool remove = name.endsWith(QStringLiteral(".part"));
        if (!remove) {
            const auto match = installerName.match(name);
            // With current build 120, installers 119 and 120 are deleted and 121 stays. A number
            // too large for qint64 converts to 0 and is compared as build 0.
            remove = match.hasMatch() && match.captured(1).toLongLong() <= currentBuild;
        }
        if (remove && !QFile::remove(info.filePath())) throw std::runtime_error("cannot delete " + name.toStdString());
    }
    co_return;
}

QCoro::Task<> InstallerDownloader::_deleteQuietly(QString path) {
    // Tries for about a second in case the file is briefly held, then gives up without an error so
    // that the caller can still throw its own.
    for (int attempt = 1; attempt <= 10; ++attempt) {
        if (!QFile::exists(path) || QFile::remove(path)) co_return;
        log::warn(log::tag::update, QStringLiteral("delete installer part attempt %1 failed").arg(attempt));
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    }
}

}  // namespace vyk

#include "installer_downloader.moc"
