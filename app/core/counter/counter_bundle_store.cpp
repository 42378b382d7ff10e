#include "core/counter/counter_bundle_store.h"

#include <QCoro/QCoroTask>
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

QCoro::Task<std::optional<CounterStaffBundle>> CounterBundleStore::load(QString accountId, QString locationId) {
    auto store = _store;
    const QString key = counterBundleKey(accountId, locationId);
    const std::optional<QString> value = co_await store->storage().read(key);
    if (!value || value->isEmpty()) co_return std::nullopt;
    const auto parsed = json::parse(*value);
    if (!parsed) {
        log::warn(QStringLiteral("counter"), QStringLiteral("stored staff bundle unreadable"));
        co_return std::nullopt;
    }
    if (!parsed->is_object()) co_return std::nullopt;
    co_return CounterStaffBundle::fromJson(*parsed);
}

}  // namespace vyk
