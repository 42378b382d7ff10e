/*
 * Keeps one gate per database address, so that pull objects on the same database see the same
 * running pull. A run goes in at begin() and comes out at end(), which stores its result before
 * `finished` is emitted, so listeners can read outcome() at once.
 */
#include "data/sync/pull_gate.h"

#include <map>

namespace vyk {

QString PullRun::outcome() const {
    if (_error) std::rethrow_exception(_error);
    return _summary.value_or(QString());
}

void PullRun::end(std::optional<QString> summary, std::exception_ptr error) {
    _summary = std::move(summary);
    _error = std::move(error);
    _ended = true;
    emit finished();
}

std::shared_ptr<PullGate> PullGate::of(const void* key) {
    // Everything runs on the UI thread; entries of gone gates are dropped here.
    static std::map<const void*, std::weak_ptr<PullGate>> gates;
    for (auto it = gates.begin(); it != gates.end();) it = it->second.expired() ? gates.erase(it) : std::next(it);
    auto& slot = gates[key];
    auto gate = slot.lock();
    if (!gate) {
        gate = std::make_shared<PullGate>();
        slot = gate;
    }
    return gate;
}

std::shared_ptr<PullRun> PullGate::begin(std::shared_ptr<bool> ownerDisposed, bool full) {
    _running = std::make_shared<PullRun>(std::move(ownerDisposed), full);
    return _running;
}

void PullGate::end(const std::shared_ptr<PullRun>& run, std::optional<QString> summary, std::exception_ptr error) {
    // Freed before the run emits, so a directly connected waiter already finds the gate free. A
    // run that no longer holds the gate leaves the present holder in place.
    if (_running == run) _running.reset();
    run->end(std::move(summary), std::move(error));
}

}  // namespace vyk
