#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <memory>

#include "core/app_log.h"
#include "support/event_waits.h"

namespace vyk::testing {

/// Keeps every batch in memory.
class CapturingLogSink : public LogSink {
public:
    QFuture<void> append(const QString& batch) override {
        batches << batch;
        return completedFuture();
    }

    /// Every written line, in order.
    QStringList lines() const {
        QStringList all;
        for (const QString& batch : batches) {
            QStringList batchLines = batch.split(u'\n');
            if (!batchLines.isEmpty() && batchLines.last().isEmpty()) batchLines.removeLast();
            all << batchLines;
        }
        return all;
    }

    QStringList batches;
};

/// Runs the event loop until `done` holds or five seconds have passed.
template <typename Predicate>
bool processEventsUntil(Predicate done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) vyk::test::processEventsWaiting(20);
    return done();
}

}  // namespace vyk::testing
