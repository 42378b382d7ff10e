#pragma once

#include <memory>
#include <utility>

namespace vyk {

namespace kept_closure_detail {

/// Runs the closure's coroutine and waits for it: `held`, a parameter, lives
/// in this coroutine's frame, so the closure stays until the call ends.
template <typename F, typename... Args>
auto runHeld(std::shared_ptr<F> held, Args&&... args) -> decltype((*held)(std::forward<Args>(args)...)) {
    auto task = (*held)(std::forward<Args>(args)...);
    co_return co_await std::move(task);
}

}  // namespace kept_closure_detail

/// A coroutine lambda's captures live in its closure object, not in the
/// coroutine's frame: when whatever holds the closure (a std::function
/// member, a dialog's button, a hook) lets it go while the coroutine waits,
/// every capture read after the wait reads freed memory. Wrapped here, each
/// call's coroutine shares the closure until it ends; copies of the wrapper
/// share one closure.
///
///     services.load = keepClosureAlive([owner, alive]() -> QCoro::Task<Record> { ... });
template <typename F>
auto keepClosureAlive(F function) {
    return [held = std::make_shared<F>(std::move(function))](
               auto&&... args) -> decltype(kept_closure_detail::runHeld(std::declval<std::shared_ptr<F>>(),
                                                                        std::forward<decltype(args)>(args)...)) {
        return kept_closure_detail::runHeld(held, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace vyk
