#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <type_traits>

namespace vyk {

/// Runs asynchronous operations one at a time, in call order: each starts
/// only after the one before has ended, whether it succeeded or failed. A
/// failure passes to the caller of that operation; the chain goes on.
class SerialChain {
public:
    SerialChain() : _turn(std::make_shared<Turn>()) {}

    template <typename T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> operation) {
        auto turn = _turn;
        co_await Wait{*turn};
        Release release{turn};
        if constexpr (std::is_void_v<T>) {
            co_await operation();
        } else {
            T result = co_await operation();
            co_return result;
        }
    }

    /// Whether an operation runs now.
    bool busy() const { return _turn->busy; }

private:
    struct Turn {
        bool busy = false;
        std::deque<std::coroutine_handle<>> waiting;
    };
    struct Wait {
        Turn& turn;
        bool await_ready() {
            if (turn.busy) return false;
            turn.busy = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { turn.waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    /// Hands the turn to the next waiter from the event loop, never from
    /// inside the ending operation's frame.
    struct Release {
        std::shared_ptr<Turn> turn;
        ~Release() {
            if (turn->waiting.empty()) {
                turn->busy = false;
                return;
            }
            const auto next = turn->waiting.front();
            turn->waiting.pop_front();
            QTimer::singleShot(0, [next] { next.resume(); });
        }
    };

    std::shared_ptr<Turn> _turn;
};

}  // namespace vyk
