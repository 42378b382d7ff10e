// The providers of the master-data pull and of the invoice rules.
#include "application/providers/master_data_providers.h"
#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/invoice_rule_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "core/session.h"
#include "data/local/invoice_rule_store.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

// Runs the application's own providers in a ProviderContainer, with the database, the gateway and
// the picture folder replaced, and drives them by setting sessions. The session decides which
// MasterDataSync and which rule bundle are current, so the tests change the store or the feature
// switch and read the provider again to see what it became. Bundles load asynchronously, which is
// why short pauses let the event loop run before the state is checked. The stored bundles differ
// by version, and that tells which load won.
Session sessionAt(const QString& accountId, const QString& locationId) {
    Session s;
    s.accountId = accountId;
    s.accountNo = QStringLiteral("N") + accountId;
    s.userId = QStringLiteral("u1");
    s.username = QStringLiteral("lan");
    s.locationId = locationId;
    return s;
}

// The version is the only field filled in, as it is all the tests compare.
RuleBundle versioned(const QString& version) {
    RuleBundle bundle;
    bundle.version = version;
    return bundle;
}

class MasterDataProvidersTest : public PullFixture {
protected:
    std::vector<Override> overrides() {
        // No picture cache: the prefetch after a pull must not reach the
        // default server nor the user's own folders.
        return {databaseProvider.overrideWithValue(database),
                masterDataGatewayProvider.overrideWithValue(std::shared_ptr<MasterDataGateway>(gateway)),
                productImageRootProvider.overrideWithValue(
                    []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })};
    }
};

TEST_F(MasterDataProvidersTest, EachSessionGetsANewPullAndTheOldOneIsDisposed) {
    ProviderContainer container(overrides());
    container.read(sessionProvider).set(sessionAt("acc", "L1"));
    auto first = container.read(masterDataSyncProvider);
    ASSERT_NE(first, nullptr);
    // The account stays the same and only the store changes; that alone must replace the pull.
    container.read(sessionProvider).set(sessionAt("acc", "L2"));
    auto second = container.read(masterDataSyncProvider);
    EXPECT_NE(first, second);
    // The first object is still held here, so what is checked is that the provider disposed it,
    // not that it was destroyed.
    EXPECT_TRUE(first->disposed());
    EXPECT_FALSE(second->disposed());

    // The pull publishes its progress and ends it with done.
    gateway->productPages[0] = productPage(0, 2, 2);
    ASSERT_TRUE(awaitTask(second->syncAll()).value);
    EXPECT_EQ(container.read(syncProgressProvider).state().stage, SyncStage::done);
    // The rows land under L2, so the second pull works for the store of the new session.
    EXPECT_EQ(count("products", "location_id = 'L2'"), 2);
}

TEST_F(MasterDataProvidersTest, ShellHooksBindAndStartThePeriodicPull) {
    ProviderContainer container(overrides());
    container.read(sessionProvider).set(sessionAt("acc", "L1"));
    auto hooks = ShellNeighbours::inert();
    // The hooks start out inert; the binding and the periodic pull used below come from this call.
    installMasterDataHooks(*hooks, container);
    ASSERT_TRUE(settle(hooks->bindLocalDataToSession("acc", "L1", std::nullopt)).finished);
    EXPECT_EQ(database->getSetting("customers.ownerAccountId"), QStringLiteral("acc"));
    hooks->startPeriodicPull();
    // The hook and this read reach the same sync object through the container, so the periodic
    // state set by one is visible to the other.
    EXPECT_TRUE(container.read(masterDataSyncProvider)->periodicPullRunning());
    hooks->stopPeriodicPull();
    EXPECT_FALSE(container.read(masterDataSyncProvider)->periodicPullRunning());
}

TEST_F(MasterDataProvidersTest, BundleNotifierLoadsTheStoredBundleUnlessAPulledOneCameFirst) {
    // Both stores get a bundle under one account, so a load for the wrong store shows up as the
    // wrong version.
    db::InvoiceRuleStore(*database).storeRuleBundle("acc", "L1", versioned("stored-L1"));
    db::InvoiceRuleStore(*database).storeRuleBundle("acc", "L2", versioned("stored-L2"));
    ProviderContainer container(overrides());
    auto& bundle = container.read(invoiceRuleBundleProvider);
    // Without a session and before the feature is switched on there is nothing to load.
    EXPECT_FALSE(bundle.state().has_value());

    container.read(invoiceRulesFeatureProvider).set(true);
    container.read(sessionProvider).set(sessionAt("acc", "L1"));
    // This read lets the provider react to the new session and begin its load; the pause then
    // gives the load time to finish.
    container.read(invoiceRuleBundleProvider);
    pause(std::chrono::milliseconds(20));
    ASSERT_TRUE(container.read(invoiceRuleBundleProvider).state().has_value());
    EXPECT_EQ(container.read(invoiceRuleBundleProvider).state()->version, QStringLiteral("stored-L1"));

    // Two quick store changes: only the load for the final store counts.
    container.read(sessionProvider).set(sessionAt("acc", "L2"));
    // Reading between the two changes gives the load for L2 a chance to begin. Its late result
    // would replace stored-L1 if outdated loads were not dropped.
    container.read(invoiceRuleBundleProvider);
    container.read(sessionProvider).set(sessionAt("acc", "L1"));
    container.read(invoiceRuleBundleProvider);
    pause(std::chrono::milliseconds(20));
    EXPECT_EQ(container.read(invoiceRuleBundleProvider).state()->version, QStringLiteral("stored-L1"));

    // A bundle the pull publishes before the load finishes stays in force.
    container.read(sessionProvider).set(sessionAt("acc", "L2"));
    // The state is set before the event loop runs again, so the load of stored-L2 is still open.
    // After the pause its result must not have replaced the pulled version.
    container.read(invoiceRuleBundleProvider).setState(versioned("pulled"));
    pause(std::chrono::milliseconds(20));
    EXPECT_EQ(container.read(invoiceRuleBundleProvider).state()->version, QStringLiteral("pulled"));

    // The feature switched off leaves no bundle.
    container.read(invoiceRulesFeatureProvider).set(false);
    container.read(invoiceRuleBundleProvider);
    pause(std::chrono::milliseconds(20));
    // The state before was the pulled bundle, so switching off also clears a bundle that was set
    // from outside and not loaded.
    EXPECT_FALSE(container.read(invoiceRuleBundleProvider).state().has_value());
}

}  // namespace
}  // namespace vyk::test
