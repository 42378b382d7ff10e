#include "domain/log.h"

#include <atomic>
#include <cstdio>

namespace vyk::log {

namespace {

void stderrSink(Level level, const QString& tag, const QString& message, const QString& error) {
    static constexpr char letters[] = {'D', 'I', 'W', 'E'};
    const QByteArray line = (QString(QChar::fromLatin1(letters[static_cast<int>(level)])) + u' ' + tag + u' ' +
                             message + (error.isEmpty() ? QString() : QStringLiteral(" | ") + error))
                                .toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
}

std::atomic<Sink> currentSink{&stderrSink};

}  // namespace

void setSink(Sink sink) {
    currentSink.store(sink ? sink : &stderrSink);
}

void write(Level level, const QString& tag, const QString& message, const QString& error) {
    try {
        currentSink.load()(level, tag, message, error);
    } catch (...) {
        // Logging never fails its caller.
    }
}

}  // namespace vyk::log
