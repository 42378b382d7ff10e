/*
 * Runs LAN order clients against a real LanServer on the loopback address and checks that table
 * orders stay whole when several terminals save, pay, join or split them. A client's call goes
 * over HTTP to the server, which writes through serverStore into the fixture's database. The
 * clients keep a file of their own, so a test can tell what a client holds from what the server
 * stored. A write names the version it was based on: a match raises it by one, anything else comes
 * back as an OrderConflict. Failures are brought about by SQL triggers on the server's file or by
 * relays that lose replies. Discovery is tested apart from this, with UDP datagrams alone.
 */
#include <QElapsedTimer>
#include <QUdpSocket>

#include "data/local/sync_queue.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"
#include "lan/lan_discovery.h"
#include "lan/lan_server.h"
#include "lan/lan_table_order_store.h"
#include "support/event_waits.h"
#include "support/lan_reply_relay.h"
#include "support/loopback_ports.h"
#include "table_order_fixture.h"

namespace vyk::test {
namespace {

const QHostAddress kLoopback(QStringLiteral("127.0.0.1"));

class LanClientTest : public TableOrderFixture {
protected:
    // The fixture's own set-up comes first, since the store is made from it. Port 0 takes a free
    // port, which client() reads from the running server. A failed assertion here keeps the test's
    // body from running.
    void SetUp() override {
        TableOrderFixture::SetUp();
        serverStore = makeStore();
        LanServer::Options options;
        options.port = 0;
        options.bindAddress = kLoopback;
        options.beaconRoutes = {};
        // Longer than a test lasts, so no repeated beacon falls into one.
        options.beaconInterval = std::chrono::hours(1);
        options.policy = LanPeerPolicy({{kLoopback, 8}});
        // The function stands in for the source of the server's number. Its fixed 7 is what a test
        // later finds as the posToken of a saved order.
        server = std::make_unique<LanServer>(
            serverStore, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options);
        run(finished(server->start()));
        ASSERT_TRUE(server->isRunning());
    }

    // Without an argument the clients share one local file, though each is a store of its own.
    // Call it only while the server runs, as the port is read here. The short poll interval keeps
    // tests that wait for a poll quick.
    std::shared_ptr<LanTableOrderStore> client(std::shared_ptr<db::PosDatabase> local = nullptr) {
        return std::make_shared<LanTableOrderStore>(
            local ? local : clientDatabase, LanTableOrderStore::Options{.host = QStringLiteral("127.0.0.1"),
                                                                        .port = server->port(),
                                                                        .pollInterval = std::chrono::milliseconds(50)});
    }

    // The order of these members matters: the database's path is made from the directory, and
    // members go in reverse, so the database is let go before the directory is removed. In the
    // same way the server goes before its store.
    QTemporaryDir clientDir;
    std::shared_ptr<db::PosDatabase> clientDatabase =
        std::make_shared<db::PosDatabase>(clientDir.filePath(QStringLiteral("client.sqlite")));
    std::shared_ptr<LocalTableOrderStore> serverStore;
    std::unique_ptr<LanServer> server;
};

// Sends `count` saves of the same order at once; gives the errors of those that failed and adds
// the others to `winners`. The store and the order are taken by value, so the coroutine holds them
// while it is suspended. `winners` must outlive it, which holds when the caller waits for the
// result.
QCoro::Task<std::vector<std::exception_ptr>> saveAll(std::shared_ptr<LanTableOrderStore> store, SaleDocument order,
                                                     int count, int* winners) {
    std::vector<QCoro::Task<SaleDocument>> saves;
    // A QCoro task starts when it is called, so the saves are under way before the first is
    // awaited. Awaiting each one here would make them follow one another and leave nothing to
    // compete.
    for (int i = 0; i < count; ++i) saves.push_back(store->saveOpen(order));
    std::vector<std::exception_ptr> errors;
    for (auto& save : saves) {
        // Caught for each save, so that one refusal doesn't leave the rest unawaited.
        try {
            co_await save;
            ++*winners;
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    co_return errors;
}

TEST_F(LanClientTest, TwoClientsSaveConflictPayAndRemove) {
    auto a = client();
    auto b = client();
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));

    const SaleDocument first = run(a->saveOpen(order));
    EXPECT_EQ(first.version, 1);
    ASSERT_TRUE(first.code);
    EXPECT_TRUE(first.code->startsWith(QStringLiteral("DH")));
    EXPECT_EQ(first.posToken, 7);
    // The saved order is a new value; the one passed in keeps its version 0.
    EXPECT_EQ(order.version, 0);

    const auto seen = run(b->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(seen);
    // Based on the version 1 just read, so it passes and stores version 2.
    const SaleDocument second = run(b->saveOpen(*seen));
    EXPECT_EQ(second.version, 2);

    // `first` still names version 1 while the server holds 2. The refusal carries the stored
    // order, which is what the payment below goes on from.
    auto stale = awaitTask(a->saveOpen(first));
    auto conflict = stale.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->kind(), OrderConflictKind::stale);
    ASSERT_TRUE(conflict->order());
    EXPECT_EQ(conflict->order()->version, 2);

    EXPECT_FALSE(run(a->findOpenByTable(QStringLiteral("free"))));

    const SaleDocument paid = run(a->finalizePaid(*conflict->order()));
    EXPECT_EQ(paid.version, 3);
    EXPECT_TRUE(paid.code->startsWith(QStringLiteral("BL")));
    // Paying gives the order a new code, with another prefix, and keeps the open order's code as
    // its reference.
    EXPECT_EQ(paid.refTransactionCode, first.code);
    // Read from the client's own file: a payment leaves a copy there with the code that the server
    // gave.
    const auto copy =
        clientDatabase->rawSelect(QStringLiteral("SELECT disp_status, order_code FROM orders WHERE order_id = 'O1'"));
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_EQ(copy.front().text(u"order_code"), paid.code);

    // Once paid, an order can't be removed by a terminal that still knows it as open at version 2.
    auto removePaid = awaitTask(finished(b->remove(QStringLiteral("O1"), 2)));
    EXPECT_TRUE(removePaid.errorAs<OrderConflict>());
    EXPECT_TRUE(stored(QStringLiteral("O1")));

    const SaleDocument other = run(a->saveOpen(tableOrder(QStringLiteral("O2"), QStringLiteral("T2"))));
    // The stored version is 1, so 9 is refused and the order stays. The next call names the right
    // version and removes it.
    EXPECT_TRUE(awaitTask(finished(b->remove(QStringLiteral("O2"), 9))).errorAs<OrderConflict>());
    run(b->remove(QStringLiteral("O2"), other.version));
    EXPECT_FALSE(stored(QStringLiteral("O2")));
}

TEST_F(LanClientTest, ConcurrentSavesOfOneVersionHaveOneWinner) {
    auto a = client();
    const SaleDocument saved = run(a->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    int winners = 0;
    const auto errors = run(saveAll(a, saved, 20, &winners));
    // Each of the 20 saves names version 1. Whichever is stored first makes it 2, and the other 19
    // no longer match.
    EXPECT_EQ(winners, 1);
    ASSERT_EQ(errors.size(), 19u);
    for (const auto& error : errors) {
        try {
            std::rethrow_exception(error);
        } catch (const OrderConflict& conflict) {
            EXPECT_EQ(conflict.kind(), OrderConflictKind::stale);
            ASSERT_TRUE(conflict.order());
            EXPECT_EQ(conflict.order()->version, 2);
        } catch (const std::exception& other) {
            ADD_FAILURE() << other.what();
        }
    }
    // Two saves went through, the first one and the winner, yet one sync of the order waits in the
    // queue.
    EXPECT_EQ(queued(SyncType::kOrder), 1);
}

TEST_F(LanClientTest, PollingFollowsTheServerAndEmptiesWhileItIsGone) {
    auto a = client();
    std::vector<std::set<QString>> occupied;
    // The callback writes into `occupied`, which is declared before the subscription and so
    // outlives it.
    auto subscription = a->occupiedTables().subscribe([&](const auto& v) { occupied.push_back(v); });
    run(a->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    const auto waitFor = [&](const std::set<QString>& expected) {
        QElapsedTimer limit;
        limit.start();
        // Waits for the latest set to match, not the next one, since polls may report others
        // first. Events are handled in between because this thread's event loop has to turn for
        // polls to be heard; after 5 seconds the wait gives up and the result is false.
        while ((occupied.empty() || occupied.back() != expected) && limit.elapsed() < 5000)
            vyk::test::processEventsWaiting(20);
        return !occupied.empty() && occupied.back() == expected;
    };
    EXPECT_TRUE(waitFor({QStringLiteral("T1")}));

    server->stop();
    // With the server gone the client reports no occupied tables, rather than going on with the
    // last set it heard.
    EXPECT_TRUE(waitFor({}));
    // A direct question fails with an error instead of "no order", so an unreachable server can't
    // be taken for a free table.
    EXPECT_TRUE(awaitTask(a->findOpenByTable(QStringLiteral("T1"))).errorAs<LanServerUnreachable>());
    // A stopped server may report port 0; 1 is then used, so that the ping has a port to try.
    EXPECT_FALSE(run(pingLanServer(QStringLiteral("127.0.0.1"), server->port() ? server->port() : 1)));
}

TEST_F(LanClientTest, AListenerAfterEveryoneLeftStartsFromAFreshPoll) {
    // One poll per listening in this test's time: a stale start would stay.
    auto a = std::make_shared<LanTableOrderStore>(
        clientDatabase, LanTableOrderStore::Options{.host = QStringLiteral("127.0.0.1"),
                                                    .port = server->port(),
                                                    .pollInterval = std::chrono::minutes(1)});
    run(serverStore->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    // Gives the first set heard, or nothing after 5 seconds. An empty optional equals no set, so a
    // wait that runs out fails the comparison.
    const auto firstHeard = [&](std::vector<std::set<QString>>& heard) {
        QElapsedTimer limit;
        limit.start();
        while (heard.empty() && limit.elapsed() < 5000) vyk::test::processEventsWaiting(20);
        return heard.empty() ? std::nullopt : std::optional(heard.front());
    };
    std::vector<std::set<QString>> before;
    auto first = a->occupiedTables().subscribe([&](const auto& v) { before.push_back(v); });
    EXPECT_EQ(firstHeard(before), std::set<QString>{QStringLiteral("T1")});
    // Leaves the store without a listener, which is the state this test is about.
    first.cancel();

    // Changed on the server's store directly, so the client can learn of it only by asking. With a
    // minute between polls, only one made for the new listener can bring T2 in time.
    serverStore->removeNow(QStringLiteral("O1"), std::nullopt);
    run(serverStore->saveOpen(tableOrder(QStringLiteral("O2"), QStringLiteral("T2"))));
    std::vector<std::set<QString>> after;
    auto second = a->occupiedTables().subscribe([&](const auto& v) { after.push_back(v); });
    // A set kept from the first listener would be heard first, as T1, and fail here.
    EXPECT_EQ(firstHeard(after), std::set<QString>{QStringLiteral("T2")});
}

// A part of a table's bill paid on a client: the server writes the invoice and
// the rest in one transaction, so a failure of the rest's write (here a
// refusing trigger on the server's file) leaves the table whole and unpaid.
TEST_F(LanClientTest, APartPaidOnAClientIsOneStepOnTheServer) {
    auto a = client();
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.details = {SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P"), .quantity = 3},
                     SaleLine{.id = QStringLiteral("b"), .productId = QStringLiteral("Q"), .quantity = 1}};
    const SaleDocument stored = run(a->saveOpen(order));
    SaleDocument paid = tableOrder(QStringLiteral("C1"), QStringLiteral("T1"));
    paid.details = {SaleLine{.id = QStringLiteral("c"), .productId = QStringLiteral("P"), .quantity = 1}};
    paid.paymentStatus = QStringLiteral("1");
    // The rest is a copy of the stored order, so it keeps the id and version that the server
    // compares. One of the three P is on the invoice, which leaves 2.
    SaleDocument rest = stored;
    rest.details.front().quantity = 2;

    // The condition spares the invoice, which is not open, and hits the update of the rest. An
    // invoice already written must then be undone with it.
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON orders WHEN NEW.disp_status = 'OPEN' "
                                     "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    auto failed = awaitTask(a->finalizePart(paid, rest));
    EXPECT_TRUE(failed.error);
    database->execute(QStringLiteral("DROP TRIGGER refuse"));
    const auto whole = run(a->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->version, stored.version);
    EXPECT_EQ(whole->details.front().quantity, Decimal(3));
    EXPECT_EQ(queued(SyncType::kInvoice), 0) << "nothing paid";

    // The same two documents pass once the trigger is gone, so the failed try left nothing that
    // stands in their way.
    const PaidPart part = run(a->finalizePart(paid, rest));
    ASSERT_TRUE(part.invoice.code);
    EXPECT_TRUE(part.invoice.code->startsWith(QStringLiteral("BL")));
    ASSERT_TRUE(part.rest);
    EXPECT_EQ(part.rest->version, stored.version + 1);
    EXPECT_EQ(run(a->findOpenByTable(QStringLiteral("T1")))->details.front().quantity, Decimal(2));
    EXPECT_EQ(queued(SyncType::kInvoice), 1);
    EXPECT_EQ(clientDatabase->rawSelect(QStringLiteral("SELECT order_id FROM orders WHERE disp_status = '1'")).size(),
              1u)
        << "the client keeps its copy of the invoice";

    // The last part empties the table: the order goes with the payment.
    SaleDocument last = tableOrder(QStringLiteral("C2"), QStringLiteral("T1"));
    last.details = {SaleLine{.id = QStringLiteral("d"), .productId = QStringLiteral("P"), .quantity = 2}};
    SaleDocument emptied = *part.rest;
    emptied.details.clear();
    // A rest without lines is not stored as an empty order: the reply has no rest and the table is
    // free again.
    const PaidPart closing = run(a->finalizePart(last, emptied));
    EXPECT_FALSE(closing.rest);
    EXPECT_FALSE(run(a->findOpenByTable(QStringLiteral("T1"))));
    EXPECT_EQ(queued(SyncType::kInvoice), 2);
}

// The serving terminal paid the table itself, with the very lines, cashier and
// money a client then sends: that is a second payment, not a repeat of the
// client's own, so the client is told the table was paid elsewhere and keeps
// no paid copy of its own.
TEST_F(LanClientTest, AnAlikePaymentTakenOnTheServingTerminalIsRefusedOnTheClient) {
    auto a = client();
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.details = {SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P"), .quantity = 2}};
    order.amount = Decimal(40);
    SaleDocument paying = run(a->saveOpen(order));
    paying.payAmount = paying.amount;
    // 50 in cash for an amount of 40 gives 10 back.
    paying.paymentByCash = Decimal(50);
    paying.changeAmount = Decimal(10);
    paying.paymentStatus = QStringLiteral("1");

    // Paid with the very same document, so that nothing in its contents tells the client's payment
    // from this one.
    const SaleDocument paidThere = run(serverStore->finalizePaid(paying));
    const auto queuedBefore = rows().size();

    auto refused = awaitTask(a->finalizePaid(paying));
    const auto conflict = refused.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->kind(), OrderConflictKind::finalized);
    ASSERT_TRUE(conflict->order());
    // The refusal carries the order as paid over there, and with it the code of the invoice that
    // counts.
    EXPECT_EQ(conflict->order()->code, paidThere.code);
    EXPECT_EQ(rows().size(), queuedBefore) << "paid once";
    // Looks in the client's own file: a refused payment is not copied.
    EXPECT_TRUE(clientDatabase->rawSelect(QStringLiteral("SELECT order_id FROM orders WHERE disp_status = '1'")).empty());
}

// Between each client and the serving terminal, the reply to a payment, part
// payment, join or split is lost after the serving terminal stored it, and the
// server is deaf for a moment (as one restarting). The client sends it again
// until it hears and is told it is done, once. Then a second terminal sends
// the same write, alike to the byte but its own: it is refused.
TEST_F(LanClientTest, AWriteWhoseReplyIsLostIsDoneOnceAndAnAlikeWriteOfAnotherTerminalIsRefused) {
    LanReplyRelay relayA(server->port());
    LanReplyRelay relayB(server->port());
    ASSERT_TRUE(relayA.isListening() && relayB.isListening());
    // Builds a client that reaches the server through the given relay. Its pause of 200 ms between
    // repeats is shorter than the 300 ms for which the relay is deaf below, so a repeat may go
    // unheard too and the client has to keep trying.
    const auto through = [&](const LanReplyRelay& relay) {
        return std::make_shared<LanTableOrderStore>(
            clientDatabase, LanTableOrderStore::Options{.host = QStringLiteral("127.0.0.1"),
                                                        .port = relay.port(),
                                                        .pollInterval = std::chrono::milliseconds(50),
                                                        .repeatPause = std::chrono::milliseconds(200)});
    };
    auto a = through(relayA);
    auto b = through(relayB);
    // Made once and sent by both clients, so the second terminal's writes have the same contents.
    // The cases hold it by reference and are used only within this test.
    const RepeatableWrites w = repeatableWrites(*a);

    struct Case {
        const char* name;
        QByteArray path;
        /// The write as `store` sends it; gives the version of what it stored.
        std::function<QCoro::Task<std::int64_t>(std::shared_ptr<LanTableOrderStore> store)> write;
        // The two payments are refused as finalized. A join or a split leaves open orders with
        // newer versions, so the same write sent again is stale.
        OrderConflictKind refusedAs;
        /// The syncs the write queues once: an invoice, or an order and a cancel.
        QString queues;
    };
    const std::vector<Case> cases = {
        {"a payment", "/qj/orders/save",
         [&](std::shared_ptr<LanTableOrderStore> store) -> QCoro::Task<std::int64_t> {
             co_return (co_await store->finalizePaid(w.paying)).version;
         },
         OrderConflictKind::finalized, QString(SyncType::kInvoice)},
        {"a part payment", "/qj/orders/payPart",
         [&](std::shared_ptr<LanTableOrderStore> store) -> QCoro::Task<std::int64_t> {
             co_return (co_await store->finalizePart(w.part, w.rest)).invoice.version;
         },
         OrderConflictKind::finalized, QString(SyncType::kInvoice)},
        {"a join", "/qj/orders/join",
         [&](std::shared_ptr<LanTableOrderStore> store) -> QCoro::Task<std::int64_t> {
             co_return (co_await store->saveJoined(w.joined, w.source.id, w.source.version)).version;
         },
         OrderConflictKind::stale, QString(SyncType::kOrderCancel)},
        {"a split", "/qj/orders/split",
         [&](std::shared_ptr<LanTableOrderStore> store) -> QCoro::Task<std::int64_t> {
             co_return (co_await store->saveSplit(w.moved, w.left)).moved.version;
         },
         OrderConflictKind::stale, QString(SyncType::kOrder)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The cases share one queue, so each compares with the count before it rather than with a
        // fixed number.
        const int queuedBefore = queued(each.queues);
        const int droppedBefore = relayA.dropped();
        // Has to be set before the write: it loses the next reply to this path, and the server's
        // work is already done by then.
        relayA.dropRepliesTo(each.path, 1, std::chrono::milliseconds(300));
        const auto done = awaitTask(each.write(a), std::chrono::seconds(30));
        ASSERT_TRUE(done.finished);
        ASSERT_FALSE(done.error) << "the client that sent it is told it is done";
        EXPECT_GE(*done.value, 1);
        // Proves that a reply was lost, so the success above came from a repeat and not from a
        // first try that went well.
        EXPECT_EQ(relayA.dropped(), droppedBefore + 1);
        const int queuedOnce = queued(each.queues);
        EXPECT_GT(queuedOnce, queuedBefore);

        // Nothing is dropped on this relay, so what comes back is the server's own answer to the
        // other terminal.
        const auto other = awaitTask(each.write(b), std::chrono::seconds(30));
        ASSERT_TRUE(other.finished);
        const auto conflict = other.errorAs<OrderConflict>();
        ASSERT_TRUE(conflict) << "another terminal's alike write is not taken for a repeat";
        EXPECT_EQ(conflict->kind(), each.refusedAs);
        // Neither the repeat of the first client nor the refused write added a sync.
        EXPECT_EQ(queued(each.queues), queuedOnce) << "done once";
    }
    expectRepeatableWritesDoneOnce(*a);
}

TEST_F(LanClientTest, TablesJoinedOnAClientAreOneStepOnTheServer) {
    auto a = client();
    SaleDocument mine = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    mine.details = {SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P"), .quantity = 1}};
    SaleDocument theirs = tableOrder(QStringLiteral("O2"), QStringLiteral("T2"));
    theirs.details = {SaleLine{.id = QStringLiteral("b"), .productId = QStringLiteral("Q"), .quantity = 2}};
    mine = run(a->saveOpen(mine));
    theirs = run(a->saveOpen(theirs));
    SaleDocument joined = mine;
    // The joined order keeps the id and version of `mine` and takes the other table's lines in
    // front of its own. The source is named apart, by id and version, so the server can check both
    // orders.
    joined.details.insert(joined.details.begin(), theirs.details.begin(), theirs.details.end());

    // The source's cancel cannot be written: neither table changes.
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON orders "
                                     "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    auto failed = awaitTask(a->saveJoined(joined, theirs.id, theirs.version));
    EXPECT_TRUE(failed.error);
    database->execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(run(a->findOpenByTable(QStringLiteral("T1")))->details.size(), 1u);
    EXPECT_EQ(run(a->findOpenByTable(QStringLiteral("T2")))->details.size(), 1u);

    // An older version of the source is refused as stale.
    auto stale = awaitTask(a->saveJoined(joined, theirs.id, theirs.version - 1));
    EXPECT_TRUE(stale.error);

    // Both versions match now: T1 goes up by one and holds the two lines, T2 is free, and one
    // cancel is queued for the source.
    const SaleDocument stored = run(a->saveJoined(joined, theirs.id, theirs.version));
    EXPECT_EQ(stored.version, mine.version + 1);
    EXPECT_EQ(run(a->findOpenByTable(QStringLiteral("T1")))->details.size(), 2u);
    EXPECT_FALSE(run(a->findOpenByTable(QStringLiteral("T2"))));
    EXPECT_EQ(queued(SyncType::kOrderCancel), 1);
}

TEST_F(LanClientTest, ATableSplitOnAClientIsOneStepOnTheServer) {
    auto a = client();
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.details = {SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P"), .quantity = 3}};
    order = run(a->saveOpen(order));
    SaleDocument moved = tableOrder(QStringLiteral("O2"), QStringLiteral("T2"));
    moved.details = {SaleLine{.id = QStringLiteral("b"), .productId = QStringLiteral("P"), .quantity = 1}};
    // The rest stays the stored order, with its id and version, and goes from 3 to 2. The one
    // moved is a new order with an id of its own.
    SaleDocument rest = order;
    rest.details.front().quantity = 2;

    // The rest cannot be written: the moved order is not stored either.
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON orders WHEN NEW.disp_status = 'OPEN' "
                                     "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    auto failed = awaitTask(a->saveSplit(moved, rest));
    EXPECT_TRUE(failed.error);
    database->execute(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_FALSE(run(a->findOpenByTable(QStringLiteral("T2"))));
    EXPECT_EQ(run(a->findOpenByTable(QStringLiteral("T1")))->details.front().quantity, Decimal(3));

    const SplitOrders split = run(a->saveSplit(moved, rest));
    ASSERT_TRUE(split.moved.code);
    // The moved order is new and starts at version 1, while the rest counts on from the version it
    // had.
    EXPECT_EQ(split.moved.version, 1);
    ASSERT_TRUE(split.rest);
    EXPECT_EQ(split.rest->version, order.version + 1);
    EXPECT_EQ(run(a->findOpenByTable(QStringLiteral("T2")))->details.size(), 1u);
    EXPECT_EQ(run(a->findOpenByTable(QStringLiteral("T1")))->details.front().quantity, Decimal(2));
}

TEST_F(LanClientTest, PingComparesAccountAndStore) {
    const quint16 port = server->port();
    // A host of nothing but spaces is answered with false, without an error.
    EXPECT_FALSE(run(pingLanServer(QStringLiteral("  "), port)));
    EXPECT_TRUE(run(pingLanServer(QStringLiteral("127.0.0.1"), port)));
    // Without an account and a store, a server that answers is enough. When they are given they
    // must be the server's own: L agrees and M does not.
    EXPECT_TRUE(run(pingLanServer(QStringLiteral("127.0.0.1"), port, QStringLiteral("X"), QStringLiteral("L"))));
    EXPECT_FALSE(run(pingLanServer(QStringLiteral("127.0.0.1"), port, QStringLiteral("X"), QStringLiteral("M"))));
}

TEST(LanDiscoveryTest, OnlyGenuineBeaconsOfTheStoreCount) {
    // Kept to the end of the test, since both searches below listen on its port.
    const ReservedLoopbackPorts reserved;
    const quint16 port = reserved.udp();
    ASSERT_NE(port, 0);

    // Binding to `from` sets the address the datagram comes from, which a listener can hold
    // against the address announced in its text. The socket closes on return, so the write is
    // waited for first.
    const auto send = [port](const char* from, const QByteArray& text) {
        QUdpSocket socket;
        socket.bind(QHostAddress(QString::fromUtf8(from)), 0);
        socket.writeDatagram(text, QHostAddress(QStringLiteral("127.0.0.1")), port);
        socket.waitForBytesWritten(1000);
    };
    // UDP keeps nothing for a listener that isn't there yet, so the beacons go out 100 ms later,
    // from the event loop that the search below is waited for in.
    QTimer::singleShot(100, [&] {
        send("127.0.0.3", "RAZEVI:spoof:127.0.0.2:X:L");  // announces another address
        send("127.0.0.4", "RAZEVI:other:127.0.0.4:X:M");  // another store
        send("127.0.0.5", "RAZEVI:self:127.0.0.5:X:L");   // this machine
        send("127.0.0.2", "RAZEVI:POS-2:127.0.0.2:X:L");  // genuine
        send("127.0.0.2", "RAZEVI:POS-2:127.0.0.2:X:L");  // heard again
    });
    std::vector<LanServerInfo> told;
    auto found = awaitTask(discoverLanServers(QStringLiteral("X"), QStringLiteral("L"),
                                              [&](const LanServerInfo& info) { told.push_back(info); },
                                              {.listenAddress = QHostAddress(QStringLiteral("127.0.0.1")),
                                               .port = port,
                                               .duration = std::chrono::milliseconds(800),
                                               .ownAddresses = std::set<QString>{QStringLiteral("127.0.0.5")}}));
    ASSERT_TRUE(found.finished);
    ASSERT_EQ(found.value->size(), 1u);
    EXPECT_EQ(found.value->front().hostName, QStringLiteral("POS-2"));
    EXPECT_EQ(told.size(), 1u);

    QTimer::singleShot(100, [&] {
        send("127.0.0.3", "RAZEVI:spoof:127.0.0.2:X:L");
        send("127.0.0.6", "RAZEVI:POS-6:127.0.0.6:Y:Z");
    });
    auto first = awaitTask(discoverLanServer(std::nullopt, std::nullopt,
                                             {.listenAddress = QHostAddress(QStringLiteral("127.0.0.1")),
                                              .port = port,
                                              .duration = std::chrono::milliseconds(2000)}));
    ASSERT_TRUE(first.finished && first.value);
    EXPECT_EQ(*first.value, QStringLiteral("127.0.0.6"));
}

}  // namespace
}  // namespace vyk::test
