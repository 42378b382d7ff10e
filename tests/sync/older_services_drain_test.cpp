// End to end: the upload engine drains orders and invoices to the demo store
// with the orders group on the legacy XML service, then on the intermediate
// JSON service.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "core/app_log.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/legacy/invoice_gateway_legacy.h"
#include "data/remote/legacy/order_gateway_legacy.h"
#include "data/remote/modern/invoice_gateway_json.h"
#include "data/remote/modern/order_gateway_json.h"
#include "data/remote/order_json_dto.h"
#include "data/remote/v3/no_pos_session_gateway.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_hub.h"
#include "domain/gateway/util_gateway.h"
#include "domain/json.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::DemoStore;
using Kind = test::demo::DemoOlderDocuments::Kind;

// Answers each ping with true, so the engine's reachability check does not hold back a drain.
class AlwaysUp : public UtilGateway {
public:
    QCoro::Task<bool> ping() override { co_return true; }
};

// Each test runs once per backend, with its own demo store, database file and engine. SetUp()
// picks the pair of gateways by the parameter and gives it to the engine; the tests call the same
// gateways directly to see what the server holds. Results are checked on three sides: the queue
// through drain(), the local row through stored(), and the server through the demo store.
class OlderServicesDrainTest : public ::testing::TestWithParam<ApiBackend> {
protected:
    void SetUp() override {
        AppLog::reset();
        ApiConfig config;
        config.legacyBaseUrl = store.legacyBaseUrl();
        config.modernBaseUrl = store.modernBaseUrl();
        const auto sign = store.signIn();
        const Json seed = DemoStore::builtInSeed();
        const Json& account = json::member(seed, "account");
        // Taken from the same seed the store is built with, so the account and location are ones
        // the server knows.
        at = PosIdentity{.accountId = json::textOr(json::member(account, "account_id")),
                         .accountNo = json::textOr(json::member(account, "account_no")),
                         .locationId = json::textOr(json::member(json::member(seed, "locations")[0], "location_id")),
                         .deviceName = QStringLiteral("Quầy 1")};
        // The legacy client signs with the account number, user name and password from the store.
        // The modern one gets an interceptor without a strategy.
        if (GetParam() == ApiBackend::legacy) {
            auto auth = std::make_shared<AuthInterceptor>(
                std::make_shared<BasicAuthStrategy>(at.accountNo, sign.userName, sign.password));
            const auto client = makeLegacyHttpClient(config, auth);
            orders = std::make_shared<OrderGatewayLegacy>(client);
            invoices = std::make_shared<InvoiceGatewayLegacy>(client);
        } else {
            const auto client = makeModernHttpClient(config, std::make_shared<AuthInterceptor>());
            orders = std::make_shared<OrderGatewayJson>(client);
            invoices = std::make_shared<InvoiceGatewayJson>(client);
        }
        SyncEngine::Dependencies deps;
        deps.database = database;
        deps.orders = orders;
        deps.invoices = invoices;
        deps.util = std::make_shared<AlwaysUp>();
        deps.sessions = std::make_shared<NoPosSessionGateway>();
        deps.identityOf = [this] { return at; };
        deps.userNameOf = [] { return QStringLiteral("owner"); };
        // The same token that sale() writes into its documents; keep the two equal.
        deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
        // Far longer than a test runs, so passes come from an enqueue or from drain() and not from
        // the timer.
        deps.interval = std::chrono::hours(1);
        deps.outcomeWait = std::chrono::milliseconds(500);
        engine = SyncEngine::create(std::move(deps));
        engine->start();
    }
    void TearDown() override {
        // The engine's callbacks hold this fixture's address, so it is stopped while the members
        // are still alive.
        engine->stop();
        AppLog::reset();
    }

    // Builds a document with one line whose figures agree: 2 × 15000 = 30000, repeated in the
    // document's own quantity and amount. Change them together. The remote id is left unset, so
    // one found later in the local row came from the server.
    SaleDocument sale(const char* id, const char* code) const {
        SaleDocument document{.id = QString::fromUtf8(id),
                              .code = QString::fromUtf8(code),
                              .accountId = at.accountId,
                              .accountNo = at.accountNo,
                              .locationId = at.locationId,
                              .posToken = 7};
        document.details = {SaleLine{.id = QStringLiteral("L1"),
                                     .productId = QStringLiteral("P1"),
                                     .productName = QStringLiteral("Bánh mì"),
                                     .quantity = Decimal(2),
                                     .price = Decimal(15000),
                                     .amount = Decimal(30000)}};
        document.quantity = Decimal(2);
        document.amount = Decimal(30000);
        document.dispStatus = QStringLiteral("1");
        document.updUser = QStringLiteral("owner");
        document.updDttm = DateTime::now();
        return document;
    }
    void enqueueInvoice(SaleDocument& document) {
        // The callback does the local write, which stored() reads back later. It captures the
        // document by reference, so the document must outlive the engine's use of it.
        engine->enqueueInvoice(document, [&] { LocalOrderRepository(*database, at.accountId).save(document); });
    }
    /// Runs passes until none is busy (an enqueue kicks one of its own), then
    /// tells how many rows are still unsent and the last error among them.
    struct Settled {
        std::int64_t unsent = 0;
        std::int64_t rows = 0;
        QString lastError;
    };
    Settled drain() {
        // A busy or unfinished pass is tried again after 20 ms, at most 200 times, which adds up
        // to about 4 seconds of pauses. When the tries run out the rows are counted all the same,
        // so work left over shows up as unsent.
        for (int i = 0; i < 200; ++i) {
            const auto result = awaitTask(engine->pushPending(true)).value;
            if (result && !result->busy) break;
            // A nested event loop instead of a sleep: the pass that is already running needs the
            // loop to get on.
            QEventLoop pause;
            QTimer::singleShot(20, &pause, &QEventLoop::quit);
            pause.exec();
        }
        Settled settled;
        // Sent rows stay in the table marked SUCCESS, so the row count also shows whether anything
        // was queued a second time.
        for (const auto& row : database->rawSelect(QStringLiteral("SELECT sync_status, last_error FROM sync_queue"))) {
            ++settled.rows;
            if (row.text(u"sync_status") != u"SUCCESS") {
                ++settled.unsent;
                // With several unsent rows the last one read wins, and the query sets no order.
                // The text is there to explain a failed check.
                settled.lastError = row.text(u"last_error").value_or(QString());
            }
        }
        return settled;
    }
    // Invoices are read from the orders table too, because enqueueInvoice() saves them through
    // LocalOrderRepository. No row gives an empty result.
    std::optional<SaleDocument> stored(const QString& id) const {
        const auto rows = database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = ?"), {id});
        if (rows.empty()) return std::nullopt;
        return OrderJsonDto::decode(rows.front().text(u"payload").value_or(QString()));
    }

    // Declaration order matters: the store is built on the service and the database on the
    // directory. The engine comes last, so it is released first.
    test::FakeWebService service;
    DemoStore store{service, DemoStore::builtInSeed()};
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("older.sqlite")));
    PosIdentity at;
    std::shared_ptr<OrderGateway> orders;
    std::shared_ptr<InvoiceGateway> invoices;
    std::shared_ptr<SyncEngine> engine;
};

// Follows one invoice through its whole life: queued, sent, found by code, then deleted on the
// server.
TEST_P(OlderServicesDrainTest, AnInvoiceArrivesOnceAndIsFoundByCode) {
    SaleDocument invoice = sale("INV-1", "BL.241205.7.00001");
    enqueueInvoice(invoice);
    const auto result = drain();
    EXPECT_EQ(result.unsent, 0) << result.lastError.toStdString();
    ASSERT_EQ(store.olderDocuments().all(Kind::invoice).size(), 1u);
    const auto found = awaitTask(invoices->getInvoiceByCode(at, *invoice.code)).value;
    // Two layers: the outer value says that the call finished, the inner one that the server found
    // the invoice.
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->id, invoice.id);
    EXPECT_EQ((*found)->amount, Decimal(30000));
    ASSERT_EQ((*found)->details.size(), 1u);
    EXPECT_EQ((*found)->details[0].productName, "Bánh mì");
    // The server's id is kept, so a later delete can reach the server.
    const auto kept = stored(invoice.id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->remoteId, QString::number(store.olderDocuments().all(Kind::invoice)[0].entityId));

    SaleDocument again = *kept;
    // Queued from the local row, just checked to carry the server's id. The empty callback leaves
    // that row as it is.
    engine->enqueueInvoiceDelete(again, [] {});
    EXPECT_EQ(drain().unsent, 0);
    // The store keeps a deleted invoice and marks it, so it can still be inspected here although
    // the lookup below no longer returns it.
    EXPECT_TRUE(store.olderDocuments().all(Kind::invoice)[0].deleted);
    // value() throws if the call itself failed, so an error cannot pass for "not found".
    EXPECT_FALSE(awaitTask(invoices->getInvoiceByCode(at, *invoice.code)).value.value());
}

TEST_P(OlderServicesDrainTest, AResentInvoiceKeepsItsEntityId) {
    // The first save reached the server but its reply was lost.
    SaleDocument invoice = sale("INV-2", "BL.241205.7.00002");
    // Goes straight through the gateway, past the engine, so the server has the invoice while the
    // local queue and database know nothing of it.
    const auto first = awaitTask(invoices->saveInvoiceWithLog(at, invoice)).value;
    ASSERT_TRUE(first && first->ok);
    enqueueInvoice(invoice);
    EXPECT_EQ(drain().unsent, 0);
    ASSERT_EQ(store.olderDocuments().all(Kind::invoice).size(), 1u);
    // The local row must end up with the entity id of the first save, which shows that the resend
    // was matched to the existing invoice.
    EXPECT_EQ(stored(invoice.id)->remoteId, QString::number(*first->entityId));
}

TEST_P(OlderServicesDrainTest, ADuplicateIdAfterALostReplyAdoptsTheServersCopy) {
    // The server holds the invoice; what the terminal sends now differs (the
    // lost reply left it to change), so the server answers "duplicate id".
    SaleDocument invoice = sale("INV-3", "BL.241205.7.00003");
    const auto first = awaitTask(invoices->saveInvoiceWithLog(at, invoice)).value;
    ASSERT_TRUE(first && first->ok);
    // Changed after the direct save, so the queued copy has the same id and code but other content
    // than the server's.
    invoice.invoiceNote = QStringLiteral("ghi chú mới");
    enqueueInvoice(invoice);
    const auto result = drain();
    EXPECT_EQ(result.unsent, 0) << result.lastError.toStdString();
    EXPECT_EQ(result.rows, 1);  // not queued again under a new id
    // Not sent again under a new id.
    ASSERT_EQ(store.olderDocuments().all(Kind::invoice).size(), 1u);
    // The id from the first save is adopted, so later calls for this invoice point at the copy the
    // server already holds.
    EXPECT_EQ(stored(invoice.id)->remoteId, QString::number(*first->entityId));
}

TEST_P(OlderServicesDrainTest, OrdersGoUpAndAreCancelled) {
    SaleDocument order = sale("ORD-1", "DH.241205.7.00001");
    // sale() sets status "1"; this order starts at "0" and is expected at "9" once cancelled.
    order.dispStatus = QStringLiteral("0");
    engine->enqueueOrder(order, [&] { LocalOrderRepository(*database, at.accountId).save(order); });
    auto result = drain();
    EXPECT_EQ(result.unsent, 0) << result.lastError.toStdString();
    const auto found = awaitTask(orders->getOrderByCode(at, *order.code)).value;
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->id, order.id);

    // An order changes while open: saved again, it stays one order.
    order.invoiceNote = QStringLiteral("thêm đá");
    // The same id and code as before, so the server has to update the order it holds; a second
    // entry would fail the size check below.
    engine->enqueueOrder(order, [&] { LocalOrderRepository(*database, at.accountId).save(order); });
    EXPECT_EQ(drain().unsent, 0);
    ASSERT_EQ(store.olderDocuments().all(Kind::order).size(), 1u);

    // Starts from the local row, which holds what the earlier sends wrote back. The cancel gets an
    // empty callback, so no local write is made through it.
    SaleDocument cancelled = *stored(order.id);
    engine->enqueueOrderCancel(cancelled, [] {});
    result = drain();
    EXPECT_EQ(result.unsent, 0) << result.lastError.toStdString();
    // Cancelling leaves the order on the server and changes only its status, so it can still be
    // listed.
    EXPECT_EQ(store.olderDocuments().all(Kind::order)[0].document.dispStatus, "9");
    // The window runs from 3600 seconds before now to 3600 after, wide enough for an order made
    // moments ago. With the status filter, an order still at "0" would leave the list empty.
    const auto listed =
        awaitTask(orders->searchOrders(at, DateTime::now().addSeconds(-3600), DateTime::now().addSeconds(3600),
                                       OrderSearchFilter{.status = QStringLiteral("9")}))
            .value;
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, OlderServicesDrainTest, ::testing::Values(ApiBackend::legacy, ApiBackend::modern),
                         [](const auto& info) {
                             // The text ends the test's name, as in
                             // Backends/OlderServicesDrainTest.OrdersGoUpAndAreCancelled/legacy,
                             // so a failure shows its backend. GoogleTest wants these endings
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param == ApiBackend::legacy ? "legacy" : "modern");
                         });

}  // namespace
}  // namespace vyk
