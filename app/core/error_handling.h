#pragma once

#include "domain/exception_text.h"

#include <QString>
#include <exception>
#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

/// The tag of the UI toolkit's own messages and of screens that failed to build.
inline const QString kQtLogTag = QStringLiteral("qt");

/// Starts `task` without waiting for it; an error that escapes it is logged
/// ("zone", "uncaught zone error") instead of ending the process.
void startGuarded(QCoro::Task<void> task);
/// Runs the asynchronous `body` in the guarded zone; returns at once.
void runGuarded(std::function<QCoro::Task<void>()> body);
/// Runs `callback` (a timer or signal handler); an error is logged as above,
/// so no exception crosses the event loop.
void runGuardedNow(const std::function<void()>& callback);

/// Logs the toolkit's warnings and errors through the application log, then
/// passes them on to the handler installed before (or Qt's default one).
/// Called once; later calls do nothing.
void installGlobalErrorHandlers();

/// Crash reporting to an outside service stays off: completes with false and
/// sends nothing.
struct CrashReporter {
    static QCoro::Task<bool> init();
};

}  // namespace vyk
