/*
 * Picks the log folder from a process-wide override, then the environment, then Qt's application
 * data location.
 */
#include "core/log_directory.h"

#include <QDir>
#include <QStandardPaths>
#include <mutex>

namespace vyk {

namespace {

std::mutex overrideMutex;
// Built on first use. Callers hold overrideMutex while they use the reference, because the
// function itself does not lock.
QString& overrideFolder() {
    static QString folder;
    return folder;
}

}  // namespace

QString defaultLogDirectory() {
    {
        std::lock_guard lock(overrideMutex);
        // The copy is made while the lock is still held.
        if (!overrideFolder().isEmpty()) return overrideFolder();
    }
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    if (!localAppData.isEmpty()) return QDir(localAppData).filePath(QStringLiteral("VYK POS/logs"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("logs"));
}

void setLogDirectoryOverride(const QString& folder) {
    std::lock_guard lock(overrideMutex);
    overrideFolder() = folder;
}

}  // namespace vyk
