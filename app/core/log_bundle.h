#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace vyk {

/// What "device.txt" says about the terminal.
struct LogBundleInfo {
    QString version;
    QString platform;
    QString accountNo;
    QString userName;
    QString locationId;
    /// Label → base address, in insertion order.
    std::vector<std::pair<QString, QString>> servers;
};

/// Packs the daily logs, the sign-in log and a device summary into one zip
/// for support. The zip is built in one worker on copies of its inputs and
/// written 0600 into a per-user 0700 folder.
class LogBundle {
public:
    struct Packed {
        QByteArray zip;
        /// (file name, error text) of every log that could not be read.
        std::vector<std::pair<QString, QString>> unreadable;
    };

    explicit LogBundle(
        std::function<QString()> logFolder, std::function<QString()> bundleFolder,
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    /// The written zip file. Throws when a folder cannot be used or the zip
    /// cannot be built or written.
    QCoro::Task<QString> build(LogBundleInfo info);

    static Packed buildZipBytes(const QStringList& paths, const LogBundleInfo& info, const QDateTime& createdAt,
                                const QString& logFolder);
    /// Sizes by file name; nothing for an unreadable file.
    static QString deviceText(const LogBundleInfo& info,
                              const std::vector<std::pair<QString, std::optional<qint64>>>& sizes,
                              const QString& logFolder, const QDateTime& createdAt);
    /// "vyk-pos-logs-<account>-<yyyyMMdd-HHmm>.zip".
    static QString fileNameFor(const QString& accountNo, const QDateTime& createdAt);

private:
    std::function<QString()> _logFolder;
    std::function<QString()> _bundleFolder;
    std::function<QDateTime()> _now;
};

}  // namespace vyk
