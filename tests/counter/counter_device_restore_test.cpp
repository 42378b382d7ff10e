// Restoring a device session at start-up through the provider container: the
// same server and the store still in counter mode bring it back; another
// server or a switch turned off drop it and everything it stored.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "application/container/provider_container.h"
#include "application/counter/counter_device_session.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/shell/root_navigation.h"
#include "core/counter/counter_device_session_store.h"
#include "core/counter/counter_device_snapshot.h"
#include "core/counter/counter_secure_store.h"
#include "counter/counter_container_fixture.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "domain/secure/memory_secure_storage.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// The server the container points to. The saved snapshot spells the same address differently, and
// one test replaces it with another host.
const QString kBase = QStringLiteral("https://api.example.vn/api/");

// SetUp fills the keyring the way an earlier run would have left it, then restore() plays the
// start-up against it. The tests vary the gateway's answer or the configured address in between,
// and look at both the providers and the keyring afterwards.
class CounterDeviceRestoreTest : public test::CounterContainerTest {
protected:
    void SetUp() override {
        // An ASSERT inside a helper returns from that helper alone; this wrapper also stops SetUp,
        // which would otherwise go on to use a container that was not made.
        ASSERT_NO_FATAL_FAILURE(openContainer());
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = kBase;
        container->read(apiConfigProvider).setState(config);

        snapshot.token = QStringLiteral("device-token-abc123");
        snapshot.apiBase = QStringLiteral("  https://api.example.vn/api//");  // same server, written otherwise
        snapshot.session.accountId = QStringLiteral("ACC");
        snapshot.session.userId = QStringLiteral("7");
        snapshot.session.locationId = QStringLiteral("L1");
        // A separate store over the same keyring the container was given, so what is saved here is
        // what the restore finds.
        auto secure = std::make_shared<CounterSecureStore>(keyring);
        CounterDeviceSessionStore store(secure);
        ASSERT_TRUE(test::awaitDone(store.save(snapshot)));
        // The bundle is stored beside the session so that expectDropped can show that a drop
        // removes it as well.
        ASSERT_TRUE(test::awaitDone(
            keyring->write(counterBundleKey(QStringLiteral("ACC"), QStringLiteral("L1")), QStringLiteral("{}"))));
    }
    // The task's result is an optional inside an optional: the outer one says that the task
    // finished with a value, the inner one whether a session came back. Both kinds of nothing are
    // returned as none, but an unfinished or failed task also fails the test here.
    std::optional<Session> restore() {
        std::function<bool()> wanted = [] { return true; };
        auto result = test::awaitTask(restoreCounterDeviceSession(*container, container->aliveToken(), wanted));
        EXPECT_TRUE(result.value);
        return result.value.value_or(std::nullopt);
    }
    // A drop has to reach the state in memory and the keyring. The keyring must be wholly empty,
    // active marker included, and a failure prints the keys left behind.
    void expectDropped() {
        EXPECT_FALSE(container->read(sessionProvider).state());
        EXPECT_FALSE(container->read(authTokenProvider).state());
        EXPECT_FALSE(container->read(counterDeviceSessionActiveProvider).state());
        EXPECT_FALSE(container->read(counterDeviceSessionRestoredProvider).state());
        EXPECT_TRUE(keyring->entries().isEmpty()) << keyring->entries().keys().join(u',').toStdString();
    }

    CounterDeviceSnapshot snapshot;
};

TEST_F(CounterDeviceRestoreTest, TheSameServerBringsTheSessionBackAndAnUnreachableOneKeepsIt) {
    gateway->answer.reset();  // the server cannot be asked: the saved session is trusted
    const auto session = restore();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->locationId, QStringLiteral("L1"));
    EXPECT_EQ(container->read(authTokenProvider).state(), snapshot.token);
    // The gateway gave no answer, yet the role switch and counter mode both read as on after the
    // restore.
    EXPECT_TRUE(container->read(rolePermFeatureProvider).state());
    EXPECT_TRUE(container->read(counterDeviceSessionRestoredProvider).state());
    EXPECT_TRUE(container->read(counterModeProvider));
    EXPECT_FALSE(container->read(counterOperatorProvider));  // locked until someone unlocks
}

TEST_F(CounterDeviceRestoreTest, ASwitchTurnedOffDropsEverything) {
    // False is a real answer, unlike the empty optional of the test above, and so it ends the
    // saved session.
    gateway->answer = false;
    EXPECT_FALSE(restore());
    expectDropped();
}

TEST_F(CounterDeviceRestoreTest, AnotherServerDropsTheSnapshot) {
    ApiConfig config = container->read(apiConfigProvider).state();
    config.v3BaseUrl = QStringLiteral("https://other.example.vn/api/");
    container->read(apiConfigProvider).setState(config);
    // With the switch on, the changed address is the one reason left for the drop.
    gateway->answer = true;
    EXPECT_FALSE(restore());
    expectDropped();
}

TEST_F(CounterDeviceRestoreTest, TheKeeperSendsARestoredTerminalBackToSignInWhenTheServerSaysOff) {
    gateway->answer = true;
    ASSERT_TRUE(restore());
    QStringList routes;
    // The recorder is mounted before the keeper exists, so no navigation can be missed.
    container->read(rootNavigationProvider)->mount([&](const QString& route) { routes << route; });
    // Someone stands at the counter, so that the empty operator at the end proves it was cleared.
    container->read(counterOperatorNotifierProvider).set(CounterOperator{QStringLiteral("5"), {}, {}, {}, {}});
    // Read for its effect: the keeper has to exist before the parameters reload, or nothing would
    // react to them.
    container->read(counterDeviceKeeperProvider);

    // A reload that only finds the stored copy changes nothing.
    gateway->answer.reset();
    // Invalidating discards the loaded parameters, and awaiting the future runs the reload to its
    // end before the check.
    container->invalidate(systemParamsProvider);
    test::awaitTask(container->future(systemParamsProvider));
    EXPECT_TRUE(container->read(sessionProvider).state());

    // The server's own answer for this store: back to sign-in.
    gateway->answer = false;
    container->invalidate(systemParamsProvider);
    test::awaitTask(container->future(systemParamsProvider));
    // The keeper may still be at work when the reload ends. Its move to sign-in comes last, so
    // once the route is there the checks below see the final state.
    ASSERT_TRUE(test::waitUntil([&] { return !routes.isEmpty(); }));
    EXPECT_EQ(routes, QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(container->read(counterOperatorProvider));
    expectDropped();
}

}  // namespace
}  // namespace vyk
