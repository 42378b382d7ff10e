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

const QString kRestaurantId = QStringLiteral("2024120500010000002");

class DemoStoreModernPullTest : public ModernGatewayTest {
protected:
    void SetUp() override {
        ModernGatewayTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        client = clientFor(store.modernBaseUrl());
        database = std::make_shared<db::PosDatabase>(dir.filePath("pos.sqlite"));
    }

    /// Signs in with the seed's owner and opens the restaurant.
    PosIdentity signIn() {
        AuthGatewayJson auth(client);
        const auto sign = store.signIn();
        const auto result = awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        EXPECT_TRUE(result.value) << exceptionText(result.error).toStdString();
        if (!result.value) return {};
        const auto locations = awaitTask(auth.getLocations(result.value->accountId, result.value->userId)).value;
        EXPECT_TRUE(locations && locations->size() == 2u);
        const auto stores = awaitTask(auth.getStores(result.value->accountId, kRestaurantId)).value;
        EXPECT_TRUE(stores && !stores->empty());
        const auto detail = awaitTask(auth.getLocationDetail(kRestaurantId)).value;
        EXPECT_TRUE(detail && *detail && (*detail)->locationName == QStringLiteral("Quán Phở Sài Gòn"));
        return PosIdentity{.accountId = result.value->accountId,
                           .accountNo = result.value->accountNo,
                           .locationId = kRestaurantId,
                           .deviceName = QStringLiteral("Quầy 1")};
    }

    std::shared_ptr<MasterDataSync> makeSync(const PosIdentity& identity) {
        return makeDemoPullSync(database, std::make_shared<MasterDataGatewayJson>(client), engine, identity);
    }

    std::int64_t count(const QString& sql) { return database->rawSelect(sql).front().integer(u"n").value_or(-1); }

    DemoStore store{service, DemoStore::builtInSeed()};
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<PromotionEngine> engine = std::make_shared<PromotionEngine>();
};

TEST_F(DemoStoreModernPullTest, SignInRegisterAndPullTheRestaurantThenABlankReplyRemovesNothing) {
    const PosIdentity identity = signIn();
    ASSERT_FALSE(identity.accountId.isEmpty());

    // Two terminals of one store get two tokens.
    PosTokenGatewayJson enrol(client);
    const PosDevice first{.posSerial = QStringLiteral("SER-A"), .posName = QStringLiteral("POS"), .posType = {}};
    const PosDevice second{.posSerial = QStringLiteral("SER-B"), .posName = QStringLiteral("POS"), .posType = {}};
    const auto a = awaitTask(enrol.registerPos(identity, first, {}, QStringLiteral("owner"))).value;
    const auto b = awaitTask(enrol.registerPos(identity, second, {}, QStringLiteral("owner"))).value;
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);

    auto sync = makeSync(identity);
    const auto full = awaitTask(sync->syncAll(true), std::chrono::seconds(30));
    ASSERT_TRUE(full.value) << exceptionText(full.error).toStdString();
    const std::int64_t products = count("SELECT COUNT(*) AS n FROM products");
    EXPECT_GT(products, 20);
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM customers"), 50);
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM dining_tables"), 0);
    EXPECT_FALSE(engine->promotions().empty());
    const auto sent = service.requestsTo(
        "GET", QStringLiteral("/modern/main/accounts/") + identity.accountId + QStringLiteral("/customers/paged"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.front().queryItems().queryItemValue("pageSize"), QStringLiteral("2000"));

    // A blank catalogue reply on a full pull reports no count: nothing is swept.
    const QString byDate = QStringLiteral("/modern/main/accounts/") + identity.accountId +
                           QStringLiteral("/locations/") + kRestaurantId + QStringLiteral("/products/byDate");
    service.enqueue("GET", byDate, FakeReply::empty(200));
    ASSERT_TRUE(awaitTask(sync->syncAll(true), std::chrono::seconds(30)).value);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM products"), products);

    // A sale of the pulled catalogue reaches the service.
    const QString productId =
        database->rawSelect("SELECT product_id FROM products LIMIT 1").front().text(u"product_id").value();
    const SaleDocument invoice = demoInvoice(identity, *a, productId);
    InvoiceGatewayJson invoices(client);
    const auto saved = awaitTask(invoices.saveInvoiceWithLog(identity, invoice));
    ASSERT_TRUE(saved.value && saved.value->ok) << exceptionText(saved.error).toStdString();
    const auto& held = store.olderDocuments().all(demo::DemoOlderDocuments::Kind::invoice);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.front().document.code, invoice.code);
}

}  // namespace
}  // namespace vyk::test
