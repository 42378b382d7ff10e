/*
 * Tests the providers derived from the signed-in session: scope, role, permissions, repositories,
 * order calculator, invoice codes and gateways. A typical test builds a ProviderContainer with
 * overrides, writes a Session into sessionProvider, then reads or listens to what depends on it.
 * The fixture holds one SQLite file and one fake token gateway, which the test body and the
 * container share. Teardown expects no element or container to be left, so containers and
 * subscriptions have to be locals of the test body.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/without_back_end.h"
#include "application/access/permission_guards.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/pending_sync_provider.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "core/guard_host.h"
#include "data/local/pos_database.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/repositories/local_order_repository.h"
#include "domain/gateway/pos_token_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/gateway/product_image_gateway.h"
#include "domain/repository/settings_repository.h"
#include "domain/sale/order_calculator.h"
#include "domain/sale/sale_document.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

// Builds the signed-in user of these tests. The role is filed under key "0", not under locationId,
// yet it gives manager rights at L1. With "L1" the scope key becomes "A1|u7|L1"; accountNo and
// username take no part in it.
Session managerAt(const QString& locationId) {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u7");
    s.username = QStringLiteral("lan");
    s.locationId = locationId;
    s.userType = QStringLiteral("2");
    s.rolesByLocation = {{QStringLiteral("0"), {QStringLiteral("QLCH")}}};
    return s;
}

/// A screen that records its snack bars.
class RecordingHost : public GuardHost {
public:
    bool isShown() const override { return shown; }
    void showSnackBar(const QString& text) override { snacks.push_back(text); }
    // Public so that a test can flip it halfway, as if the screen had gone away while a guard was
    // still running.
    bool shown = true;
    QStringList snacks;
};

/// Previews the given code, or fails.
class PreviewGateway : public PosTokenGateway {
public:
    // Ignores its arguments. The 3 differs from the 7 that the invoice test stores, so a document
    // carrying 7 proves that the stored token was used and no new enrolment took place.
    QCoro::Task<std::int64_t> registerPos(PosIdentity, PosDevice, std::optional<std::int64_t>, QString) override {
        co_return 3;
    }
    QCoro::Task<std::optional<QString>> previewInvoiceCode(PosIdentity) override {
        // Suspends for real, so callers meet a pending future first. The code is looked at after
        // the wait, which means that the value at resumption counts.
        co_await QCoro::sleepFor(5ms);
        if (!code) throw std::runtime_error("preview refused");
        co_return code;
    }
    // Empty means that the preview throws; callers never receive an empty optional from this fake.
    std::optional<QString> code;
};

class SessionGraph : public ::testing::Test {
protected:
    // Both overrides hand over the fixture's own objects, so a setting saved through database or a
    // change to tokenGateway->code is seen by the container under test.
    std::vector<Override> overrides() {
        return test::withoutDocumentBackEnd(
            {databaseProvider.overrideWithValue(database), posTokenGatewayProvider.overrideWithValue(tokenGateway)});
    }
    // Runs after the locals of the test body are destroyed but before the fixture's members are. A
    // count above zero therefore points to an element or container that outlived its test.
    void TearDown() override {
        EXPECT_EQ(ElementBase::liveCount(), 0);
        EXPECT_EQ(ProviderContainer::liveCount(), 0);
    }

    // Must stay declared before database: the database path is built from it, and reverse
    // destruction releases the fixture's hold on the database before the folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("graph.sqlite")));
    std::shared_ptr<PreviewGateway> tokenGateway = std::make_shared<PreviewGateway>();
};

TEST_F(SessionGraph, SignInAndOutCascadeInOrder) {
    ProviderContainer container(overrides());
    std::vector<std::string> heard;
    // The listeners write into heard by reference, so heard is declared before subs and outlives
    // every subscription. The generic parameter lets one helper serve providers of different value
    // types.
    auto record = [&](const char* name) { return [&heard, name](const auto&) { heard.push_back(name); }; };
    std::vector<Subscription> subs;
    subs.push_back(container.listen(sessionScopeProvider, record("scope")));
    subs.push_back(container.listen(currentRoleProvider, record("role")));
    subs.push_back(container.listen(canProvider(Permission::editPrice), record("canEditPrice")));
    subs.push_back(container.listen(orderRepositoryProvider, record("orders")));
    subs.push_back(container.listen(orderCalculatorProvider, record("calculator")));
    subs.push_back(container.listen(productListProvider, record("products")));
    // Subscribed last but expected first in heard. Likewise "orders" is expected ahead of
    // "canEditPrice" although it subscribed later, so the check covers the order of the graph and
    // not that of subscription.
    subs.push_back(container.listen(sessionProvider, record("session")));
    EXPECT_FALSE(container.read(canProvider(Permission::editPrice)));
    auto calculatorSignedOut = container.read(orderCalculatorProvider);

    // The bearer token and the basic strategy are installed by hand so that the sign-out further
    // down has something to clear.
    container.read(authTokenProvider).set(QStringLiteral("bearer-token-123456"));
    container.read(legacyAuthInterceptorProvider)
        ->setStrategy(std::make_shared<BasicAuthStrategy>(QStringLiteral("1001"), QStringLiteral("lan"),
                                                          QStringLiteral("secret-pass-1")));
    container.read(sessionProvider).set(managerAt(QStringLiteral("L1")));
    // Every watcher was rebuilt before set() returned; listeners heard after,
    // dependencies before dependents.
    EXPECT_TRUE(container.read(canProvider(Permission::editPrice)));
    EXPECT_NE(container.read(orderCalculatorProvider), calculatorSignedOut);
    EXPECT_EQ(heard, (std::vector<std::string>{"session", "scope", "role", "orders", "canEditPrice", "calculator",
                                               "products"}));
    EXPECT_EQ(container.read(sessionScopeProvider), QStringLiteral("A1|u7|L1"));

    heard.clear();
    // This single write has to empty the scope, withdraw the permission and drop both credentials;
    // the test clears none of them itself.
    container.read(sessionProvider).set(std::nullopt);
    EXPECT_EQ(container.read(sessionScopeProvider), QString());
    EXPECT_FALSE(container.read(canProvider(Permission::editPrice)));
    EXPECT_FALSE(container.read(authTokenProvider).state());
    EXPECT_FALSE(container.read(legacyAuthInterceptorProvider)->strategy());
    EXPECT_EQ(heard.front(), "session");
    // One sign-out may tell a scope listener only once, however many providers are rebuilt along
    // the way.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "scope"), 1);
}

TEST_F(SessionGraph, ScopeWatchersIgnoreChangesOutsideTheKey) {
    ProviderContainer container(overrides());
    int scopes = 0;
    auto sub = container.listen(sessionScopeProvider, [&](const QString&) { ++scopes; });
    container.read(sessionProvider).set(managerAt(QStringLiteral("L1")));
    // Same account, user and location but another location name: the key stays "A1|u7|L1", so the
    // count remains 1. Moving to L2 changes the key and brings it to 2.
    Session renamed = managerAt(QStringLiteral("L1"));
    renamed.locationName = QStringLiteral("New name");
    container.read(sessionProvider).set(renamed);
    EXPECT_EQ(scopes, 1);
    container.read(sessionProvider).set(managerAt(QStringLiteral("L2")));
    EXPECT_EQ(scopes, 2);
}

TEST_F(SessionGraph, GuardsExplainRefusalsOnlyWhileShown) {
    CounterPermissionSet operatorSet{false, {QStringLiteral("Thu ngân")}, {QStringLiteral("counter.sell")}};
    SystemParams params;
    params.inventorySellReduction = true;
    params.sellReturn = false;
    // The operator holds this key while sellReturn is off, so a missing key cannot be the reason
    // for the refusal below.
    operatorSet.keys.insert(QStringLiteral("counter.return"));
    ProviderContainer counter({counterPermissionsProvider.overrideWithValue(operatorSet),
                               counterModeProvider.overrideWithValue(true),
                               systemParamsProvider.overrideWithValue(
                                   LoadedSystemParams{params, SystemParamsSource::server, QStringLiteral("L1")})});
    RecordingHost host;
    EXPECT_TRUE(ensureCounterAction(host, counter, QStringLiteral("counter.sell")));
    EXPECT_FALSE(ensureCounterAction(host, counter, QStringLiteral("counter.return")));  // silent
    EXPECT_TRUE(host.snacks.isEmpty());
    // The counter message, not the discount text, even with the store switch on.
    EXPECT_FALSE(ensureCanApplyReduction(host, counter, deniedInvoiceReduction));
    ASSERT_EQ(host.snacks.size(), 1);
    EXPECT_TRUE(host.snacks[0].contains(QStringLiteral("Thu ngân")));
    // With a counter set in force the guard words its own message and drops the caller's text. The
    // plain container below shows the opposite case.
    EXPECT_FALSE(ensurePermission(host, counter, Permission::voidOrder, QStringLiteral("caller text")));
    EXPECT_FALSE(host.snacks.contains(QStringLiteral("caller text")));
    // A hidden host changes only the message: the guard still returns false, so the caller must
    // still stop.
    host.shown = false;
    host.snacks.clear();
    EXPECT_FALSE(ensureCanEditPrice(host, counter));
    EXPECT_TRUE(host.snacks.isEmpty());

    // No overrides, hence no counter set: counter.sell passes even for a user without roles, and
    // other permissions depend on the session alone.
    ProviderContainer plain;
    Session cashier = managerAt(QStringLiteral("L1"));
    cashier.rolesByLocation.clear();
    plain.read(sessionProvider).set(cashier);
    host.shown = true;
    EXPECT_TRUE(ensureCounterAction(host, plain, QStringLiteral("counter.sell")));
    EXPECT_FALSE(ensurePermission(host, plain, Permission::manageCustomers, QStringLiteral("no customers")));
    // Comparing the whole list also proves that the allowed counter.sell call left no message
    // behind.
    EXPECT_EQ(host.snacks, QStringList{QStringLiteral("no customers")});
    EXPECT_TRUE(ensurePermission(host, plain, Permission::fullSync, QStringLiteral("x")));
}

TEST_F(SessionGraph, CanFollowsTheCounterSetForKeyedPermissionsOnly) {
    // An empty set differs from no set at all. It refuses sell even to a manager, while fullSync
    // and manageProducts still follow the manager's role.
    ProviderContainer container({counterPermissionsProvider.overrideWithValue(CounterPermissionSet{})});
    container.read(sessionProvider).set(managerAt(QStringLiteral("L1")));
    EXPECT_FALSE(container.read(canProvider(Permission::sell)));  // nobody at the counter
    EXPECT_TRUE(container.read(canProvider(Permission::fullSync)));
    EXPECT_TRUE(container.read(canProvider(Permission::manageProducts)));
}

// Turns the void task into one with a result for awaitTask. Both references are kept across
// suspension, so the container and the document must outlive the task; callers wait for it at
// once.
QCoro::Task<int> assigned(ProviderContainer& container, SaleDocument& document) {
    co_await assignInvoiceCode(container, document);
    co_return 0;
}

TEST_F(SessionGraph, InvoiceCodesFromTheServerPreviewOrTheLocalCounter) {
    database->setSetting(QStringLiteral("pos.token"), QStringLiteral("7"));
    SaleDocument taken;
    taken.id = QStringLiteral("d1");
    taken.code = QStringLiteral("SRV.00001");
    taken.locationId = QStringLiteral("L1");
    // Saved under A1, the account that managerAt signs in, so the preview finds SRV.00001 already
    // used on this device and moves on to SRV.00002.
    LocalOrderRepository(*database, QStringLiteral("A1")).save(taken);
    tokenGateway->code = QStringLiteral("SRV.00001");

    ProviderContainer container(overrides());
    container.read(sessionProvider).set(managerAt(QStringLiteral("L1")));
    const auto& serverCell = nextInvoiceCodePreviewProvider(QStringLiteral("d2"));
    // The listener keeps the cell alive while its future is pending and until the assignment has
    // read it. Cancelling it below removes the cell.
    auto serverSub = container.listen(serverCell, [](const auto&) {});
    auto preview = test::awaitTask(container.future(serverCell));
    EXPECT_EQ(preview.value, (InvoiceCodePreview{QStringLiteral("SRV.00002"), true}));
    SaleDocument document;
    document.id = QStringLiteral("d2");
    document.locationId = QStringLiteral("L1");
    // The document id equals the key of the previewed cell, "d2", so the code assigned is the one
    // that was shown.
    test::awaitTask(assigned(container, document));
    EXPECT_EQ(document.code, QStringLiteral("SRV.00002"));
    EXPECT_EQ(document.posToken, 7);
    serverSub.cancel();
    EXPECT_FALSE(container.exists(serverCell));  // goes with its last watcher

    // A refused preview falls back to the local counter, which the code then takes.
    tokenGateway->code.reset();
    const auto& localCell = nextInvoiceCodePreviewProvider(QStringLiteral("d3"));
    auto localSub = container.listen(localCell, [](const auto&) {});
    auto local = test::awaitTask(container.future(localCell));
    ASSERT_TRUE(local.value);
    EXPECT_FALSE(local.value->fromServer);
    // The ending is the stored token 7 followed by the first counter value padded to five digits.
    // The part before it is left unchecked.
    EXPECT_TRUE(local.value->code.endsWith(QStringLiteral(".7.00001")));
    SaleDocument next;
    next.id = QStringLiteral("d3");
    next.locationId = QStringLiteral("L1");
    test::awaitTask(assigned(container, next));
    EXPECT_EQ(next.code, local.value->code);
    // A document that has a code keeps it and its token.
    next.posToken = 0;
    test::awaitTask(assigned(container, next));
    EXPECT_EQ(next.posToken, 0);
}

TEST_F(SessionGraph, PendingUploadsGoWithTheirLastListener) {
    ProviderContainer container(overrides());
    auto sub = container.listen(pendingSyncProvider, [](const auto&) {});
    auto docs = test::awaitTask(container.future(pendingSyncProvider));
    ASSERT_TRUE(docs.value);
    EXPECT_TRUE(docs.value->empty());
    sub.cancel();
    EXPECT_FALSE(container.exists(pendingSyncProvider));
    // The database provider stays after its dependent has gone, so disposal on the last cancel
    // does not spread to it.
    EXPECT_TRUE(container.exists(databaseProvider));
}

TEST_F(SessionGraph, GatewaysWithoutABackEndSayNoGateway) {
    ProviderContainer container;
    // The current API serves every group; the legacy service offers no pictures.
    EXPECT_NE(container.read(orderGatewayProvider), nullptr);
    // Edits a copy and writes it back whole, so masterData is the only group that moves to the
    // legacy service.
    ApiConfig legacyMasterData = container.read(apiConfigProvider).state();
    legacyMasterData.masterData = ApiBackend::legacy;
    container.read(apiConfigProvider).setState(legacyMasterData);
    EXPECT_THROW(container.read(productImageGatewayProvider), NoGatewayError);
    // An enrolment that fails leaves the token at 1 once signed in.
    class RefusingTokenGateway : public PreviewGateway {
    public:
        // Without co_await or co_return this is an ordinary function, so the exception leaves the
        // call itself and no task is ever returned. The provider has to cope with that too.
        QCoro::Task<std::int64_t> registerPos(PosIdentity, PosDevice, std::optional<std::int64_t>, QString) override {
            throw std::runtime_error("enrolment refused");
        }
    };
    // The database holds no pos.token here, unlike in the invoice test, so the token has to come
    // from an enrolment.
    ProviderContainer signedIn({databaseProvider.overrideWithValue(database),
                                posTokenGatewayProvider.overrideWithValue(std::make_shared<RefusingTokenGateway>())});
    signedIn.read(sessionProvider).set(managerAt(QStringLiteral("L1")));
    EXPECT_EQ(test::awaitTask(signedIn.future(posTokenProvider)).value, 1);
}

}  // namespace
}  // namespace vyk
