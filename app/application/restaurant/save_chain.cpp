/*
 * Runs queued steps strictly one after another. push() starts drain() when none is running;
 * otherwise the running loop picks the step up. Whoever waits on a completion resumes once its
 * step has ended, even by an exception.
 */
#include "application/restaurant/save_chain.h"

#include <utility>

namespace vyk {

void SaveChain::Completion::finish() {
    _done = true;
    // Emptied before resuming, since a resumed coroutine may run code that touches this completion
    // again.
    auto waiting = std::exchange(_waiting, {});
    for (auto handle : waiting) handle.resume();
}

std::shared_ptr<SaveChain::Completion> SaveChain::push(Step step) {
    auto completion = std::make_shared<Completion>();
    _queue.push_back({std::move(step), completion});
    _tail = completion;
    ++_pushed;
    if (!_draining) {
        _draining = true;
        drain(shared_from_this());  // not awaited: the chain runs on its own
    }
    return completion;
}

QCoro::Task<void> SaveChain::idle() {
    co_await wait(_tail);
}

QCoro::Task<void> SaveChain::wait(std::shared_ptr<Completion> completion) {
    if (!completion || completion->done()) co_return;
    Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

QCoro::Task<> SaveChain::drain(std::shared_ptr<SaveChain> self) {
    while (!self->_queue.empty()) {
        Queued next = std::move(self->_queue.front());
        self->_queue.pop_front();
        try {
            co_await next.step();
        } catch (...) {
            // A step reports its own failures; the chain always goes on.
        }
        // Cleared only by the last queued step; a step pushed meanwhile stays the one idle() waits
        // for.
        if (self->_tail == next.completion) self->_tail.reset();
        next.completion->finish();
    }
    self->_draining = false;
}

}  // namespace vyk
