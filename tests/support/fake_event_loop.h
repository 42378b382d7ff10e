#pragma once

// Runs a coroutine task to its end inside a nested event loop, for tests.
// Bounded: gives up after a time limit instead of hanging the test.
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace vyk::test {

template <typename T>
struct Awaited {
    bool finished = false;     ///< false: the time limit passed first
    std::optional<T> value;    ///< set when the task returned
    std::exception_ptr error;  ///< set when the task threw

    /// The thrown exception as E, or nothing.
    template <typename E>
    std::optional<E> errorAs() const {
        if (!error) return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace detail {
template <typename T>
struct AwaitState {
    QEventLoop loop;
    Awaited<T> result;
};

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state) {
    try {
        state->result.value.emplace(co_await task);
    } catch (...) {
        state->result.error = std::current_exception();
    }
    state->result.finished = true;
    state->loop.quit();
}
}  // namespace detail

template <typename T>
Awaited<T> awaitTask(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto state = std::make_shared<detail::AwaitState<T>>();
    auto driver = detail::drive<T>(std::move(task), state);
    if (!state->result.finished) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        guard.start(limit);
        state->loop.exec();
    }
    return state->result;
}

namespace detail {
inline QCoro::Task<bool> voidTaskAsTrue(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}
}  // namespace detail

/// The same for a task without a value: `value` is true once it ended.
inline Awaited<bool> awaitTask(QCoro::Task<void>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return awaitTask(detail::voidTaskAsTrue(std::move(task)), limit);
}

}  // namespace vyk::test
