// End to end: a sale made while the server cannot be reached goes up to the
// demo store once it answers again, and the terminal adopts the server's id.
#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/sync_queue_table.h"
#include "data/remote/order_json_dto.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/invoice_gateway_v3.h"
#include "data/remote/v3/order_gateway_v3.h"
#include "data/remote/v3/pos_session_gateway_v3.h"
#include "data/remote/v3/util_gateway_v3.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_hub.h"
#include "remote/v3_gateway_fixture.h"
#include "support/demo/demo_store.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::DemoStore;

/// The reachability check, answered "no" while the test says the line is down.
class SwitchableUtil : public UtilGateway {
public:
    explicit SwitchableUtil(std::shared_ptr<UtilGateway> inner) : _inner(std::move(inner)) {}
    bool down = false;
    QCoro::Task<bool> ping() override {
        if (down) co_return false;
        co_return co_await _inner->ping();
    }

private:
    std::shared_ptr<UtilGateway> _inner;
};

class DemoStoreSyncTest : public test::V3GatewayTest {
protected:
    DemoStore store{service, DemoStore::builtInSeed()};
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("demo.sqlite")));
};

TEST_F(DemoStoreSyncTest, SaleMadeOfflineReachesTheStoreWhenItReturns) {
    AuthGatewayV3 auth(client);
    const auto sign = store.signIn();
    const auto session =
        awaitTask(auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}))
            .value;
    ASSERT_TRUE(session);
    token.set(session->accessToken);
    const auto locations = awaitTask(auth.getLocations(session->accountId, session->userId)).value;
    ASSERT_TRUE(locations && !locations->empty());
    const auto stores = awaitTask(auth.getStores(session->accountId, locations->front().locationId)).value;
    ASSERT_TRUE(stores && !stores->empty());
    const PosIdentity at{.accountId = session->accountId,
                         .accountNo = session->accountNo,
                         .locationId = locations->front().locationId,
                         .deviceName = QStringLiteral("Quầy 1")};

    SyncEngine::Dependencies deps;
    deps.database = database;
    deps.orders = std::make_shared<OrderGatewayV3>(client);
    deps.invoices = std::make_shared<InvoiceGatewayV3>(client);
    auto util = std::make_shared<SwitchableUtil>(std::make_shared<UtilGatewayV3>(client));
    deps.util = util;
    deps.sessions = std::make_shared<PosSessionGatewayV3>(client);
    deps.identityOf = [at] { return at; };
    deps.userNameOf = [name = session->userName] { return name; };
    deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
    deps.interval = std::chrono::hours(1);
    deps.outcomeWait = std::chrono::milliseconds(500);
    auto engine = SyncEngine::create(std::move(deps));
    std::vector<InvoiceCodeAdopted> adopted;
    QObject::connect(&engine->events(), &SyncHub::invoiceCodeAdopted,
                     [&](const InvoiceCodeAdopted& event) { adopted.push_back(event); });

    // Offline: the server does not answer the reachability check.
    util->down = true;
    engine->start();
    SaleDocument sale{.id = QStringLiteral("OFF-1"),
                      .code = QStringLiteral("BL.241205.7.00001"),
                      .accountId = at.accountId,
                      .accountNo = at.accountNo,
                      .locationId = at.locationId,
                      .storeId = stores->front().storeId,
                      .posToken = 7};
    sale.amount = Decimal(264000);
    sale.quantity = Decimal(1);
    sale.dispStatus = QStringLiteral("1");
    engine->enqueueInvoice(sale, [&] { LocalOrderRepository(*database, at.accountId).save(sale); });
    const auto offline = awaitTask(engine->awaitServerInvoiceOutcome(sale.id)).value;
    ASSERT_TRUE(offline);
    EXPECT_FALSE(offline->adopted);
    EXPECT_FALSE(offline->failure);
    EXPECT_TRUE(store.invoices().empty());

    // Back online: the next drain takes it up.
    util->down = false;
    const auto result = awaitTask(engine->pushPending()).value;
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pushed, 1) << result->lastError.value_or(QString()).toStdString();
    ASSERT_EQ(store.invoices().size(), 1u);
    ASSERT_EQ(adopted.size(), 1u);
    EXPECT_EQ(adopted[0].entityId, sale.id);
    const auto stored = database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = ?"), {sale.id});
    ASSERT_EQ(stored.size(), 1u);
    const SaleDocument kept = OrderJsonDto::decode(stored.front().text(u"payload").value_or(QString()));
    EXPECT_EQ(kept.remoteId, adopted[0].remoteId);
    EXPECT_EQ(kept.code, adopted[0].code.value_or(*sale.code));
    engine->stop();
}

}  // namespace
}  // namespace vyk
