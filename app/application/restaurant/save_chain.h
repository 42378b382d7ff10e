#pragma once

#include <coroutine>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

namespace vyk {

/// The saves of one screen, run strictly one after the other in the order
/// they were queued: a FIFO drained by a single coroutine. A step never
/// fails the chain (steps catch their own errors). Outlives its owner: a
/// queued step still runs to its end when the screen goes.
class SaveChain : public std::enable_shared_from_this<SaveChain> {
public:
    using Step = std::function<QCoro::Task<void>()>;

    /// One queued step's end, awaitable by any number of coroutines.
    class Completion {
    public:
        bool done() const { return _done; }
        void finish();

        struct Awaiter {
            std::shared_ptr<Completion> completion;
            bool await_ready() const noexcept { return completion->_done; }
            void await_suspend(std::coroutine_handle<> handle) { completion->_waiting.push_back(handle); }
            void await_resume() const noexcept {}
        };

    private:
        bool _done = false;
        std::vector<std::coroutine_handle<>> _waiting;
    };

    /// Queues `step` behind every step queued before; gives its end.
    std::shared_ptr<Completion> push(Step step);
    /// The end of the last queued step, or null when nothing is queued.
    const std::shared_ptr<Completion>& tail() const { return _tail; }
    /// How many steps were ever queued: tells whether one was queued meanwhile.
    std::uint64_t pushed() const { return _pushed; }
    /// Completes once the steps queued so far have ended.
    QCoro::Task<void> idle();
    /// Completes when `completion` (may be null) has ended.
    static QCoro::Task<void> wait(std::shared_ptr<Completion> completion);

private:
    struct Queued {
        Step step;
        std::shared_ptr<Completion> completion;
    };
    static QCoro::Task<> drain(std::shared_ptr<SaveChain> self);

    std::deque<Queued> _queue;
    std::shared_ptr<Completion> _tail;
    std::uint64_t _pushed = 0;
    bool _draining = false;
};

}  // namespace vyk
