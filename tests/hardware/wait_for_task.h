#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "support/event_waits.h"

namespace vyk::testing {

/// Runs the event loop until `task` ends (at most five seconds) and gives its
/// result or throws its exception. QCoro::waitFor never returns when the task
/// throws, so tests of failures use this instead.
template <typename T>
T waitForTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await task;
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        auto running = run();
        QDeadlineTimer deadline(5000);
        while (!done && !deadline.hasExpired()) vyk::test::processEventsWaiting(20);
        if (!done) throw std::runtime_error("task did not finish");
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto run = [&]() -> QCoro::Task<> {
            try {
                result = co_await task;
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
        };
        auto running = run();
        QDeadlineTimer deadline(5000);
        while (!done && !deadline.hasExpired()) vyk::test::processEventsWaiting(20);
        if (!done) throw std::runtime_error("task did not finish");
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}

}  // namespace vyk::testing
