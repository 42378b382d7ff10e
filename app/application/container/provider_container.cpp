/*
 * Runs the provider graph: creates elements on demand, builds them, records who watches whom and
 * passes changes on. A change enters through valueChanged, invalidate or a rebuild; propagate
 * marks the affected dependents stale, and flush works in rounds that rebuild queued elements,
 * call listeners and then take in changes deferred meanwhile. Stale elements that nobody observes
 * wait until they are next asked for. Auto-disposed elements go once their last observer has left,
 * but not in the middle of a flush or build. Nothing here locks, so the code relies on being used
 * from one thread.
 */
#include "application/container/provider_container.h"

#include <QString>
#include <algorithm>
#include <stdexcept>

#include "core/error_handling.h"
#include "domain/log.h"

namespace vyk {
namespace {

int gLiveElements = 0;
int gLiveContainers = 0;
// A listener that keeps changing what it hears from stops the loop here.
constexpr int kMaxRounds = 1000;

// Takes out the first match only. addDependency adds one _dependents entry per call, so
// clearDependencies has to remove exactly one per record.
template <typename V, typename T>
void eraseOne(V& values, const T& value) {
    auto it = std::find(values.begin(), values.end(), value);
    if (it != values.end()) values.erase(it);
}

template <typename V, typename T>
void eraseAll(V& values, const T& value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

}  // namespace

void Ref::onDispose(std::function<void()> disposer) const {
    if (!isCurrent()) {
        // A late registration still releases what it guards.
        disposer();
        return;
    }
    _scope->element->_disposers.push_back(std::move(disposer));
}

ProviderContainer& Ref::container() const {
    if (_scope->container == nullptr) throw std::logic_error("the provider container is gone");
    return *_scope->container;
}

ElementBase::ElementBase(ProviderContainer& container, const CellBase& cell) : _container(container), _cell(cell) {
    ++gLiveElements;
}

ElementBase::~ElementBase() {
    --gLiveElements;
}

int ElementBase::liveCount() {
    return gLiveElements;
}

void ElementBase::valueChanged() {
    _container.changedFromOutside(*this);
}

namespace {

std::vector<Override>& processOverrides() {
    static std::vector<Override> overrides;
    return overrides;
}

}  // namespace

// The list is read in the container's constructor, so a change here affects only containers
// created later.
void ProviderContainer::setProcessOverrides(std::vector<Override> overrides) {
    processOverrides() = std::move(overrides);
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides) {
    ++gLiveContainers;
    // Process overrides go in first, so that one passed to the constructor wins for the same cell.
    for (const Override& override : processOverrides()) _overrides[override.cell] = override;
    for (auto& override : overrides) {
        const CellBase* cell = override.cell;
        _overrides[cell] = std::move(override);
    }
}

ProviderContainer::~ProviderContainer() {
    // Set before the callbacks below run: from here on elementFor makes no new elements, and
    // invalidate and disposeIfUnused do nothing.
    _tearingDown = true;
    *_alive = false;
    _lifetime.reset();
    std::vector<ElementBase*> order;
    order.reserve(_elements.size());
    for (auto& [cell, element] : _elements) order.push_back(element.get());
    // Reverse creation order; elements never built go first.
    std::sort(order.begin(), order.end(), [](const ElementBase* a, const ElementBase* b) {
        // Order 0 means never built. With A built first, B second and C not at all, the sequence
        // is C, B, A.
        auto key = [](const ElementBase* e) { return e->_order == 0 ? UINT64_MAX : e->_order; };
        return key(a) > key(b);
    });
    for (ElementBase* element : order) {
        runDisposers(*element);
        element->_scope.reset();
        element->releaseValue();
        // An onGone may resume code that drops its Subscription, as AsyncCell::awaitValue does.
        // The cancel then sees that _alive is false and returns, so this map is not altered while
        // it is walked.
        for (auto& [id, listener] : element->_listeners) {
            if (listener.onGone) listener.onGone();
        }
        element->_listeners.clear();
    }
    // Destruction waits until all elements are released, because a disposer or onGone may still
    // look up another element.
    for (ElementBase* element : order) {
        auto it = _elements.find(&element->cell());
        _elements.erase(it);
    }
    --gLiveContainers;
}

int ProviderContainer::liveCount() {
    return gLiveContainers;
}

ElementBase& ProviderContainer::elementFor(const CellBase& cell) {
    auto it = _elements.find(&cell);
    if (it != _elements.end()) return *it->second;
    if (_tearingDown) throw std::logic_error("the provider container is being disposed");
    auto override = _overrides.find(&cell);
    auto element = override != _overrides.end() ? override->second.make(*this) : cell.createElement(*this);
    auto& created = *element;
    _elements.emplace(&cell, std::move(element));
    return created;
}

// An element asked for while it is building depends on itself. A stale element without observers
// is rebuilt here, since markStale does not queue it.
void ProviderContainer::ensureFresh(ElementBase& element) {
    if (element._building) throwCycle(element);
    if (!element._built || element._stale) build(element);
}

void ProviderContainer::build(ElementBase& element) {
    const bool first = !element._built;
    // Ends the previous build first: its Ref stops being current, so an asynchronous result still
    // on its way is dropped, and its resources are released before new ones are taken.
    if (!first) runDisposers(element);
    clearDependencies(element);
    element._scope = std::make_shared<BuildScope>(BuildScope{this, &element, true});
    element._building = true;
    element._changedDuringBuild = false;
    _buildStack.push_back(&element);
    bool changed = true;
    try {
        changed = element.performBuild(Ref(element._scope));
    } catch (...) {
        // _built and _stale stay as they were, so the next ensureFresh tries again.
        _buildStack.pop_back();
        element._building = false;
        throw;
    }
    _buildStack.pop_back();
    element._building = false;
    // A notifier may emit while its rebuild step runs. changedFromOutside then only sets the flag,
    // and the change counts here even if performBuild returned false.
    changed = changed || element._changedDuringBuild;
    element._built = true;
    element._stale = false;
    // Numbered when the first build ends, so sources first built along the way have lower numbers
    // and are torn down later.
    if (element._order == 0) element._order = _nextOrder++;
    int depth = 0;
    // One more than the deepest source: sources at 0 and 2 give 3, no sources give 0.
    for (const auto& dependency : element._dependencies) depth = std::max(depth, dependency.source->_depth + 1);
    raiseDepth(element, depth);
    if (!first && changed) propagate(element);
    if (!_flushing && _buildStack.empty() && (!_queue.empty() || !_heard.empty() || !_deferred.empty())) flush();
}

// Pushes dependents down where they would no longer lie deeper: raising a source from 1 to 3 moves
// a dependent at 2 to 4 and leaves one at 5. The recursion ends because addDependency refuses
// cycles.
void ProviderContainer::raiseDepth(ElementBase& element, int depth) {
    element._depth = depth;
    for (ElementBase* dependent : element._dependents) {
        if (dependent->_depth <= depth) raiseDepth(*dependent, depth + 1);
    }
}

void ProviderContainer::addDependency(ElementBase& dependent, ElementBase& source,
                                      std::function<bool()> selectionChanged) {
    // Searching the recorded edges also finds a loop whose elements have finished building, which
    // the build stack could not show.
    if (&dependent == &source || dependsOn(source, dependent)) {
        throw std::logic_error("provider cycle: " + dependent.cell().name() + " → " + source.cell().name() + " → " +
                               dependent.cell().name());
    }
    dependent._dependencies.push_back({&source, std::move(selectionChanged)});
    source._dependents.push_back(&dependent);
    if (source._depth >= dependent._depth) raiseDepth(dependent, source._depth + 1);
}

bool ProviderContainer::dependsOn(const ElementBase& element, const ElementBase& target) const {
    std::vector<const ElementBase*> pending{&element};
    std::vector<const ElementBase*> seen;
    while (!pending.empty()) {
        const ElementBase* next = pending.back();
        pending.pop_back();
        if (next == &target) return true;
        if (std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
        seen.push_back(next);
        for (const auto& dependency : next->_dependencies) pending.push_back(dependency.source);
    }
    return false;
}

void ProviderContainer::throwCycle(const ElementBase& element) const {
    std::string chain;
    // The chain starts where the element first appears: with A, B, C on the stack and B asked for
    // again, it reads "B → C → B".
    auto start = std::find(_buildStack.begin(), _buildStack.end(), &element);
    for (auto it = start; it != _buildStack.end(); ++it) chain += (*it)->cell().name() + " → ";
    chain += element.cell().name();
    throw std::logic_error("provider cycle: " + chain);
}

void ProviderContainer::changedFromOutside(ElementBase& element) {
    if (&element == currentlyBuilding()) {
        element._changedDuringBuild = true;
        return;
    }
    if (_flushing || !_buildStack.empty()) {
        // Changes made during a cascade wait for the next round.
        _deferred.push_back(&element);
        return;
    }
    propagate(element);
    flush();
}

void ProviderContainer::invalidate(const CellBase& cell) {
    auto it = _elements.find(&cell);
    if (it == _elements.end() || _tearingDown) return;
    ElementBase& element = *it->second;
    if (!element._built) return;
    markStale(element);
    if (!_flushing && _buildStack.empty()) flush();
}

void ProviderContainer::propagate(ElementBase& source) {
    if (std::find(_heard.begin(), _heard.end(), &source) == _heard.end()) _heard.push_back(&source);
    const auto dependents = source._dependents;
    for (ElementBase* dependent : dependents) {
        if (dependent->_stale) continue;
        for (const auto& dependency : dependent->_dependencies) {
            if (dependency.source != &source) continue;
            bool changed = true;
            if (dependency.selectionChanged) {
                // A selector can throw because the source now holds an error. Counting that as a
                // change lets the dependent rebuild and meet the error itself.
                try {
                    changed = dependency.selectionChanged();
                } catch (...) {
                    changed = true;
                }
            }
            if (changed) {
                markStale(*dependent);
                break;
            }
        }
    }
}

void ProviderContainer::markStale(ElementBase& element) {
    // The running build clears _stale when it ends, so a mark made now would be lost.
    if (element._building) return;
    element._stale = true;
    const bool observed = !element._listeners.empty() || !element._dependents.empty();
    if (observed && !element._queued) {
        element._queued = true;
        _queue.push_back(&element);
    }
}

void ProviderContainer::flush() {
    if (_flushing) return;
    _flushing = true;
    for (int round = 0; round < kMaxRounds; ++round) {
        runCascade();
        deliverListeners();
        if (_deferred.empty()) break;
        auto deferred = std::move(_deferred);
        _deferred.clear();
        for (ElementBase* element : deferred) propagate(*element);
        if (round + 1 == kMaxRounds) {
            log::warn(QStringLiteral("core"),
                      QStringLiteral("provider changes kept coming; stopped after %1 rounds").arg(kMaxRounds));
        }
    }
    // Must be off before the loop below, or disposeIfUnused would only postpone the candidates
    // again. It also checks them anew, so one that gained an observer during the flush stays.
    _flushing = false;
    auto candidates = std::move(_unusedCandidates);
    _unusedCandidates.clear();
    for (ElementBase* element : candidates) disposeIfUnused(*element);
}

// Going by depth spares double work: if A changes, B (depth 1) watches A and C (depth 2) watches
// both, B is rebuilt first and C then runs once, with both new values.
void ProviderContainer::runCascade() {
    while (!_queue.empty()) {
        // Dependencies before dependents; ties by first creation.
        auto next = std::min_element(_queue.begin(), _queue.end(), [](const ElementBase* a, const ElementBase* b) {
            return a->_depth != b->_depth ? a->_depth < b->_depth : a->_order < b->_order;
        });
        ElementBase* element = *next;
        _queue.erase(next);
        element->_queued = false;
        if (element->_stale) build(*element);
    }
}

void ProviderContainer::deliverListeners() {
    // The cell is kept beside the element so that isAlive can look it up without following an
    // element pointer that may dangle.
    struct Heard {
        const CellBase* cell;
        ElementBase* element;
    };
    std::vector<Heard> heard;
    heard.reserve(_heard.size());
    for (ElementBase* element : _heard) heard.push_back({&element->cell(), element});
    _heard.clear();
    for (const auto& entry : heard) {
        if (!isAlive(entry.cell, entry.element)) continue;
        // A listener may add or cancel others, so the ids are copied: one added now is not called
        // in this pass, and one cancelled is skipped by the find below. Ids count up, so sorting
        // gives registration order.
        std::vector<std::uint64_t> ids;
        ids.reserve(entry.element->_listeners.size());
        for (const auto& [id, listener] : entry.element->_listeners) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (std::uint64_t id : ids) {
            if (!isAlive(entry.cell, entry.element)) break;
            auto it = entry.element->_listeners.find(id);
            if (it == entry.element->_listeners.end()) continue;
            // Called through a copy, because a listener that cancels its own subscription erases
            // the stored function while it runs.
            auto call = it->second.call;
            try {
                call();
            } catch (...) {
                log::warn(QStringLiteral("core"),
                          QStringLiteral("listener of %1 failed").arg(QString::fromStdString(entry.cell->name())),
                          exceptionText(std::current_exception()));
            }
        }
    }
}

bool ProviderContainer::isAlive(const CellBase* cell, const ElementBase* element) const {
    auto it = _elements.find(cell);
    return it != _elements.end() && it->second.get() == element;
}

Subscription ProviderContainer::addListener(ElementBase& element, std::function<void()> call,
                                            std::function<void()> onGone) {
    const std::uint64_t id = _nextListenerId++;
    element._listeners.emplace(id, ElementBase::Listener{std::move(call), std::move(onGone)});
    // A Subscription may outlive the container, so the cancel tests this flag before it touches
    // the container, and then whether the element is still the one listened to.
    std::weak_ptr<bool> alive = _alive;
    const CellBase* cell = &element.cell();
    ElementBase* target = &element;
    return Subscription([this, alive, cell, target, id] {
        auto live = alive.lock();
        if (!live || !*live || !isAlive(cell, target)) return;
        target->_listeners.erase(id);
        disposeIfUnused(*target);
    });
}

void ProviderContainer::clearDependencies(ElementBase& element) {
    auto dependencies = std::move(element._dependencies);
    element._dependencies.clear();
    for (const auto& dependency : dependencies) {
        eraseOne(dependency.source->_dependents, &element);
    }
    if (_tearingDown) return;
    for (const auto& dependency : dependencies) {
        if (dependency.source->cell().autoDispose() && isAlive(&dependency.source->cell(), dependency.source)) {
            disposeIfUnused(*dependency.source);
        }
    }
}

void ProviderContainer::runDisposers(ElementBase& element) {
    // Comes before the disposers, so that one registered through the old Ref while they run is
    // called at once instead of being stored.
    if (element._scope) element._scope->current = false;
    if (_tearingDown && element._scope) element._scope->container = nullptr;
    element._buildListens.clear();
    auto disposers = std::move(element._disposers);
    element._disposers.clear();
    // Last registered goes first, as a later resource may rely on an earlier one.
    for (auto it = disposers.rbegin(); it != disposers.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
            log::warn(QStringLiteral("core"),
                      QStringLiteral("dispose of %1 failed").arg(QString::fromStdString(element.cell().name())),
                      exceptionText(std::current_exception()));
        }
    }
}

void ProviderContainer::disposeIfUnused(ElementBase& element) {
    if (_tearingDown || !element.cell().autoDispose()) return;
    if (!element._listeners.empty() || !element._dependents.empty() || element._building) return;
    // An element dropped by one rebuild may be watched again by the next, so the decision waits
    // for the end of a flush.
    if (_flushing || !_buildStack.empty()) {
        if (std::find(_unusedCandidates.begin(), _unusedCandidates.end(), &element) == _unusedCandidates.end()) {
            _unusedCandidates.push_back(&element);
        }
        return;
    }
    dispose(element);
}

void ProviderContainer::dispose(ElementBase& element) {
    const CellBase* cell = &element.cell();
    runDisposers(element);
    element._scope.reset();
    // These lists hold raw pointers, so the element has to leave them before it is destroyed.
    eraseAll(_queue, &element);
    eraseAll(_heard, &element);
    eraseAll(_deferred, &element);
    eraseAll(_unusedCandidates, &element);
    element.releaseValue();
    auto listeners = std::move(element._listeners);
    auto it = _elements.find(cell);
    // Out of the map but still owned here, because clearDependencies needs its dependency list.
    // That call may in turn dispose auto-disposed sources that this element was the last to watch.
    auto owned = std::move(it->second);
    _elements.erase(it);
    clearDependencies(*owned);
    owned.reset();
    // Told last, so an onGone that reads the cell again gets a new element, not the one going
    // away.
    for (auto& [id, listener] : listeners) {
        if (listener.onGone) listener.onGone();
    }
}

}  // namespace vyk
