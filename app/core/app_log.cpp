/*
 * Collects log records from all threads, folds repeats, and hands redacted batches of lines to a
 * sink. A record enters through add, either from the static methods or from the domain's seam;
 * collapse may swallow it into an open burst, otherwise it is queued. An error flushes the queue
 * at once, other levels wait for the flush timer, and a second timer closes bursts whose window
 * has ended. One mutex guards the shared state, and the timers are only touched on their own
 * thread.
 */
#include "core/app_log.h"

#include "domain/log_secrets.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "domain/log.h"
#include "domain/redaction.h"

namespace vyk {

// The promise is finished before it goes out of scope; destroying an unfinished one would cancel
// the future instead.
QFuture<void> completedFuture() {
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    promise.finish();
    return future;
}

namespace {

constexpr qsizetype kBurstErrorKeyLength = 200;

// The first record is queued normally, and count covers only the repeats after it. Five equal
// warnings give the original line and one ending in "(repeated 4 times)".
struct Burst {
    QString key;
    LogRecord first;
    int count = 0;
};

LogClock localClock() {
    return [] { return DateTime::now(); };
}

/// Process-wide state of the log. Never destroyed, so that records logged
/// while the process ends still find it.
struct State {
    // Recursive, so that code called under the lock, such as the sink's append, can log on the
    // same thread without deadlocking.
    std::recursive_mutex mutex;
    std::shared_ptr<LogSink> sink;
    std::deque<LogRecord> queue;
    std::vector<Burst> bursts;
    LogContext context;
    LogClock clock = localClock();
    std::chrono::milliseconds flushEvery{1000};
    // The two flags record under the mutex whether a timer has been requested, since the timers
    // themselves may belong to another thread and cannot be asked from here.
    bool flushTimerPending = false;
    bool burstTimerPending = false;
    QFuture<void> pending;
    QTimer* flushTimer = nullptr;
    QTimer* burstTimer = nullptr;
};

State& state() {
    static State* instance = new State;
    return *instance;
}

bool isLowPriority(LogLevel level) {
    return level == LogLevel::Debug || level == LogLevel::Info;
}

/// Runs `action` on the timer's thread: timers may only be touched there.
void onTimerThread(QTimer* timer, std::function<void()> action) {
    if (QThread::currentThread() == timer->thread()) {
        action();
    } else {
        // Runs only once the timer's thread processes events. Calls queued from one thread keep
        // their order, so a stop followed by a start leaves the timer running.
        QMetaObject::invokeMethod(timer, std::move(action), Qt::QueuedConnection);
    }
}

void startTimer(QTimer* timer, std::chrono::milliseconds delay) {
    if (!timer) return;
    onTimerThread(timer, [timer, delay] { timer->start(delay); });
}

void stopTimer(QTimer* timer) {
    if (!timer) return;
    onTimerThread(timer, [timer] { timer->stop(); });
}

// Everything below runs with the state's mutex held.

QFuture<void> flushLocked(State& s, bool closeAll);

// Keeps the queue within its limit. At 2000 records the first overflow drops two, puts the notice
// in front and appends the new record, which makes 2000 again; while the notice is still in front,
// one is dropped per new record. The notice is recognised by the start of its message, so
// kOverflowMessage must keep that prefix.
void enqueue(State& s, LogRecord record) {
    if (static_cast<qsizetype>(s.queue.size()) >= AppLog::kQueueLimit) {
        // Make room: drop the oldest low-priority record (or the oldest of
        // all), and once per run of overflows put a notice in front.
        const bool noticeInFront = s.queue.front().message.startsWith(QStringLiteral("log queue overflow"));
        auto dropOldest = [&s] {
            auto it =
                std::find_if(s.queue.begin(), s.queue.end(), [](const LogRecord& r) { return isLowPriority(r.level); });
            if (it == s.queue.end()) it = s.queue.begin();
            if (it != s.queue.end()) s.queue.erase(it);
        };
        dropOldest();
        if (!noticeInFront) {
            dropOldest();
            s.queue.push_front(LogRecord{
                s.clock(), LogLevel::Warn, QStringLiteral("log"), AppLog::kOverflowMessage, {}, {}, LogContext{}});
        }
    }
    s.queue.push_back(std::move(record));
}

// The burst is moved out and erased before its summary is queued, and one without repeats vanishes
// silently. The summary goes straight to enqueue, so it cannot itself be folded, and carries the
// closing time with the first record's context.
void closeBurst(State& s, std::vector<Burst>::iterator it) {
    Burst burst = std::move(*it);
    s.bursts.erase(it);
    if (burst.count == 0) return;
    const LogRecord& first = burst.first;
    enqueue(s, LogRecord{s.clock(),
                         first.level,
                         first.tag,
                         first.message + QStringLiteral(" (repeated ") + QString::number(burst.count) +
                             QStringLiteral(" times)"),
                         {},
                         {},
                         first.context});
}

void closeExpiredBursts(State& s) {
    const DateTime now = s.clock();
    for (auto it = s.bursts.begin(); it != s.bursts.end();) {
        if (now.microsecondsSince(it->first.time) >= AppLog::kBurstWindowMicros) {
            const auto index = it - s.bursts.begin();
            closeBurst(s, it);
            // Erasing invalidates vector iterators, so the position is rebuilt from its index,
            // which now holds the element after the closed one.
            it = s.bursts.begin() + index;
        } else {
            ++it;
        }
    }
}

// Arms the burst timer for the repeated burst that ends soonest; bursts without repeats have
// nothing to report. A burst opened 20 s ago leaves 40 s. Overdue bursts give a delay of 0, and a
// clock set back cannot stretch it past 60 s.
void scheduleBurstClose(State& s) {
    if (!s.sink || s.burstTimerPending) return;
    const DateTime now = s.clock();
    std::optional<std::int64_t> delay;
    for (const Burst& burst : s.bursts) {
        if (burst.count == 0) continue;
        const std::int64_t left = AppLog::kBurstWindowMicros - now.microsecondsSince(burst.first.time);
        delay = std::min(delay.value_or(AppLog::kBurstWindowMicros), left);
    }
    if (!delay) return;
    const std::int64_t micros = std::clamp<std::int64_t>(*delay, 0, AppLog::kBurstWindowMicros);
    s.burstTimerPending = true;
    // Rounds up to whole milliseconds, so 1500 µs becomes 2 ms and the timer is not set to end
    // before the window does.
    startTimer(s.burstTimer, std::chrono::milliseconds((micros + 999) / 1000));
}

/// True when the record was folded into an open burst of like records.
bool collapse(State& s, const LogRecord& record) {
    if (record.level != LogLevel::Warn && record.level != LogLevel::Error) return false;
    // Keeps the fields of the key apart, so tag "ab" with message "c" differs from tag "a" with
    // message "bc".
    const QChar separator(u'\0');
    QString key = QString::number(static_cast<int>(record.level)) + separator + record.tag + separator + record.message;
    if (!record.error.isEmpty())
        key += separator + leftWhole(redactSecrets(record.error, log::secrets()), kBurstErrorKeyLength);

    auto open = std::find_if(s.bursts.begin(), s.bursts.end(), [&key](const Burst& b) { return b.key == key; });
    if (open != s.bursts.end()) {
        // The window runs from the first record, not the latest, so a steady stream still yields a
        // summary about once a minute. At exactly 60 s the burst is closed and this record opens a
        // new one.
        if (record.time.microsecondsSince(open->first.time) < AppLog::kBurstWindowMicros) {
            ++open->count;
            scheduleBurstClose(s);
            return true;
        }
        closeBurst(s, open);
    }
    // Bursts are appended as they open, so the front one is the oldest and makes way when 64 are
    // open.
    if (static_cast<qsizetype>(s.bursts.size()) >= AppLog::kBurstLimit) closeBurst(s, s.bursts.begin());
    s.bursts.push_back(Burst{key, record, 0});
    return false;
}

void startFlushTimer(State& s) {
    if (!s.sink || s.flushTimerPending) return;
    s.flushTimerPending = true;
    startTimer(s.flushTimer, s.flushEvery);
}

// Passes the queue to the sink as one batch. closeAll ends every burst early, as AppLog::flush
// wants; the timers and errors pass false, so windows still running go on counting. Without a sink
// the queue stays as it is.
QFuture<void> flushLocked(State& s, bool closeAll) {
    if (s.flushTimerPending) {
        s.flushTimerPending = false;
        stopTimer(s.flushTimer);
    }
    if (s.sink) {
        // A failure while closing bursts must not keep the queued records from being written.
        try {
            if (closeAll) {
                while (!s.bursts.empty()) closeBurst(s, s.bursts.begin());
            } else {
                closeExpiredBursts(s);
            }
            scheduleBurstClose(s);
        } catch (...) {
        }
    }
    if (s.sink && !s.queue.empty()) {
        std::deque<LogRecord> records;
        // The queue is emptied before append runs, so a record logged from inside the sink lands
        // in the fresh queue and not in the batch being built.
        records.swap(s.queue);
        const QStringList secrets = log::secrets();
        QString batch;
        for (const LogRecord& record : records) {
            try {
                QString line = formatLogRecord(record, secrets);
                batch += line;
                batch += u'\n';
            } catch (...) {
                // A record that cannot be formatted is left out of its batch.
            }
        }
        try {
            s.pending = s.sink->append(batch);
        } catch (...) {
            s.pending = completedFuture();
        }
        return s.pending;
    }
    // With nothing to write, the caller gets the future of the last batch and can still wait for
    // it.
    return s.pending.isValid() ? s.pending : completedFuture();
}

void add(LogLevel level, const QString& tag, const QString& message, const QString& error, const QString& stack) {
    try {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // The time is taken under the lock, so records from several threads are stamped in the
        // order they are queued.
        LogRecord record{s.clock(), level, tag, message, error, stack, s.context};
        // A folded record ends here, so a repeated error does not trigger a flush of its own.
        if (collapse(s, record)) return;
        enqueue(s, std::move(record));
        if (level == LogLevel::Error) {
            flushLocked(s, false);
        } else {
            startFlushTimer(s);
        }
    } catch (...) {
        // Logging never fails its caller.
    }
}

void seamSink(const log::Record& record) {
    // Indexed by the numeric value of the seam's level, so the order must match that enumeration.
    static constexpr LogLevel levels[] = {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error};
    add(levels[static_cast<int>(record.level)], record.tag, record.message, record.error, record.stack);
}

void onFlushTimer() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.flushTimerPending = false;
    flushLocked(s, false);
}

void onBurstTimer() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Cleared before the flush, because scheduleBurstClose does nothing while the flag is set and
    // the remaining bursts would get no timer.
    s.burstTimerPending = false;
    flushLocked(s, false);
}

/// Writes what is left when the application object goes away.
void finalFlush() {
    try {
        // flush has released the mutex by the time the wait starts, so a sink working on another
        // thread can still log meanwhile.
        AppLog::flush().waitForFinished();
    } catch (...) {
    }
}

// Returns everything to its starting values but keeps the timer objects for the next install. The
// secrets go as well, so they must be registered again afterwards.
void resetLocked(State& s) {
    s.flushTimerPending = false;
    s.burstTimerPending = false;
    stopTimer(s.flushTimer);
    stopTimer(s.burstTimer);
    s.sink.reset();
    s.pending = QFuture<void>();
    s.queue.clear();
    s.bursts.clear();
    log::clearSecrets();
    s.context = LogContext{};
    s.clock = localClock();
    s.flushEvery = std::chrono::seconds(1);
}

}  // namespace

void AppLog::install(std::shared_ptr<LogSink> sink, LogClock clock, std::chrono::milliseconds flushEvery) {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Records queued before install are discarded here, so anything that should reach the new
        // sink has to be logged after it.
        resetLocked(s);
        if (!s.flushTimer) {
            // Created once, on the thread of the first install, which needs a running event loop
            // for the timeouts to arrive.
            s.flushTimer = new QTimer;
            s.flushTimer->setSingleShot(true);
            s.flushTimer->setTimerType(Qt::PreciseTimer);
            QObject::connect(s.flushTimer, &QTimer::timeout, s.flushTimer, &onFlushTimer);
            s.burstTimer = new QTimer;
            s.burstTimer->setSingleShot(true);
            s.burstTimer->setTimerType(Qt::PreciseTimer);
            QObject::connect(s.burstTimer, &QTimer::timeout, s.burstTimer, &onBurstTimer);
        }
        s.sink = std::move(sink);
        if (clock) s.clock = std::move(clock);
        s.flushEvery = flushEvery;
    }
    log::setRecordSink(&seamSink);
    static std::once_flag postRoutine;
    // Without an application object the once flag stays unused, so a later install can still
    // register the final flush.
    if (QCoreApplication::instance()) std::call_once(postRoutine, [] { qAddPostRoutine(&finalFlush); });
}

void AppLog::reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    resetLocked(s);
}

void AppLog::debug(const QString& tag, const QString& message) {
    add(LogLevel::Debug, tag, message, {}, {});
}

void AppLog::info(const QString& tag, const QString& message) {
    add(LogLevel::Info, tag, message, {}, {});
}

void AppLog::warn(const QString& tag, const QString& message, const QString& error, const QString& stack) {
    add(LogLevel::Warn, tag, message, error, stack);
}

void AppLog::error(const QString& tag, const QString& message, const QString& error, const QString& stack) {
    add(LogLevel::Error, tag, message, error, stack);
}

void AppLog::banner(const QString& text) {
    try {
        State& s = state();
        std::lock_guard lock(s.mutex);
        // Goes directly to the front, bypassing both burst folding and the queue limit.
        s.queue.push_front(LogRecord{s.clock(), LogLevel::Info, QStringLiteral("boot"), text, {}, {}, LogContext{}});
        startFlushTimer(s);
    } catch (...) {
    }
}

QFuture<void> AppLog::flush() {
    try {
        State& s = state();
        std::lock_guard lock(s.mutex);
        return flushLocked(s, true);
    } catch (...) {
        return completedFuture();
    }
}

void AppLog::addSecret(const QString& secret) {
    log::addSecret(secret);
}

QStringList AppLog::secrets() {
    return log::secrets();
}

void AppLog::setContext(const std::optional<QString>& accountNumber, const std::optional<QString>& locationId,
                        const std::optional<QString>& userName) {
    auto present = [](const std::optional<QString>& value) -> std::optional<QString> {
        if (!value || value->isEmpty()) return std::nullopt;
        return value;
    };
    State& s = state();
    std::lock_guard lock(s.mutex);
    LogContext next;
    next.accountNumber = present(accountNumber);
    next.locationId = locationId ? present(locationId) : s.context.locationId;
    next.userName = present(userName);
    // Records already queued keep the context they were made with.
    s.context = next;
}

LogContext AppLog::context() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.context;
}

bool AppLog::isInstalled() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.sink != nullptr;
}

QList<LogRecord> AppLog::queuedRecords() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // A copy of the queue; repeats counted in open bursts are not in it until their summary is
    // queued.
    return QList<LogRecord>(s.queue.begin(), s.queue.end());
}

}  // namespace vyk
