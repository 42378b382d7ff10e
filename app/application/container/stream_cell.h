/*
 * Turns a factory's observable into a container value: the cell hands its factory to an element,
 * which subscribes on each build and passes every emission on through `valueChanged`. The
 * subscription belongs to one build and is cancelled by that build's disposer. An error thrown
 * while building becomes part of the state instead of leaving `performBuild`.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "application/container/async_cell.h"
#include "domain/observable.h"

namespace vyk {

/// The element of a stream cell: subscribes to the factory's `Observable`
/// and holds its latest value as an `AsyncState` (loading until the first).
template <typename T>
class StreamElement : public ElementBase {
public:
    using Build = std::function<Observable<T>(const Ref&)>;

    StreamElement(ProviderContainer& container, const CellBase& cell, Build build)
        : ElementBase(container, cell), _build(std::move(build)) {}

    const AsyncState<T>& get() const { return _state; }
    bool hasValue() const { return true; }

protected:
    bool performBuild(const Ref& ref) override {
        // The old value stays in place, so readers still have it while the rebuilt stream loads.
        _state.isLoading = true;
        _state.error = nullptr;
        try {
            auto stream = _build(ref);
            auto subscription = std::make_shared<Subscription>();
            // Registered before subscribing, through a shared slot, so the disposer is already in
            // place if `subscribe` sends a value at once.
            ref.onDispose([subscription] { subscription->cancel(); });
            *subscription = stream.subscribe([this, ref](const T& value) {
                // `ref` shares the build scope, so this check works even after the element is
                // gone; it must come before the members are touched.
                if (!ref.isCurrent()) return;
                _state.isLoading = false;
                _state.error = nullptr;
                _state.value = value;
                valueChanged();
            });
        } catch (...) {
            _state.isLoading = false;
            _state.error = std::current_exception();
        }
        return true;
    }
    void releaseValue() override { _state = {}; }

private:
    Build _build;
    AsyncState<T> _state;
};

/// A provider over a stream of values (a repository's watch, for instance).
template <typename T>
class StreamCell : public TypedCell<StreamElement<T>> {
public:
    using Value = T;
    using Build = typename StreamElement<T>::Build;

    StreamCell(std::string name, Build build, CellLifetime lifetime = CellLifetime::keepAlive)
        : TypedCell<StreamElement<T>>(std::move(name), lifetime == CellLifetime::autoDispose),
          _build(std::move(build)) {}

    std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
        return std::make_unique<StreamElement<T>>(container, *this, _build);
    }

    Override overrideWith(Build build) const {
        // Captures this cell, which must outlive the override.
        return {this, [this, build = std::move(build)](ProviderContainer& container) {
                    return std::unique_ptr<ElementBase>(std::make_unique<StreamElement<T>>(container, *this, build));
                }};
    }

private:
    Build _build;
};

}  // namespace vyk
