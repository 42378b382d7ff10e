#pragma once

#include <coroutine>
#include <utility>

#include <QObject>

namespace vyk {

/// Lets a coroutine sleep until one of several things happens (a drain ends,
/// an event arrives, a timer fires): each of them calls poke(). The waiter is
/// resumed from the event loop, never from inside the poking call, so a signal
/// handler that pokes finishes before the waiter runs on. Lives in the
/// waiting coroutine's frame; a pending resumption dies with it.
class SyncWake : public QObject {
public:
    void poke() {
        if (!_waiter || _scheduled) return;
        _scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                _scheduled = false;
                if (auto waiter = std::exchange(_waiter, {})) waiter.resume();
            },
            Qt::QueuedConnection);
    }

    struct Awaiter {
        SyncWake& wake;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { wake._waiter = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }

private:
    std::coroutine_handle<> _waiter;
    bool _scheduled = false;
};

}  // namespace vyk
