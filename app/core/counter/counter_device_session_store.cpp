/*
 * Saves, loads and clears the device snapshot as JSON text in secure storage. The public methods
 * wrap their work in logged() and queue it on the secure store's chain, so the reads and writes of
 * one operation are not mixed with those of another on that chain. load() finds the snapshot
 * through the marker entry, so it needs no session or ids to begin with.
 */
#include "core/counter/counter_device_session_store.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/counter/counter_device_snapshot.h"
#include "core/counter/counter_secure_store.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/secure/secure_storage.h"

namespace vyk {
namespace {


// The marker's value, "a1.s2" for account a1 and store s2. loadNow() appends it to the key prefix,
// so counterSessionKey() has to give the same key for the same ids or a saved snapshot would not
// be found.
QString storeName(const QString& accountId, const QString& locationId) {
    return accountId + u'.' + locationId;
}

/// Logs a failure of the operation and passes it on.
template <typename T>
QCoro::Task<T> logged(std::function<QCoro::Task<T>()> operation) {
    try {
        // A void task has no result to keep in a variable, so it needs a branch of its own.
        if constexpr (std::is_void_v<T>) {
            co_await operation();
        } else {
            T result = co_await operation();
            co_return result;
        }
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("secure store op failed"), exceptionText(std::current_exception()));
        throw;
    }
}

QCoro::Task<void> saveNow(std::shared_ptr<CounterSecureStore> store, CounterDeviceSnapshot snapshot) {
    const Session& session = snapshot.session;
    const QString text = json::dumpString(snapshot.toJson());
    co_await store->storage().write(counterSessionKey(session.accountId, session.locationId), text);
    // Written last: if the snapshot write throws, the marker is left as it was and does not point
    // to a snapshot that was not stored.
    co_await store->storage().write(counterSessionActiveKey(), storeName(session.accountId, session.locationId));
}

QCoro::Task<std::optional<CounterDeviceSnapshot>> loadNow(std::shared_ptr<CounterSecureStore> store) {
    const auto marker = co_await store->storage().read(counterSessionActiveKey());
    if (!marker || marker->isEmpty()) co_return std::nullopt;
    const auto value = co_await store->storage().read(QStringLiteral("counter.session.") + *marker);
    if (!value || value->isEmpty()) co_return std::nullopt;
    const auto parsed = json::parse(*value);
    // Unreadable text counts as no session; the entry is left in place until a save or clear for
    // that store.
    if (!parsed) {
        log::warn(log::tag::counter, QStringLiteral("stored device session unreadable"));
        co_return std::nullopt;
    }
    co_return CounterDeviceSnapshot::fromJson(*parsed);
}

QCoro::Task<void> clearNow(std::shared_ptr<CounterSecureStore> store, QString accountId, QString locationId) {
    // The snapshot goes first, so a failure in a later step leaves at worst a marker without a
    // snapshot, which loadNow() takes as no session.
    co_await store->storage().remove(counterSessionKey(accountId, locationId));
    co_await store->storage().remove(counterBundleKey(accountId, locationId));
    const auto marker = co_await store->storage().read(counterSessionActiveKey());
    // Another store may be in force by now, and removing its marker would make load() miss that
    // session.
    if (marker && *marker == storeName(accountId, locationId))
        co_await store->storage().remove(counterSessionActiveKey());
}

}  // namespace

QCoro::Task<void> CounterDeviceSessionStore::save(CounterDeviceSnapshot snapshot) {
    auto store = _store;
    // The closures own copies of the store and the snapshot, and saveNow() takes both by value, so
    // nothing refers to the caller's data while the step waits its turn.
    std::function<QCoro::Task<void>()> operation = [store, snapshot] { return saveNow(store, snapshot); };
    std::function<QCoro::Task<void>()> step = [operation] { return logged(operation); };
    co_await store->chain().run(step);
}

QCoro::Task<std::optional<CounterDeviceSnapshot>> CounterDeviceSessionStore::load() {
    auto store = _store;
    using Result = std::optional<CounterDeviceSnapshot>;
    std::function<QCoro::Task<Result>()> operation = [store] { return loadNow(store); };
    std::function<QCoro::Task<Result>()> step = [operation] { return logged(operation); };
    auto result = co_await store->chain().run(step);
    co_return result;
}

QCoro::Task<void> CounterDeviceSessionStore::clear(QString accountId, QString locationId) {
    auto store = _store;
    std::function<QCoro::Task<void>()> operation = [store, accountId, locationId] {
        return clearNow(store, accountId, locationId);
    };
    std::function<QCoro::Task<void>()> step = [operation] { return logged(operation); };
    co_await store->chain().run(step);
}

}  // namespace vyk
