#pragma once

#include "domain/log_secrets.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "core/log_record.h"
#include "core/log_sink.h"

namespace vyk {

/// The application's one logger: static operations called with a short tag
/// ("boot", "sync", "http", …) and a message. Records wait in a bounded queue
/// and are written in batches at most one second after the first new record
/// (at once for an error); repeated warnings and errors within 60 s collapse
/// into one summary line; every line is redacted when it is written. It is
/// also the sink of the domain's logging seam (vyk::log), so records of every
/// layer reach it. Logging never throws.
class AppLog {
public:
    static constexpr qsizetype kQueueLimit = 2000;
    static constexpr qsizetype kBurstLimit = 64;
    static constexpr qsizetype kSecretLimit = log::kSecretLimit;
    static constexpr qsizetype kSecretMinLength = log::kSecretMinLength;
    static constexpr std::int64_t kBurstWindowMicros = 60'000'000;
    static inline const QString kOverflowMessage = QStringLiteral("log queue overflow, dropped oldest entries");

    /// Resets the log, then writes to `sink` from now on, taking the time from
    /// `clock` (the local time when not given). Also routes the domain's
    /// logging seam here.
    static void install(std::shared_ptr<LogSink> sink, LogClock clock = {},
                        std::chrono::milliseconds flushEvery = std::chrono::seconds(1));
    /// Cancels the timers, drops the sink, the pending write, the queue, the
    /// bursts and the secrets, and sets the empty context and the local clock.
    static void reset();

    static void debug(const QString& tag, const QString& message);
    static void info(const QString& tag, const QString& message);
    /// `error` is the failure's text (see describeError); `stack` one frame a line.
    static void warn(const QString& tag, const QString& message, const QString& error = {}, const QString& stack = {});
    /// As warn, and written at once unless folded into a burst.
    static void error(const QString& tag, const QString& message, const QString& error = {}, const QString& stack = {});
    /// Puts an info record with tag "boot" at the front of the queue.
    static void banner(const QString& text);

    /// Closes every burst and writes the queue; completes when the batch has
    /// been written (at once when there is nothing to write or pending).
    static QFuture<void> flush();

    /// Registers a password or token (8 characters or more; shorter ones are
    /// ignored) so that no line written from now on shows it, including
    /// records already queued. At most 32 are kept, the oldest dropped first.
    static void addSecret(const QString& secret);
    /// The registered secrets, oldest first (for other redacting writers).
    static QStringList secrets();

    /// Sets the context stamped on records made from now on. An empty account
    /// number or user name counts as absent; an absent location id keeps the
    /// current one, an empty one makes it absent.
    static void setContext(const std::optional<QString>& accountNumber, const std::optional<QString>& locationId,
                           const std::optional<QString>& userName);
    static LogContext context();

    static bool isInstalled();
    /// The records not yet written, oldest first.
    static QList<LogRecord> queuedRecords();
};

}  // namespace vyk
