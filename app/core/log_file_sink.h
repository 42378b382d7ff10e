#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "core/log_directory.h"
#include "core/log_sink.h"

class QDir;
class QThreadPool;

namespace vyk {

/// Writes the application log's batches to one file a day,
/// "pos-yyyy-MM-dd.log" in the log folder. A file that would pass 5 MiB is
/// first cut to its second half; only the seven newest day files are kept.
/// Writes run one at a time, in the order of the appends, on a worker thread
/// of their own, so the user interface never waits for the disk.
class LogFileSink : public LogSink {
public:
    using FolderFunction = std::function<QString()>;

    static constexpr int kFilesKept = 7;
    static constexpr qint64 kSizeLimit = 5 * 1024 * 1024;

    explicit LogFileSink(FolderFunction folder = &defaultLogDirectory, LogClock clock = {});
    /// Waits for the writes still running.
    ~LogFileSink() override;

    QFuture<void> append(const QString& batch) override;

    /// "pos-" + local yyyy-MM-dd + ".log".
    static QString fileNameFor(const DateTime& time);

    /// One write on the calling thread: what append runs on its worker.
    /// Failures end the write silently and lose the batch.
    void write(const QString& batch);

private:
    void prune(const QDir& folder, const QString& todayFile);
    void trimIfNeeded(const QString& path, qsizetype batchLength, const DateTime& now);

    FolderFunction _folder;
    LogClock _clock;
    QString _lastDayKey;
    std::mutex _writeMutex;
    std::unique_ptr<QThreadPool> _worker;
};

}  // namespace vyk
