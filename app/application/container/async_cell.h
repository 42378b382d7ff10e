#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "application/container/cell.h"

namespace vyk {

/// The state of an asynchronous value: loading, data or error. A reload keeps
/// the previous value (and marks loading) until the new one arrives.
template <typename T>
struct AsyncState {
    bool isLoading = true;
    std::optional<T> value;
    std::exception_ptr error;

    bool hasValue() const { return value.has_value(); }
    bool hasError() const { return static_cast<bool>(error); }
    /// The value, or null while none has arrived.
    const T* valueOrNull() const { return value ? &*value : nullptr; }
};

namespace detail {

/// Resumes one waiting coroutine when a listener fires or its cell goes.
struct ChangeWaiter {
    std::coroutine_handle<> handle;
    bool fired = false;
    bool gone = false;

    void wake(bool cellGone) {
        fired = true;
        gone = gone || cellGone;
        if (auto waiting = std::exchange(handle, nullptr)) waiting.resume();
    }

    struct Awaiter {
        ChangeWaiter& waiter;
        bool await_ready() const noexcept { return waiter.fired; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter.handle = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() { return Awaiter{*this}; }
};

}  // namespace detail

/// The element of an asynchronous cell. Each build starts the factory's task;
/// a result that arrives after a newer build (or after disposal) is dropped.
template <typename T>
class AsyncCellElement : public ElementBase {
public:
    using Build = std::function<QCoro::Task<T>(Ref)>;

    AsyncCellElement(ProviderContainer& container, const CellBase& cell, Build build)
        : ElementBase(container, cell), _build(std::move(build)) {}

    const AsyncState<T>& get() const { return _state; }
    bool hasValue() const { return true; }

protected:
    bool performBuild(const Ref& ref) override {
        _state.isLoading = true;
        _state.error = nullptr;
        try {
            drive(_build(ref), ref, this);
        } catch (...) {
            _state.isLoading = false;
            _state.error = std::current_exception();
        }
        return true;
    }
    void releaseValue() override { _state = {}; }

private:
    static QCoro::Task<> drive(QCoro::Task<T> task, Ref ref, AsyncCellElement* self) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
        if (!ref.isCurrent()) co_return;
        self->_state.isLoading = false;
        self->_state.error = error;
        if (value) self->_state.value = std::move(value);
        self->valueChanged();
    }

    Build _build;
    AsyncState<T> _state;
};

/// An asynchronous provider: a coroutine factory whose value arrives later.
/// `watch` and `read` give the `AsyncState`; `ProviderContainer::future`
/// waits for the value.
template <typename T>
class AsyncCell : public TypedCell<AsyncCellElement<T>> {
public:
    using Value = T;
    using Build = typename AsyncCellElement<T>::Build;

    AsyncCell(std::string name, Build build, CellLifetime lifetime = CellLifetime::keepAlive)
        : TypedCell<AsyncCellElement<T>>(std::move(name), lifetime == CellLifetime::autoDispose),
          _build(std::move(build)) {}

    std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
        return std::make_unique<AsyncCellElement<T>>(container, *this, _build);
    }

    Override overrideWith(Build build) const {
        return {this, [this, build = std::move(build)](ProviderContainer& container) {
                    return std::unique_ptr<ElementBase>(std::make_unique<AsyncCellElement<T>>(container, *this, build));
                }};
    }
    Override overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](Ref) -> QCoro::Task<T> { co_return value; });
    }

    QCoro::Task<T> awaitValue(ProviderContainer& container) const {
        // Bounded by the cell's own life: every pass waits for a change, and the
        // cell going (or the container) ends the wait with an error.
        while (true) {
            const AsyncState<T>& state = container.read(*this);
            if (!state.isLoading) {
                if (state.error) std::rethrow_exception(state.error);
                co_return *state.value;
            }
            auto waiter = std::make_shared<detail::ChangeWaiter>();
            auto& element = container.elementFor(*this);
            Subscription subscription = container.addListener(
                element, [waiter] { waiter->wake(false); }, [waiter] { waiter->wake(true); });
            co_await *waiter;
            if (waiter->gone) throw std::runtime_error("provider " + this->name() + " went before its value arrived");
        }
    }

private:
    Build _build;
};

}  // namespace vyk
