#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

class QTimer;

namespace vyk {
namespace detail {

/// The meeting point of a waiter, its time limit and the work it waits for:
/// whichever comes first resumes the waiter; the other finds it settled.
class WaitRace {
public:
    WaitRace();
    WaitRace(const WaitRace&) = delete;
    WaitRace& operator=(const WaitRace&) = delete;
    ~WaitRace();

    /// Starts the time limit (once the waiter is about to suspend).
    void startLimit(std::chrono::milliseconds limit);
    /// Resumes the waiter, if it still waits; later calls do nothing.
    void settle();
    bool settled() const { return _settled; }

    struct Awaiter {
        WaitRace& race;
        bool await_ready() const noexcept { return race._settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { race._waiter = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }

private:
    std::coroutine_handle<> _waiter;
    QTimer* _timer = nullptr;
    bool _settled = false;
};

template <typename T>
struct WaitOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

/// Logs a failure of work that ended after its waiter had stopped waiting.
void reportLateFailure(std::exception_ptr error);

template <typename T>
QCoro::Task<> finishInto(QCoro::Task<T> work, std::shared_ptr<WaitRace> race, std::shared_ptr<WaitOutcome<T>> outcome) {
    try {
        outcome->value.emplace(co_await work);
    } catch (...) {
        outcome->error = std::current_exception();
        if (race->settled()) reportLateFailure(outcome->error);
    }
    outcome->done = true;
    race->settle();
}

}  // namespace detail

/// Waits for `work` at most `limit`: its value when it ends in time (its error
/// rethrown), none at the limit. The work is never cancelled: it runs on to its
/// end, and a late failure is only logged.
template <typename T>
QCoro::Task<std::optional<T>> waitAtMost(std::chrono::milliseconds limit, QCoro::Task<T> work) {
    auto race = std::make_shared<detail::WaitRace>();
    auto outcome = std::make_shared<detail::WaitOutcome<T>>();
    detail::finishInto<T>(std::move(work), race, outcome);
    if (!outcome->done) {
        race->startLimit(limit);
        co_await *race;
    }
    if (!outcome->done) co_return std::nullopt;
    if (outcome->error) std::rethrow_exception(outcome->error);
    co_return std::move(outcome->value);
}

/// The same for work without a value: true when it ended in time.
QCoro::Task<bool> waitAtMost(std::chrono::milliseconds limit, QCoro::Task<void> work);

}  // namespace vyk
