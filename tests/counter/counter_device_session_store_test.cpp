// The device session in secure storage: the snapshot's JSON form, the store's
// round trip, clearing by store, and the order of operations on its chain.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/counter/counter_bundle_store.h"
#include "core/counter/counter_device_session_store.h"
#include "core/counter/counter_device_snapshot.h"
#include "core/counter/counter_secure_store.h"
#include "counter/counter_test_support.h"
#include "domain/secure/memory_secure_storage.h"

#include <QCoro/QCoroTimer>

namespace vyk {
namespace {

using test::awaitDone;
using test::awaitTask;

// Token, location and role map all follow the location id, so snapshots of A and B compare unequal
// and a load from the wrong store shows. Two calls with the same id give equal snapshots, which
// the round-trip checks rely on.
CounterDeviceSnapshot snapshotAt(const QString& locationId) {
    CounterDeviceSnapshot snapshot;
    snapshot.token = QStringLiteral("tok-") + locationId;
    snapshot.apiBase = QStringLiteral("https://api.example.vn/");
    snapshot.invoiceRules = true;
    snapshot.session.accountId = QStringLiteral("ACC");
    snapshot.session.locationId = locationId;
    snapshot.session.userId = QStringLiteral("7");
    snapshot.session.username = QStringLiteral("quanly");
    snapshot.session.userType = QStringLiteral("2");
    snapshot.session.role = UserRole::manager;
    snapshot.session.rolesByLocation.insert(locationId, {QStringLiteral("QLCH")});
    return snapshot;
}

TEST(CounterDeviceSnapshot, ReadsTheStoredFormTolerantly) {
    const Json full = snapshotAt(QStringLiteral("L1")).toJson();
    // The fixed count makes a field added to or dropped from the stored session show up here.
    EXPECT_EQ(full["session"].size(), 20u);
    EXPECT_EQ(CounterDeviceSnapshot::fromJson(full), snapshotAt(QStringLiteral("L1")));

    // Values the reader does not know fall back instead of failing the whole read: role "chef"
    // becomes cashier although the snapshot had manager, source "magic" becomes password, and a
    // missing location type becomes "1".
    Json odd = full;
    odd["session"]["role"] = "chef";
    odd["session"]["auth_source"] = "magic";
    odd["session"].erase("location_type");
    // A string is not a JSON boolean, so "true" in quotes reads as false even though the snapshot
    // had true.
    odd["invoice_rules"] = "true";
    const auto read = CounterDeviceSnapshot::fromJson(odd);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->session.role, UserRole::cashier);
    EXPECT_EQ(read->session.authSource, AuthSource::password);
    EXPECT_EQ(read->session.locationType, QStringLiteral("1"));
    EXPECT_FALSE(read->invoiceRules);

    // These two have no fallback: without either of them there is no snapshot at all.
    for (const char* missing : {"token", "session"}) {
        Json without = full;
        without.erase(missing);
        EXPECT_FALSE(CounterDeviceSnapshot::fromJson(without)) << missing;
    }
    // An empty location id counts as missing, since the stored keys are built from the account and
    // the location.
    Json noStore = full;
    noStore["session"]["location_id"] = "";
    EXPECT_FALSE(CounterDeviceSnapshot::fromJson(noStore));
}

// The three members are layers over one storage, and each is built from the one before, so their
// order matters. Tests go through the store to act, and straight to the storage to plant values or
// see what is left.
class DeviceSessionStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<CounterSecureStore> secure = std::make_shared<CounterSecureStore>(storage);
    CounterDeviceSessionStore store{secure};
};

TEST_F(DeviceSessionStoreTest, RoundTripAndClearingOnlyTheStoreNamed) {
    ASSERT_TRUE(awaitDone(store.save(snapshotAt(QStringLiteral("A")))));
    ASSERT_TRUE(awaitDone(store.save(snapshotAt(QStringLiteral("B")))));
    // The marker names the store saved last, as account, dot, location. load() follows it, so B
    // comes back and not A.
    EXPECT_EQ(storage->entries().value(counterSessionActiveKey()), QStringLiteral("ACC.B"));
    EXPECT_EQ(awaitTask(store.load()).value, std::optional(snapshotAt(QStringLiteral("B"))));

    // Clearing A deletes A's keys and leaves B's marker.
    storage->entries();
    // Gives A a second key, so that clearing it has both a session and a bundle to delete.
    ASSERT_TRUE(awaitDone(
        CounterBundleStore(secure).save(QStringLiteral("ACC"), QStringLiteral("A"), QByteArrayLiteral("{}"))));
    ASSERT_TRUE(awaitDone(store.clear(QStringLiteral("ACC"), QStringLiteral("A"))));
    EXPECT_FALSE(storage->entries().contains(counterSessionKey(QStringLiteral("ACC"), QStringLiteral("A"))));
    EXPECT_FALSE(storage->entries().contains(counterBundleKey(QStringLiteral("ACC"), QStringLiteral("A"))));
    EXPECT_EQ(storage->entries().value(counterSessionActiveKey()), QStringLiteral("ACC.B"));

    // B is the store the marker names, so this time the marker goes too and nothing remains.
    ASSERT_TRUE(awaitDone(store.clear(QStringLiteral("ACC"), QStringLiteral("B"))));
    EXPECT_TRUE(storage->entries().isEmpty());
    // The fallback is a real snapshot on purpose: a load that failed would turn into A and not
    // equal none, so just a load that succeeded and found nothing passes.
    EXPECT_EQ(awaitTask(store.load()).value.value_or(snapshotAt(QStringLiteral("A"))), std::nullopt);
}

TEST_F(DeviceSessionStoreTest, UnreadableValuesReadAsNoneAndAFailingStorageReportsToTheCaller) {
    storage->setFailing(false);
    // The marker points to A, whose value is not JSON, so load() gets past the marker and meets
    // the unreadable text.
    ASSERT_TRUE(awaitDone(storage->write(counterSessionActiveKey(), QStringLiteral("ACC.A"))));
    ASSERT_TRUE(awaitDone(
        storage->write(counterSessionKey(QStringLiteral("ACC"), QStringLiteral("A")), QStringLiteral("not json"))));
    EXPECT_EQ(*awaitTask(store.load()).value, std::nullopt);

    storage->setFailing(true);
    // A storage failure reaches the caller as an error, so it cannot be mistaken for having no
    // saved session.
    EXPECT_TRUE(awaitTask(store.load()).errorAs<SecureStorageError>());
    // The chain goes on after a failure.
    storage->setFailing(false);
    EXPECT_TRUE(awaitDone(store.save(snapshotAt(QStringLiteral("A")))));
}

/// A keyring that takes its time: writes are slower than deletes, so work
/// that is not kept in order would land out of order.
class SlowStorage : public SecureStorage {
public:
    // Public, so that a test can look at the entries at once, without the delays.
    MemorySecureStorage memory;
    // Parameters are taken by value because the coroutine sleeps before using them, and a
    // reference could outlive its string by then.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        auto value = co_await memory.read(key);
        co_return value;
    }
    QCoro::Task<void> write(QString key, QString value) override {
        // At 40 ms against 1 ms for a delete, an unordered clear would be done before the first
        // bundle landed, and that bundle would then survive it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(40));
        co_await memory.write(key, value);
    }
    QCoro::Task<void> remove(QString key) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await memory.remove(key);
    }
};

TEST(CounterSecureChain, WritesAndClearsTakeEffectInCallOrder) {
    // Started without waiting: a bundle saved before a clear is gone after it,
    // one saved after the clear stays.
    auto slow = std::make_shared<SlowStorage>();
    auto secure = std::make_shared<CounterSecureStore>(slow);
    CounterDeviceSessionStore store(secure);
    auto storage = &slow->memory;
    CounterBundleStore bundles(secure);
    // All three operations are started before any is awaited, so their order comes from the chain
    // and not from the test's waiting.
    auto early =
        test::finished(bundles.save(QStringLiteral("ACC"), QStringLiteral("A"), QByteArrayLiteral("{\"v\":1}")));
    auto clearing = test::finished(store.clear(QStringLiteral("ACC"), QStringLiteral("A")));
    auto late =
        test::finished(bundles.save(QStringLiteral("ACC"), QStringLiteral("A"), QByteArrayLiteral("{\"v\":2}")));
    awaitTask(std::move(early));
    awaitTask(std::move(clearing));
    // The second save still has its 40 ms write ahead when the clear ends, so this check falls in
    // the gap between them, where no bundle may exist.
    EXPECT_FALSE(storage->entries().contains(counterBundleKey(QStringLiteral("ACC"), QStringLiteral("A"))));
    awaitTask(std::move(late));
    EXPECT_EQ(storage->entries().value(counterBundleKey(QStringLiteral("ACC"), QStringLiteral("A"))),
              QStringLiteral("{\"v\":2}"));
}

}  // namespace
}  // namespace vyk
