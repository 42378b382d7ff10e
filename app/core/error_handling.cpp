/*
 * Catches errors that would escape asynchronous tasks and event callbacks, and copies the
 * toolkit's warnings and errors into the application log. The start functions wrap the work in a
 * coroutine that catches and logs, then drop its task; runGuardedNow does the same for a plain
 * call. The message handler logs first and then hands the message on, so earlier handling still
 * takes place.
 */
#include "core/error_handling.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include "core/app_log.h"
#include "domain/log.h"

namespace vyk {
namespace {

QtMessageHandler previousHandler = nullptr;
bool handlersInstalled = false;
// One flag per thread: a thread busy logging does not keep another thread's messages out of the
// log.
thread_local bool insideHandler = false;

void logUncaught(std::exception_ptr error) {
    AppLog::error(log::tag::zone, QStringLiteral("uncaught zone error"), exceptionText(error));
}

QCoro::Task<void> guard(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (...) {
        logUncaught(std::current_exception());
    }
}

// The callable is taken by value, so it and its captures live in the coroutine frame until the
// work ends. Calling it inside the try also catches what it throws before returning a task.
QCoro::Task<void> guardBody(std::function<QCoro::Task<void>()> body) {
    try {
        co_await body();
    } catch (...) {
        logUncaught(std::current_exception());
    }
}

void toolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A message raised while logging one must not loop back into the log.
    if (!insideHandler && type != QtDebugMsg && type != QtInfoMsg) {
        insideHandler = true;
        const QString where = context.category && qstrcmp(context.category, "default") != 0
                                  ? QString::fromUtf8(context.category)
                                  : QStringLiteral("qt");
        if (type == QtWarningMsg) {
            AppLog::warn(kQtLogTag, where, message);
        } else {
            AppLog::error(kQtLogTag, where, message);
        }
        insideHandler = false;
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    } else {
        qt_message_output(type, context, message);
    }
}

}  // namespace

void startGuarded(QCoro::Task<void> task) {
    // Dropping the returned task does not stop the work: a QCoro coroutine starts at once and runs
    // on without its Task object.
    guard(std::move(task));
}

void runGuarded(std::function<QCoro::Task<void>()> body) {
    guardBody(std::move(body));
}

void runGuardedNow(const std::function<void()>& callback) {
    try {
        callback();
    } catch (...) {
        logUncaught(std::current_exception());
    }
}

void installGlobalErrorHandlers() {
    // A second installation would get toolkitMessage back as the previous handler, which would
    // then call itself without end.
    if (handlersInstalled) return;
    handlersInstalled = true;
    previousHandler = qInstallMessageHandler(&toolkitMessage);
}

QCoro::Task<bool> CrashReporter::init() {
    co_return false;
}

}  // namespace vyk
