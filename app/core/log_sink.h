#pragma once

#include <QFuture>
#include <QString>
#include <functional>

#include "domain/date_time.h"

namespace vyk {

/// Source of the current local time for the log and its files.
using LogClock = std::function<DateTime()>;

/// Where the application log's batches go.
class LogSink {
public:
    virtual ~LogSink() = default;

    /// Writes one batch (formatted records, each followed by "\n") after every
    /// earlier append has finished. Never fails: a batch that cannot be
    /// written is lost. The future completes when the batch is done with.
    virtual QFuture<void> append(const QString& batch) = 0;
};

/// An already completed operation.
QFuture<void> completedFuture();

}  // namespace vyk
