#include "core/counter/counter_bundle_store.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>

#include "core/counter/counter_secure_store.h"
#include "domain/counter/counter_staff_bundle.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/secure/secure_storage.h"

namespace vyk {

QCoro::Task<void> CounterBundleStore::save(QString accountId, QString locationId, QByteArray raw) {
    auto store = _store;
    const QString key = counterBundleKey(accountId, locationId);
    const QString value = QString::fromUtf8(raw);
    std::function<QCoro::Task<void>()> write = [store, key, value]() { return store->storage().write(key, value); };
    co_await store->chain().run(write);
}

namespace {

/// What decoding a stored bundle gave: the bundle, or why there is none.
struct CounterBundleDecoded {
    std::optional<CounterStaffBundle> bundle;
    bool unreadable = false;
};

CounterBundleDecoded decodeCounterBundle(const QString& text) {
    const auto parsed = json::parse(text);
    if (!parsed) return {std::nullopt, true};
    if (!parsed->is_object()) return {};
    return {CounterStaffBundle::fromJson(*parsed), false};
}

}  // namespace

QCoro::Task<std::optional<CounterStaffBundle>> CounterBundleStore::load(QString accountId, QString locationId) {
    auto store = _store;
    const QString key = counterBundleKey(accountId, locationId);
    const std::optional<QString> value = co_await store->storage().read(key);
    if (!value || value->isEmpty()) co_return std::nullopt;
    // A store's bundle lists every person with their hashes: reading it takes
    // longer than a frame, so it is decoded on a worker, from its own copy.
    const QString text = *value;
    QFuture<CounterBundleDecoded> decoding = QtConcurrent::run([text] { return decodeCounterBundle(text); });
    CounterBundleDecoded decoded = co_await decoding;
    if (decoded.unreadable) log::warn(QStringLiteral("counter"), QStringLiteral("stored staff bundle unreadable"));
    co_return std::move(decoded.bundle);
}

}  // namespace vyk
