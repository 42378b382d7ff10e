// The whole pull through the intermediate JSON service's gateways, from the
// demo store on 127.0.0.1 into a temporary database file.
#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/remote/modern/auth_gateway_json.h"
#include "data/remote/modern/invoice_gateway_json.h"
#include "data/remote/modern/master_data_gateway_json.h"
#include "data/remote/modern/pos_token_gateway_json.h"
#include "data/sync/master_data_sync.h"
#include "demo_pull_support.h"
#include "domain/catalog/auth_result.h"
#include "domain/exception_text.h"
#include "domain/promotion/promotion_engine.h"
#include "remote/modern_gateway_fixture.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_store.h"

namespace vyk::test {
namespace {


// The fixture base supplies the fake service and the client, and the pull helper supplies the
// database and the shared checks. A test signs in, registers, pulls and uploads through the JSON
// gateways in that order, since each step uses results of the one before.
class DemoStoreModernPullTest : public ModernGatewayTest, protected DemoPull {
protected:
    void SetUp() override {
        // The base has to be set up first; its client is then replaced by one that points at the
        // demo store.
        ModernGatewayTest::SetUp();
        client = clientFor(store.modernBaseUrl());
    }

    /// Signs in with the seed's owner and opens the restaurant.
    PosIdentity signIn() {
        // The gateway is needed only here. What the later steps use is the returned identity and
        // the shared client.
        AuthGatewayJson auth(client);
        const auto sign = store.signIn();
        const auto result = awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        EXPECT_TRUE(result.value) << exceptionText(result.error).toStdString();
        // An empty identity marks the failure, and the test's first assertion ends the run on it.
        if (!result.value) return {};
        const auto locations = awaitTask(auth.getLocations(result.value->accountId, result.value->userId)).value;
        EXPECT_TRUE(locations && locations->size() == 2u);
        const auto stores = awaitTask(auth.getStores(result.value->accountId, DemoStore::kRestaurantId)).value;
        EXPECT_TRUE(stores && !stores->empty());
        const auto detail = awaitTask(auth.getLocationDetail(DemoStore::kRestaurantId)).value;
        // The outer value says that the call succeeded, the inner one that the location was found;
        // both are checked before the name is read.
        EXPECT_TRUE(detail && *detail && (*detail)->locationName == QStringLiteral("Quán Phở Sài Gòn"));
        return PosIdentity{.accountId = result.value->accountId,
                           .accountNo = result.value->accountNo,
                           .locationId = DemoStore::kRestaurantId,
                           .deviceName = QStringLiteral("Quầy 1")};
    }

    // The service belongs to the base class and therefore exists before this member is built on
    // it.
    DemoStore store{service, DemoStore::builtInSeed()};
};

TEST_F(DemoStoreModernPullTest, SignInRegisterAndPullTheRestaurantThenABlankReplyRemovesNothing) {
    const PosIdentity identity = signIn();
    ASSERT_FALSE(identity.accountId.isEmpty());

    PosTokenGatewayJson enrol(client);
    const std::int64_t token = registerTwoTerminals(enrol, identity);
    ASSERT_GT(token, 0);

    // Server lookups keep their default here and stay on.
    auto sync = makeSync(std::make_shared<MasterDataGatewayJson>(client), identity);
    const std::int64_t products = pullEverything(*sync);
    // Looks at the traffic the pull has just caused: customers are fetched in pages, and the first
    // request must ask for 2000 at a time. The emptiness check protects front().
    const auto sent = service.requestsTo(
        "GET", QStringLiteral("/modern/main/accounts/") + identity.accountId + QStringLiteral("/customers/paged"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.front().queryItems().queryItemValue("pageSize"), QStringLiteral("2000"));

    // A blank catalogue reply on a full pull reports no count: nothing is swept.
    const QString byDate = QStringLiteral("/modern/main/accounts/") + identity.accountId +
                           QStringLiteral("/locations/") + DemoStore::kRestaurantId + QStringLiteral("/products/byDate");
    // Needs the exact path of the full pull, and the product count from the pull above as the
    // number that must not change.
    expectABlankCatalogueSweepsNothing(service, byDate, *sync, products);

    // A sale of the pulled catalogue reaches the service.
    InvoiceGatewayJson invoices(client);
    // Runs after the pull, because the invoice takes its product from the local table and its code
    // from the token.
    expectUploaded(invoices, identity, invoiceOfThePulledCatalogue(identity, token), store);
}

}  // namespace
}  // namespace vyk::test
