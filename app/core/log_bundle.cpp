/*
 * Gathers the day logs and the sign-in log, adds a text summary of the terminal and leaves one zip
 * in the bundle folder. build drives the steps: it flushes the log, lists and sorts the names, has
 * buildZipBytes pack them on a worker, then warns about unreadable logs, removes earlier bundles
 * and writes the new one. A single createdAt goes to the zip entries, the summary and the file
 * name, so they agree. Failures leave as exceptions, except a log that cannot be opened, which is
 * noted and skipped.
 */
#include "core/log_bundle.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>
#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

#include "core/app_log.h"
#include "data/files/private_folder.h"
#include "domain/log.h"
#include "domain/redaction.h"

namespace vyk {
namespace {

// Names new bundles and also recognises earlier ones for removal, so bundles written under another
// prefix would stay in the folder.
const QString kBundlePrefix = QStringLiteral("vyk-pos-logs-");

// Both ends have to match: "pos-2025-03-01.log" is taken, while "pos-2025-03-01.log.tmp", the
// temporary file of a trim, is not.
bool isTakenLogName(const QString& name) {
    return (name.startsWith(QStringLiteral("pos-")) && name.endsWith(QStringLiteral(".log"))) ||
           name == u"sso-login.log";
}

/// A server address without user info, query or fragment.
QString plainAddress(const QString& address) {
    const QUrl url(address);
    // Text without a scheme cannot be split reliably into address parts, so it is redacted as
    // plain text instead.
    if (!url.isValid() || url.scheme().isEmpty()) return redactSecrets(address);
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

void addEntry(QuaZip& zip, const QString& name, const QByteArray& bytes, const QDateTime& time) {
    QuaZipFile entry(&zip);
    QuaZipNewInfo info(name);
    info.dateTime = time;
    info.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, Z_DEFAULT_COMPRESSION))
        throw std::runtime_error("cannot add " + name.toStdString() + " to the zip");
    // A short write counts as a failure, so a cut-off entry does not end up in a finished bundle.
    if (entry.write(bytes) != bytes.size()) throw std::runtime_error("cannot write " + name.toStdString());
    entry.close();
    // Closing writes out the rest of the compressed data, so the error code is meaningful only
    // after it.
    if (entry.getZipError() != 0) throw std::runtime_error("cannot finish " + name.toStdString());
}

}  // namespace

// The three functions are kept and called during each build, so a folder that changes later is
// picked up.
LogBundle::LogBundle(std::function<QString()> logFolder, std::function<QString()> bundleFolder,
                     std::function<QDateTime()> now)
    : _logFolder(std::move(logFolder)), _bundleFolder(std::move(bundleFolder)), _now(std::move(now)) {}

// Each character outside ASCII letters, digits, "_" and "-" becomes "_", which keeps path
// separators out of the name: "AB/12" at 08:15 on 1 March 2025 gives
// "vyk-pos-logs-AB_12-20250301-0815.zip". Two bundles of one account within the same minute share
// a name.
QString LogBundle::fileNameFor(const QString& accountNo, const QDateTime& createdAt) {
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_-]"));
    QString account = accountNo;
    account.replace(other, QStringLiteral("_"));
    if (account.isEmpty()) account = QStringLiteral("x");
    return kBundlePrefix + account + u'-' + createdAt.toString(QStringLiteral("yyyyMMdd-HHmm")) +
           QStringLiteral(".zip");
}

QString LogBundle::deviceText(const LogBundleInfo& info,
                              const std::vector<std::pair<QString, std::optional<qint64>>>& sizes,
                              const QString& logFolder, const QDateTime& createdAt) {
    QString text;
    text += QStringLiteral("createdAt: ") + createdAt.toString(Qt::ISODateWithMs) + u'\n';
    text += QStringLiteral("version: ") + info.version + u'\n';
    text += QStringLiteral("platform: ") + info.platform + u'\n';
    text += QStringLiteral("accountNo: ") + info.accountNo + u'\n';
    text += QStringLiteral("userName: ") + info.userName + u'\n';
    text += QStringLiteral("locationId: ") + info.locationId + u'\n';
    text += QStringLiteral("logDir: ") + logFolder + u'\n';
    for (const auto& [label, address] : info.servers)
        text += QStringLiteral("server.") + label + QStringLiteral(": ") + plainAddress(address) + u'\n';
    text += QStringLiteral("files:\n");
    for (const auto& [name, size] : sizes)
        text += QStringLiteral("  ") + name + QStringLiteral(": ") +
                (size ? QString::number(*size) : QStringLiteral("unreadable")) + u'\n';
    // Redacts the finished text as a whole, so a known secret is masked whichever field it came in
    // with.
    return redactSecrets(text, AppLog::secrets());
}

// Static, with its inputs passed as parameters, so the worker touches no member of the bundle.
// Throws when the zip itself fails, but goes on past a log it cannot open.
LogBundle::Packed LogBundle::buildZipBytes(const QStringList& paths, const LogBundleInfo& info,
                                           const QDateTime& createdAt, const QString& logFolder) {
    Packed packed;
    // The buffer writes straight into packed.zip, so packed is declared first and outlives both
    // the buffer and the zip.
    QBuffer buffer(&packed.zip);
    QuaZip zip(&buffer);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) throw std::runtime_error("cannot start the zip");
    std::vector<std::pair<QString, std::optional<qint64>>> sizes;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Noted twice for two readers: the error text for the caller's warning, the empty size
            // for the "unreadable" line in device.txt.
            packed.unreadable.emplace_back(name, QStringLiteral("QFileDevice: ") + file.errorString());
            sizes.emplace_back(name, std::nullopt);
            continue;
        }
        const QByteArray bytes = file.readAll();
        addEntry(zip, name, bytes, createdAt);
        // The size is that of the bytes packed, not of the file on disk, so the list matches the
        // zip even if the log grows meanwhile.
        sizes.emplace_back(name, bytes.size());
    }
    // Added last because it lists sizes that are known only after the loop.
    addEntry(zip, QStringLiteral("device.txt"), deviceText(info, sizes, logFolder, createdAt).toUtf8(), createdAt);
    zip.close();
    // Closing writes the zip's central directory, without which the archive cannot be opened, so
    // the error is checked after it.
    if (zip.getZipError() != 0) throw std::runtime_error("cannot finish the zip");
    return packed;
}

QCoro::Task<QString> LogBundle::build(LogBundleInfo info) {
    // Awaited before the folder is listed and read, so that what the flush writes can still get
    // into the bundle.
    co_await AppLog::flush();
    const QString logFolder = _logFolder();
    if (logFolder.isEmpty()) throw std::runtime_error("no log folder");
    QStringList names;
    // A missing folder is no error: the list stays empty and the zip holds only device.txt. A
    // folder that exists but cannot be read does throw.
    if (QFileInfo(logFolder).isDir()) {
        const QDir dir(logFolder);
        if (!dir.isReadable()) throw std::runtime_error("the log folder cannot be listed");
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
            if (isTakenLogName(name)) names.append(name);
    }
    // The listing comes unsorted; since day files carry yyyy-MM-dd, sorting by name puts them in
    // date order.
    names.sort();
    QStringList paths;
    for (const QString& name : std::as_const(names)) paths.append(QDir(logFolder).filePath(name));
    const QDateTime createdAt = _now();

    QFuture<Packed> packing = QtConcurrent::run(&LogBundle::buildZipBytes, paths, info, createdAt, logFolder);
    const Packed packed = co_await packing;
    // Logged after packing, so this bundle does not contain these warnings; its device.txt marks
    // the files instead.
    for (const auto& [name, error] : packed.unreadable)
        log::warn(QStringLiteral("core"), QStringLiteral("log file unreadable for bundle: ") + name, error);

    // Earlier bundles go, but only from our own private folder.
    const QString folder = preparePrivateFolder(_bundleFolder());
    const QDir bundles(folder);
    // Reached only once the new zip is complete in memory, so a failed packing leaves the earlier
    // bundles alone. Prefix and suffix must both match, which spares other files in the folder.
    for (const QString& name : bundles.entryList(QDir::Files, QDir::NoSort))
        if (name.startsWith(kBundlePrefix) && name.endsWith(QStringLiteral(".zip")))
            QFile::remove(bundles.filePath(name));

    const QString path = bundles.filePath(fileNameFor(info.accountNo, createdAt));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial zip under the final name.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
    // Set before the first byte is written, so the content is never on disk with wider
    // permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(packed.zip) != packed.zip.size() || !out.commit())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + out.errorString().toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    co_return path;
}

}  // namespace vyk
