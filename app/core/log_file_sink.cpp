/*
 * Appends log batches to one file per local day and keeps the folder bounded in number and size of
 * files. append queues a batch on a single worker thread, which calls write; write chooses the
 * file by the clock, prunes when the day changes, trims a file that would grow too large, then
 * appends and syncs. A mutex in write keeps direct calls and the worker apart and guards
 * _lastDayKey. Failures do not reach the caller: the future finishes either way.
 */
#include "core/log_file_sink.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/log_record.h"

namespace vyk {

namespace {

const QString kPrefix = QStringLiteral("pos-");
const QString kSuffix = QStringLiteral(".log");
// Has to match the temporary name built in trimIfNeeded, because prune finds leftovers of an
// interrupted trim by it.
const QString kTempSuffix = QStringLiteral(".log.tmp");

// Zero padding makes text order equal date order, which prune relies on: 1 March 2025 gives
// "2025-03-01".
QString dayKey(const DateTime& time) {
    const DateTime::Fields f = time.toLocal().fields();
    return QStringLiteral("%1-%2-%3")
        .arg(f.year, 4, 10, QChar(u'0'))
        .arg(f.month, 2, 10, QChar(u'0'))
        .arg(f.day, 2, 10, QChar(u'0'));
}

/// Pushes what was written to the disk itself.
bool syncToDisk(QFile& file) {
    // flush only hands Qt's buffer to the system; the call after it makes the system write its own
    // cache out, so the order matters.
    if (!file.flush()) return false;
#if defined(Q_OS_WIN)
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool writeWhole(const QString& path, const QByteArray& content, QIODevice::OpenMode mode) {
    QFile file(path);
    if (!file.open(mode)) return false;
    return file.write(content) == content.size() && syncToDisk(file);
}

// Goes through char8_t because a path built from plain char is read in the local code page on
// Windows, which would garble non-ASCII folder names.
std::filesystem::path nativePath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), static_cast<std::size_t>(utf8.size())));
}

}  // namespace

LogFileSink::LogFileSink(FolderFunction folder, LogClock clock)
    : _folder(std::move(folder)), _clock(std::move(clock)), _worker(std::make_unique<QThreadPool>()) {
    if (!_clock) _clock = [] { return DateTime::now(); };
    // One thread: batches are written one at a time, in the order given.
    _worker->setMaxThreadCount(1);
}

LogFileSink::~LogFileSink() {
    // Queued writes capture this, so they must end before the members go away.
    _worker->waitForDone();
}

QFuture<void> LogFileSink::append(const QString& batch) {
    // Shared because the thread pool takes a copyable function, while QPromise can only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    _worker->start([this, batch, promise] {
        try {
            write(batch);
        } catch (...) {
        }
        // Outside the try block, so a waiting caller is released even when the batch is lost.
        promise->finish();
    });
    return future;
}

QString LogFileSink::fileNameFor(const DateTime& time) {
    return kPrefix + dayKey(time) + kSuffix;
}

void LogFileSink::write(const QString& batch) {
    std::lock_guard lock(_writeMutex);
    try {
        const QString folderPath = _folder();
        if (folderPath.isEmpty()) return;
        QDir folder(folderPath);
        if (!folder.mkpath(QStringLiteral("."))) return;

        // Read once, so the day key, the file name and the trim notice agree around midnight.
        const DateTime now = _clock();
        const QString key = dayKey(now);
        const QString fileName = fileNameFor(now);
        // The key starts empty, so the first write after a start prunes too; after that it happens
        // once per day change.
        if (key != _lastDayKey) {
            _lastDayKey = key;
            prune(folder, fileName);
        }

        const QString path = folder.filePath(fileName);
        trimIfNeeded(path, batch.size(), now);

        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        const QByteArray bytes = batch.toUtf8();
        if (file.write(bytes) != bytes.size()) return;
        syncToDisk(file);
    } catch (...) {
        // The batch is lost; the next one tries again.
    }
}

void LogFileSink::prune(const QDir& folder, const QString& todayFile) {
    QStringList dayFiles;
    const QStringList names = folder.entryList({kPrefix + u'*'}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (name.endsWith(kTempSuffix)) {
            QFile::remove(folder.filePath(name));
        } else if (name.endsWith(kSuffix)) {
            dayFiles << name;
        }
    }
    // Today's file may not exist yet but is counted, so room is made for it: seven older files
    // plus today's make eight, and the oldest goes.
    if (!dayFiles.contains(todayFile)) dayFiles << todayFile;
    std::sort(dayFiles.begin(), dayFiles.end());

    qsizetype remaining = dayFiles.size();
    for (const QString& name : std::as_const(dayFiles)) {
        if (remaining <= kFilesKept) break;
        // Today's file stays even when a clock set back makes it sort first; it still counts
        // towards the limit.
        if (name == todayFile) continue;
        QFile::remove(folder.filePath(name));
        --remaining;
    }
}

void LogFileSink::trimIfNeeded(const QString& path, qsizetype batchLength, const DateTime& now) {
    QFile file(path);
    if (!file.exists() || file.size() + batchLength <= kSizeLimit) return;
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray content = file.readAll();
    file.close();

    // Keep the second half from its first line start on.
    const qsizetype size = content.size();
    // With 10 bytes the search starts at 5 and stops there if byte 4 is a line break, otherwise at
    // the next line start. Without a break in the second half nothing is kept. The cut == 0 test
    // avoids reading before the start of a one-byte file.
    qsizetype cut = size / 2;
    while (cut < size && (cut == 0 || content.at(cut - 1) != '\n')) ++cut;
    const QByteArray kept = content.mid(cut);

    LogRecord notice{now,
                     LogLevel::Warn,
                     QStringLiteral("log"),
                     QStringLiteral("log file trimmed, kept second half (%1 bytes)").arg(kept.size()),
                     {},
                     {},
                     LogContext{}};
    const QByteArray trimmed = formatLogRecord(notice).toUtf8() + '\n' + kept;

    // The new content is complete on disk before the rename puts it in place, so an interruption
    // leaves the old file or the new one, not a mixture.
    const QString tempPath = path + QStringLiteral(".tmp");
    bool replaced = writeWhole(tempPath, trimmed, QIODevice::WriteOnly | QIODevice::Truncate);
    if (replaced) {
        std::error_code error;
        std::filesystem::rename(nativePath(tempPath), nativePath(path), error);
        replaced = !error;
    }
    // Without a successful rename the file is rewritten in place, so the size limit does not
    // depend on the rename.
    if (!replaced) {
        if (QFile::exists(tempPath)) QFile::remove(tempPath);
        writeWhole(path, trimmed, QIODevice::WriteOnly | QIODevice::Truncate);
    }
}

}  // namespace vyk
