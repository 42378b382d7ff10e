#include "hardware/printer/async_bounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <coroutine>
#include <atomic>
#include <exception>
#include <memory>

namespace vyk {

namespace {

/// Threads of runOnWorkerThread whose work has not ended yet.
std::atomic<int> runningWorkerThreads{0};

/// Where one outcome waits for the coroutine that asked for it.
struct Outcome {
    bool settled = false;
    bool finished = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;

    /// The first call wins; the waiter resumes from the event loop.
    void settle(bool done, std::exception_ptr failure = nullptr) {
        if (settled) return;
        settled = true;
        finished = done;
        error = std::move(failure);
        if (std::coroutine_handle<> handle = std::exchange(waiter, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

/// A plain pointer: the caller's shared pointer keeps the outcome alive, and
/// g++ 12 may destroy a temporary awaiter twice.
struct OutcomeAwaiter {
    Outcome* outcome;
    bool await_ready() const noexcept { return outcome->settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
    void await_resume() const noexcept {}
};

QCoro::Task<> watch(QCoro::Task<> task, std::shared_ptr<Outcome> outcome) {
    try {
        co_await task;
        outcome->settle(true);
    } catch (...) {
        outcome->settle(true, std::current_exception());
    }
}

}  // namespace

QCoro::Task<bool> finishesWithin(QCoro::Task<> task, std::chrono::milliseconds timeout) {
    auto outcome = std::make_shared<Outcome>();
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [outcome] { outcome->settle(false); });
    timer->start(timeout);
    watch(std::move(task), outcome);  // runs on after a time-out
    co_await OutcomeAwaiter{outcome.get()};
    timer->stop();
    if (outcome->error) std::rethrow_exception(outcome->error);
    co_return outcome->finished;
}

QCoro::Task<> runOnWorkerThread(std::function<void()> work) {
    auto outcome = std::make_shared<Outcome>();
    auto failure = std::make_shared<std::exception_ptr>();
    runningWorkerThreads.fetch_add(1);
    QThread* thread = QThread::create([work = std::move(work), failure] {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
        runningWorkerThreads.fetch_sub(1);
    });
    QObject::connect(thread, &QThread::finished, QCoreApplication::instance(), [thread, outcome, failure] {
        outcome->settle(true, *failure);
        thread->deleteLater();
    });
    thread->start();
    co_await OutcomeAwaiter{outcome.get()};
    if (outcome->error) std::rethrow_exception(outcome->error);
}

bool waitForWorkerThreads(std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    while (runningWorkerThreads.load() > 0) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(5);
    }
    return true;
}

}  // namespace vyk
