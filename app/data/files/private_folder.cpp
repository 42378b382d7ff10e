/*
 * Names the cache folders for updates and support bundles, and prepares a folder that only the
 * current user can enter. preparePrivateFolder creates what is missing, then checks the result and
 * throws UnsafePrivateFolder rather than repair an existing folder.
 */
#include "data/files/private_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vyk {
namespace {

QString inCacheFolder(const QString& name) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(name);
}

}  // namespace

QString defaultUpdateFolder() {
    return inCacheFolder(QStringLiteral("update"));
}

QString defaultSupportBundleFolder() {
    return inCacheFolder(QStringLiteral("support"));
}

QString preparePrivateFolder(const QString& folder) {
    // Cleaning drops a trailing "/", with which lstat would follow a link instead of reporting it.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const QFileInfo info(path);
    // Must precede the exists test, which follows links and would report a dangling one as absent.
    if (info.isSymLink()) throw UnsafePrivateFolder("the folder is a link: " + path.toStdString());
    if (!info.exists()) {
        QDir().mkpath(info.absolutePath());
        if (!QDir().mkdir(path)) throw UnsafePrivateFolder("cannot create the folder: " + path.toStdString());
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw UnsafePrivateFolder("not a folder: " + path.toStdString());
    if (status.st_uid != ::geteuid())
        throw UnsafePrivateFolder("the folder belongs to another user: " + path.toStdString());
    // Mode 0700 passes; 0750 is refused because of its group bits.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw UnsafePrivateFolder("the folder is open to others: " + path.toStdString());
#else
    if (!info.isDir()) throw UnsafePrivateFolder("not a folder: " + path.toStdString());
#endif
    return path;
}

}  // namespace vyk
