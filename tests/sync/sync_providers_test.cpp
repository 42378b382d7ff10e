#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/sync_engine.h"
#include "memory_gateways.h"

namespace vyk::test {
namespace {

Session cashierAt(const QString& locationId) {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u7");
    s.username = QStringLiteral("lan");
    s.locationId = locationId;
    return s;
}

class SyncProvidersTest : public ::testing::Test {
protected:
    std::vector<Override> overrides() {
        return {databaseProvider.overrideWithValue(database),
                orderGatewayProvider.overrideWithValue(std::shared_ptr<OrderGateway>(orders)),
                invoiceGatewayProvider.overrideWithValue(std::shared_ptr<InvoiceGateway>(invoices)),
                utilGatewayProvider.overrideWithValue(std::shared_ptr<UtilGateway>(util)),
                posSessionGatewayProvider.overrideWithValue(std::shared_ptr<PosSessionGateway>(sessions)),
                // A back end without customer upload: the engine runs all the same.
                customerUploadGatewayProvider.overrideWith([](const Ref&) -> std::shared_ptr<CustomerUploadGateway> {
                    throw NoGatewayError("customerUploadGatewayProvider");
                })};
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("providers.sqlite")));
    std::shared_ptr<MemoryOrderGateway> orders = std::make_shared<MemoryOrderGateway>();
    std::shared_ptr<MemoryInvoiceGateway> invoices = std::make_shared<MemoryInvoiceGateway>();
    std::shared_ptr<MemoryUtilGateway> util = std::make_shared<MemoryUtilGateway>();
    std::shared_ptr<MemorySessionGateway> sessions = std::make_shared<MemorySessionGateway>();
};

TEST_F(SyncProvidersTest, EngineRunsForTheSessionAndIsReplacedWithIt) {
    ProviderContainer container(overrides());
    EXPECT_EQ(container.read(customerUploaderProvider), nullptr);  // no customer upload gateway
    auto signedOut = container.read(syncEngineProvider);
    ASSERT_NE(signedOut, nullptr);
    EXPECT_FALSE(signedOut->isStopped());  // created, not started: kicks still drain

    container.read(sessionProvider).set(cashierAt(QStringLiteral("L")));
    auto engine = container.read(syncEngineProvider);
    ASSERT_NE(engine, signedOut);
    EXPECT_TRUE(signedOut->isStopped());

    SaleDocument invoice{.id = QStringLiteral("I1"),
                         .code = QStringLiteral("BL.1"),
                         .accountId = QStringLiteral("A1"),
                         .locationId = QStringLiteral("L")};
    engine->enqueueInvoice(invoice, [&] { LocalOrderRepository(*database, QStringLiteral("A1")).save(invoice); });
    EXPECT_EQ(invoices->documents.calls.size(), 1u);
    EXPECT_EQ(invoices->documents.calls[0].code, QStringLiteral("BL.1"));
}

TEST_F(SyncProvidersTest, NoEngineWithoutUploadGateways) {
    // A back end that offers neither orders nor invoices.
    ProviderContainer container(
        {databaseProvider.overrideWithValue(database),
         orderGatewayProvider.overrideWith([](const Ref&) -> std::shared_ptr<OrderGateway> {
             throw NoGatewayError("orderGatewayProvider");
         }),
         invoiceGatewayProvider.overrideWith([](const Ref&) -> std::shared_ptr<InvoiceGateway> {
             throw NoGatewayError("invoiceGatewayProvider");
         })});
    EXPECT_EQ(container.read(syncEngineProvider), nullptr);
}

}  // namespace
}  // namespace vyk::test
