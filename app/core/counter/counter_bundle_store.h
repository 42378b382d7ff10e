#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class CounterSecureStore;
struct CounterStaffBundle;

/// The offline staff bundle of each store in secure storage, as the JSON text
/// of the server's object. Its contents never reach the log.
class CounterBundleStore {
public:
    explicit CounterBundleStore(std::shared_ptr<CounterSecureStore> store) : _store(std::move(store)) {}

    /// Runs on the secure store's chain, behind any clear started before it.
    QCoro::Task<void> save(QString accountId, QString locationId, QByteArray raw);
    /// None when nothing usable is stored; the storage's own failures pass on.
    QCoro::Task<std::optional<CounterStaffBundle>> load(QString accountId, QString locationId);

private:
    std::shared_ptr<CounterSecureStore> _store;
};

}  // namespace vyk
