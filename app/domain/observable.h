#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace vyk {

/// Keeps a listener registered while it lives; destroying or cancelling it
/// unregisters. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : _cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : _cancel(std::exchange(other._cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            _cancel = std::exchange(other._cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto cancel = std::exchange(_cancel, nullptr)) cancel();
    }
    bool active() const { return static_cast<bool>(_cancel); }

private:
    std::function<void()> _cancel;
};

/// A value that changes over time, as the "watch" operations of repositories
/// give it: a listener gets the current value at once on subscribing and again
/// after every change (for database watches: after every commit that touched a
/// table the query reads). All calls happen on the UI thread.
template <typename T>
class Observable {
public:
    using Listener = std::function<void(const T&)>;
    using SubscribeFunction = std::function<Subscription(Listener)>;

    Observable() = default;
    explicit Observable(SubscribeFunction subscribe) : _subscribe(std::move(subscribe)) {}

    /// An observable that only ever has one value.
    static Observable just(T value) {
        return Observable([value = std::move(value)](Listener listener) {
            listener(value);
            return Subscription();
        });
    }

    Subscription subscribe(Listener listener) const {
        if (!_subscribe) return Subscription();
        return _subscribe(std::move(listener));
    }

    /// The same stream with every value passed through `f`.
    template <typename F>
    auto map(F f) const -> Observable<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto source = _subscribe;
        return Observable<U>([source, f = std::move(f)](typename Observable<U>::Listener listener) {
            if (!source) return Subscription();
            return source([f, listener = std::move(listener)](const T& value) { listener(f(value)); });
        });
    }

private:
    SubscribeFunction _subscribe;
};

}  // namespace vyk
