/*
 * Routes each log record to one process-wide sink: write() prefers the record sink and otherwise
 * calls the plain one, which starts out as the stderr writer. The two setters swap these atomic
 * pointers, and each resets the other one, so the latest call decides where records go.
 */
#include "domain/log.h"

#include <atomic>
#include <cstdio>

namespace vyk::log {

namespace {

void stderrSink(Level level, const QString& tag, const QString& message, const QString& error) {
    // Indexed by the numeric value of Level, so both must keep the same order: Level::Warn is 2
    // and gives 'W'.
    static constexpr char letters[] = {'D', 'I', 'W', 'E'};
    const QByteArray line = (QString(QChar::fromLatin1(letters[static_cast<int>(level)])) + u' ' + tag + u' ' +
                             message + (error.isEmpty() ? QString() : QStringLiteral(" | ") + error))
                                .toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}

// At most one of the two is set; the plain sink is the fallback.
std::atomic<Sink> currentSink{&stderrSink};
std::atomic<RecordSink> currentRecordSink{nullptr};

}  // namespace

void setSink(Sink sink) {
    currentSink.store(sink ? sink : &stderrSink);
    currentRecordSink.store(nullptr);
}

void setRecordSink(RecordSink sink) {
    currentRecordSink.store(sink);
    currentSink.store(&stderrSink);
}

void write(Level level, const QString& tag, const QString& message, const QString& error, const QString& stack) {
    try {
        // Loaded once into a local, so the pointer tested is the pointer called even if a setter
        // runs in between.
        if (RecordSink recordSink = currentRecordSink.load()) {
            recordSink(Record{level, tag, message, error, stack});
        } else {
            currentSink.load()(level, tag, message, error);
        }
    } catch (...) {
        // Logging never fails its caller.
    }
}

}  // namespace vyk::log
