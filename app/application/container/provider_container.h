#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/observable.h"

namespace vyk {

class ProviderContainer;
class ElementBase;

/// The identity of a provider: a named factory. Cells are long-lived constants
/// (or members of a family); the container keys its elements by their address.
class CellBase {
public:
    CellBase(std::string name, bool autoDispose) : _name(std::move(name)), _autoDispose(autoDispose) {}
    CellBase(const CellBase&) = delete;
    CellBase& operator=(const CellBase&) = delete;
    virtual ~CellBase() = default;

    const std::string& name() const { return _name; }
    /// An auto-dispose cell goes as soon as nobody listens to it or watches it.
    bool autoDispose() const { return _autoDispose; }

    /// The element that holds this cell's value inside one container.
    virtual std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const = 0;

private:
    std::string _name;
    bool _autoDispose;
};

/// Replaces a cell's factory inside one container (tests, mostly).
struct Override {
    const CellBase* cell = nullptr;
    std::function<std::unique_ptr<ElementBase>(ProviderContainer&)> make;
};

/// Shared by a build and every copy of its `Ref`: tells whether that build is
/// still the element's current one, also after the container is gone.
struct BuildScope {
    ProviderContainer* container = nullptr;
    ElementBase* element = nullptr;
    bool current = true;
};

/// What a factory gets: watch (rebuild me when it changes), read (once),
/// listen (for as long as this build is current) and onDispose. Cheap to copy;
/// asynchronous factories keep it across `co_await` and ask `isCurrent()`.
class Ref {
public:
    explicit Ref(std::shared_ptr<BuildScope> scope) : _scope(std::move(scope)) {}

    /// False once the element was rebuilt or disposed, or the container died.
    bool isCurrent() const { return _scope->current && _scope->container != nullptr; }

    template <typename C>
    decltype(auto) watch(const C& cell) const;
    template <typename C>
    decltype(auto) read(const C& cell) const;
    template <typename C, typename F>
    void listen(const C& cell, F&& listener) const;
    void onDispose(std::function<void()> disposer) const;

    ProviderContainer& container() const;

private:
    std::shared_ptr<BuildScope> _scope;
};

/// One cell's live value inside a container, with its edges in the graph.
class ElementBase {
public:
    ElementBase(ProviderContainer& container, const CellBase& cell);
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;
    virtual ~ElementBase();

    const CellBase& cell() const { return _cell; }
    ProviderContainer& container() const { return _container; }
    /// How many elements are alive in all containers (leak checks in tests).
    static int liveCount();

protected:
    /// Runs the factory with a fresh `Ref`. Returns true when dependents must
    /// hear of a new value (false when it equals the previous one).
    virtual bool performBuild(const Ref& ref) = 0;
    /// Drops the value (called once, when the element goes).
    virtual void releaseValue() {}
    /// Tells dependents and listeners of a change coming from outside a build
    /// (a notifier's signal, an async result, a stream value).
    void valueChanged();

private:
    friend class ProviderContainer;
    friend class Ref;

    struct Dependency {
        ElementBase* source = nullptr;
        /// Empty for a plain watch; for a selection, answers whether the
        /// selected part changed (and remembers the new one).
        std::function<bool()> selectionChanged;
    };

    ProviderContainer& _container;
    const CellBase& _cell;
    std::shared_ptr<BuildScope> _scope;
    std::vector<Dependency> _dependencies;
    std::vector<ElementBase*> _dependents;  // one entry per edge
    std::vector<std::function<void()>> _disposers;
    std::vector<Subscription> _buildListens;
    struct Listener {
        std::function<void()> call;
        std::function<void()> onGone;
    };
    std::unordered_map<std::uint64_t, Listener> _listeners;
    std::uint64_t _order = 0;  // first completed build; 0 until then
    int _depth = 0;
    bool _built = false;
    bool _stale = false;
    bool _building = false;
    bool _queued = false;
    bool _changedDuringBuild = false;
};

/// Holds every long-lived service of the process: creates each on first use,
/// rebuilds what watches a changed value (dependencies before dependents, in
/// one cascade before the change returns), tells listeners afterwards and
/// disposes everything in reverse order of creation when it goes.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;
    ~ProviderContainer();

    /// The cell's current value (built or rebuilt first when needed); a
    /// factory's error is rethrown.
    template <typename C>
    decltype(auto) read(const C& cell) {
        // Fast path: a built, fresh element is one lookup away.
        const auto found = _elements.find(&cell.source());
        if (found != _elements.end()) {
            ElementBase& element = *found->second;
            if (element._built && !element._stale && !element._building) return cell.valueOf(element);
        }
        auto& element = elementFor(cell.source());
        ensureFresh(element);
        return cell.valueOf(element);
    }

    /// Calls `listener` with the value after every change, once each cascade
    /// has finished; `fireImmediately` calls it once now as well.
    template <typename C, typename F>
    Subscription listen(const C& cell, F&& listener, bool fireImmediately = false) {
        auto& element = elementFor(cell.source());
        ensureFresh(element);
        auto call = cell.makeListener(element, std::forward<F>(listener));
        if (fireImmediately) call();
        return addListener(element, std::move(call));
    }

    /// Waits for an asynchronous cell's value, following rebuilds while it
    /// loads; throws its error, or when the cell or the container goes first.
    template <typename C>
    auto future(const C& cell) -> decltype(cell.awaitValue(*this)) {
        return cell.awaitValue(*this);
    }

    /// Marks the cell stale: rebuilt now when observed, else at its next read.
    void invalidate(const CellBase& cell);
    bool exists(const CellBase& cell) const { return _elements.count(&cell) != 0; }

    static int liveCount();
    /// Overrides every container of this process starts with; a container's
    /// own override of the same cell wins. The test main gives every
    /// container server addresses on this computer this way.
    static void setProcessOverrides(std::vector<Override> overrides);
    /// Expires when the container goes: for work that may outlive it.
    std::weak_ptr<void> aliveToken() const { return _lifetime; }

    // Used by cells and elements.
    ElementBase& elementFor(const CellBase& cell);
    void ensureFresh(ElementBase& element);
    /// `onGone` runs if the element goes while the listener is registered.
    Subscription addListener(ElementBase& element, std::function<void()> call, std::function<void()> onGone = {});
    void addDependency(ElementBase& dependent, ElementBase& source, std::function<bool()> selectionChanged);
    void changedFromOutside(ElementBase& element);
    ElementBase* currentlyBuilding() const { return _buildStack.empty() ? nullptr : _buildStack.back(); }

private:
    void build(ElementBase& element);
    void propagate(ElementBase& source);
    void markStale(ElementBase& element);
    void flush();
    void runCascade();
    void deliverListeners();
    void clearDependencies(ElementBase& element);
    void runDisposers(ElementBase& element);
    void disposeIfUnused(ElementBase& element);
    void dispose(ElementBase& element);
    void raiseDepth(ElementBase& element, int depth);
    bool isAlive(const CellBase* cell, const ElementBase* element) const;
    bool dependsOn(const ElementBase& element, const ElementBase& target) const;
    [[noreturn]] void throwCycle(const ElementBase& element) const;

    std::unordered_map<const CellBase*, std::unique_ptr<ElementBase>> _elements;
    std::unordered_map<const CellBase*, Override> _overrides;
    std::vector<ElementBase*> _buildStack;
    std::vector<ElementBase*> _queue;             // stale and observed: rebuilt in this cascade
    std::vector<ElementBase*> _heard;             // changed in this cascade: listeners hear after it
    std::vector<ElementBase*> _deferred;          // changed while the cascade ran: next round
    std::vector<ElementBase*> _unusedCandidates;  // auto-dispose checks after the cascade
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
    std::uint64_t _nextOrder = 1;
    std::uint64_t _nextListenerId = 1;
    bool _flushing = false;
    bool _tearingDown = false;
};

template <typename C>
decltype(auto) Ref::watch(const C& cell) const {
    auto& container = this->container();
    auto& source = container.elementFor(cell.source());
    container.ensureFresh(source);
    container.addDependency(*_scope->element, source, cell.makeSelectionCheck(source));
    return cell.valueOf(source);
}

template <typename C>
decltype(auto) Ref::read(const C& cell) const {
    return container().read(cell);
}

template <typename C, typename F>
void Ref::listen(const C& cell, F&& listener) const {
    auto subscription = container().listen(cell, std::forward<F>(listener));
    _scope->element->_buildListens.push_back(std::move(subscription));
}

}  // namespace vyk
