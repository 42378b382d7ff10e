/*
 * Defines the synchronous provider and the typed layer that asynchronous and notifier cells also
 * build on. A cell only describes a value; the value lives in an element that a container makes
 * through createElement or an override. The container finds that element through source(), reads
 * it with valueOf and uses makeSelectionCheck and makeListener to decide who is woken. Cells are
 * held by pointer or reference throughout, so they must outlive the containers, overrides and
 * views that use them.
 */
#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "application/container/provider_container.h"

namespace vyk {

/// Whether a cell stays for the container's life or goes with its last observer.
enum class CellLifetime { keepAlive, autoDispose };

template <typename C, typename F>
class Selected;

/// What every kind of cell shares: how a container reads, watches and listens
/// to it. `ElementT` holds the value and offers `get()` and `hasValue()`.
template <typename ElementT>
class TypedCell : public CellBase {
public:
    using Element = ElementT;
    using CellBase::CellBase;

    const CellBase& source() const { return *this; }
    // The cast is unchecked: the element must be the one held for this very cell, which
    // createElement and the overrides make as an ElementT.
    decltype(auto) valueOf(ElementBase& element) const { return static_cast<ElementT&>(element).get(); }
    // An empty function means no filter, so ProviderContainer::propagate counts each reported
    // change as one for the watcher.
    std::function<bool()> makeSelectionCheck(ElementBase&) const { return {}; }

    template <typename F>
    std::function<void()> makeListener(ElementBase& element, F&& listener) const {
        auto* typed = &static_cast<ElementT&>(element);
        return [typed, listener = std::forward<F>(listener)]() mutable {
            // After a failed build a CellElement has no value, so the listener is skipped and
            // get() does not rethrow here.
            if (typed->hasValue()) listener(typed->get());
        };
    }

    /// A view of this cell that wakes watchers and listeners only when the
    /// selected part changes (compared with ==).
    template <typename F>
    Selected<TypedCell, F> select(F selector) const {
        return Selected<TypedCell, F>(*this, std::move(selector));
    }
};

/// A part of a cell's value, as `TypedCell::select` gives it.
template <typename C, typename F>
class Selected {
public:
    using Value = std::decay_t<
        std::invoke_result_t<const F&, decltype(std::declval<const C&>().valueOf(std::declval<ElementBase&>()))>>;

    Selected(const C& cell, F selector) : _cell(cell), _selector(std::move(selector)) {}

    const CellBase& source() const { return _cell.source(); }
    Value valueOf(ElementBase& element) const { return _selector(_cell.valueOf(element)); }

    std::function<bool()> makeSelectionCheck(ElementBase& element) const {
        // Shared, so that copies of the returned function compare against one remembered value.
        auto last = std::make_shared<Value>(valueOf(element));
        return [cell = &_cell, selector = _selector, target = &element, last] {
            Value now = selector(cell->valueOf(*target));
            if (now == *last) return false;
            *last = std::move(now);
            return true;
        };
    }

    template <typename L>
    std::function<void()> makeListener(ElementBase& element, L&& listener) const {
        std::optional<Value> initial;
        // A cell holding an error rethrows from valueOf. The view then starts with nothing to
        // compare, and the next readable value goes to the listener.
        try {
            initial = valueOf(element);
        } catch (...) {
        }
        return [cell = &_cell, selector = _selector, target = &element, last = std::move(initial),
                listener = std::forward<L>(listener)]() mutable {
            Value now = selector(cell->valueOf(*target));
            if (last && now == *last) return;
            last = now;
            listener(now);
        };
    }

private:
    const C& _cell;
    F _selector;
};

/// The element of a plain cell: the factory's value, or its error.
template <typename T>
class CellElement : public ElementBase {
public:
    using Build = std::function<T(const Ref&)>;

    CellElement(ProviderContainer& container, const CellBase& cell, Build build)
        : ElementBase(container, cell), _build(std::move(build)) {}

    const T& get() const {
        if (_error) std::rethrow_exception(_error);
        return *_value;
    }
    bool hasValue() const { return _value.has_value(); }

protected:
    bool performBuild(const Ref& ref) override {
        std::optional<T> next;
        std::exception_ptr error;
        try {
            next.emplace(_build(ref));
        } catch (...) {
            error = std::current_exception();
        }
        bool changed = true;
        // Lets dependents rest when a rebuild gives an equal value: 5 after 5 reports no change,
        // while 5 after an error, or a type without ==, reports one.
        if constexpr (std::equality_comparable<T>) {
            if (!error && !_error && _value && *_value == *next) changed = false;
        }
        // A failed build drops the older value too, so get() rethrows the error instead of
        // returning what came before.
        _value = std::move(next);
        _error = error;
        return changed;
    }
    void releaseValue() override { _value.reset(); }

private:
    Build _build;
    std::optional<T> _value;
    std::exception_ptr _error;
};

/// A synchronous provider: a factory from a `Ref` to a value.
template <typename T>
class Cell : public TypedCell<CellElement<T>> {
public:
    using Value = T;
    using Build = typename CellElement<T>::Build;

    Cell(std::string name, Build build, CellLifetime lifetime = CellLifetime::keepAlive)
        : TypedCell<CellElement<T>>(std::move(name), lifetime == CellLifetime::autoDispose), _build(std::move(build)) {}

    std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override {
        return std::make_unique<CellElement<T>>(container, *this, _build);
    }

    // The override uses this cell's address as its key and its element still names this cell, so
    // code that reads or watches the cell stays as it is.
    Override overrideWith(Build build) const {
        return {this, [this, build = std::move(build)](ProviderContainer& container) {
                    return std::unique_ptr<ElementBase>(std::make_unique<CellElement<T>>(container, *this, build));
                }};
    }
    Override overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](const Ref&) { return value; });
    }

private:
    Build _build;
};

}  // namespace vyk
