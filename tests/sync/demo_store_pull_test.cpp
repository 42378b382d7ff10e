// The whole pull through the current API's gateways, from the demo store on
// 127.0.0.1 into a temporary database file.
#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/sync/master_data_sync.h"
#include "data/sync/offline_failure.h"
#include "demo_pull_support.h"
#include "domain/exception_text.h"
#include "domain/promotion/promotion_engine.h"
#include "remote/v3_gateway_fixture.h"
#include "support/demo/demo_store.h"

namespace vyk::test {
namespace {

class DemoStorePullTest : public V3GatewayTest, protected DemoPull {
protected:
    void SetUp() override { V3GatewayTest::SetUp(); }

    PosIdentity signIn() {
        AuthGatewayV3 auth(client);
        const auto sign = store->signIn();
        const auto result = awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        EXPECT_TRUE(result.value);
        if (!result.value) return {};
        token.set(result.value->accessToken);
        const auto locations = awaitTask(auth.getLocations(result.value->accountId, result.value->userId)).value;
        EXPECT_TRUE(locations && !locations->empty());
        return PosIdentity{.accountId = result.value->accountId,
                           .accountNo = result.value->accountNo,
                           .locationId = locations ? locations->front().locationId : QString(),
                           .deviceName = QStringLiteral("Quầy 1")};
    }

    /// The demo seed with one product fewer, served anew (the server deleted it).
    void serveWithout(const QString& productId) {
        Json seed = DemoStore::builtInSeed();
        Json kept = Json::array();
        for (const Json& product : seed["products"]) {
            if (QString::number(product["product_id"].get<std::int64_t>()) != productId) kept.push_back(product);
        }
        seed["products"] = kept;
        store.reset();
        store = std::make_unique<DemoStore>(service, seed);
    }

    std::unique_ptr<DemoStore> store = std::make_unique<DemoStore>(service, DemoStore::builtInSeed());
};

TEST_F(DemoStorePullTest, FullPullFillsAnEmptyTerminalThenPullsIncrementallyAndSweepsDeletedProducts) {
    const PosIdentity identity = signIn();
    ASSERT_FALSE(identity.locationId.isEmpty());
    auto sync = makeSync(std::make_shared<MasterDataGatewayV3>(client), identity);

    const auto full = awaitTask(sync->syncAll(true), std::chrono::seconds(30));
    ASSERT_TRUE(full.value) << exceptionText(full.error).toStdString();
    const std::int64_t products = count("SELECT COUNT(*) AS n FROM products");
    EXPECT_GT(products, 150);
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM product_units"), products);
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM customers"), 50);
    EXPECT_FALSE(engine->promotions().empty());
    EXPECT_FALSE(database->getSetting("pos.customer.defaultName").value_or(QString()).isEmpty());
    // The summary counts the rows the server sent, those of the other store too.
    EXPECT_TRUE(full.value->startsWith(QStringLiteral("Products: "))) << full.value->toStdString();

    // The next incremental pull asks from the stored marker less ten minutes.
    const QString marker = *database->getSetting(MasterDataSync::productMarkerKey(identity));
    service.clearRequests();
    ASSERT_TRUE(awaitTask(sync->syncAll(), std::chrono::seconds(30)).value);
    const auto sent = bodies("POST", "/api/product/search");
    ASSERT_FALSE(sent.isEmpty());
    const QString since =
        QString::fromStdString(sent.front()["params"]["filter"]["upd_dttm"]["greaterEqual"].get<std::string>());
    const auto asked = DateTime::tryParse(since);
    ASSERT_TRUE(asked) << since.toStdString();
    const DateTime expected = DateTime::tryParse(marker)->addSeconds(-600);
    EXPECT_LT(std::abs(asked->microsecondsSince(expected)), 1000000) << since.toStdString();

    // A product the server deleted goes with the next full pull.
    const QString gone =
        database->rawSelect("SELECT product_id FROM products LIMIT 1").front().text(u"product_id").value();
    serveWithout(gone);
    signIn();
    ASSERT_TRUE(awaitTask(sync->syncAll(true), std::chrono::seconds(30)).value);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM products WHERE product_id = '" + gone + "'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM products"), products - 1);
}

}  // namespace
}  // namespace vyk::test
