#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class CounterSecureStore;
struct CounterDeviceSnapshot;

/// The device session of a counter terminal in secure storage: one snapshot
/// per store and a marker naming the store in force. Every operation runs on
/// the secure store's chain (shared with the staff bundle's writes); a failure
/// is logged, passed to the caller, and the chain goes on.
class CounterDeviceSessionStore {
public:
    explicit CounterDeviceSessionStore(std::shared_ptr<CounterSecureStore> store) : _store(std::move(store)) {}

    /// The snapshot under its store's key, then the marker.
    QCoro::Task<void> save(CounterDeviceSnapshot snapshot);
    /// The snapshot the marker names; none when missing or unreadable.
    QCoro::Task<std::optional<CounterDeviceSnapshot>> load();
    /// Deletes the store's snapshot and staff bundle, and the marker when it
    /// names this store.
    QCoro::Task<void> clear(QString accountId, QString locationId);

private:
    std::shared_ptr<CounterSecureStore> _store;
};

}  // namespace vyk
