// The serving terminal answering its clients on a request thread of its own:
// real client terminals over 127.0.0.1, a real database file.
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "data/local/sync_queue.h"
#include "data/remote/http_client.h"
#include "data/remote/http_error.h"
#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "data/sync/sync_engine.h"
#include "domain/table_order/order_conflict.h"
#include "lan/lan_request_worker.h"
#include "lan/lan_server.h"
#include "lan/lan_table_order_store.h"
#include "table_order_fixture.h"
#include "support/event_waits.h"
#include "wal_sync_probe.h"

namespace vyk::test {
namespace {

const QHostAddress kWorkerLoopback(QStringLiteral("127.0.0.1"));

class LanRequestWorkerTest : public TableOrderFixture {
protected:
    void SetUp() override {
        TableOrderFixture::SetUp();
        serverStore = makeStore();
        summariesSeen = serverStore->openTableSummaries().subscribe([this](const auto& summaries) {
            summaries_ = summaries;
            ++summaryUpdates;
        });
        LanServer::Options options;
        options.port = 0;
        options.bindAddress = kWorkerLoopback;
        options.beaconInterval = std::chrono::hours(1);
        options.beaconRoutes = {};
        options.policy = LanPeerPolicy({{kWorkerLoopback, 8}});
        worker = std::make_shared<LanRequestWorker>(
            LanRequestWorker::Scope{.databasePath = database->path(),
                                    .accountId = QStringLiteral("X"),
                                    .locationId = QStringLiteral("L"),
                                    .userName = user,
                                    .policy = *options.policy,
                                    .clock = [this] { return clock; },
                                    // Writes waiting together always share a
                                    // transaction here, however slow the machine.
                                    .batchWork = std::chrono::seconds(30)},
            serverStore, [this] { ++uploadsDue; });
        server = std::make_unique<LanServer>(
            serverStore, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options, worker);
        run(finished(server->start()));
        ASSERT_TRUE(server->isRunning());
    }

    std::shared_ptr<LanTableOrderStore> terminal() {
        return std::make_shared<LanTableOrderStore>(
            clientDatabase, LanTableOrderStore::Options{.host = QStringLiteral("127.0.0.1"),
                                                        .port = server->port(),
                                                        .pollInterval = std::chrono::milliseconds(50)});
    }

    /// The save route's answer to `body` sent as it is: its text, or "failed
    /// <status>" when it is not a success.
    QCoro::Task<QString> rawSaveOutcome(QByteArray body) {
        HttpClientOptions options;
        options.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server->port());
        options.replyType = HttpReplyType::text;
        auto http = HttpClient::create(std::move(options));
        try {
            const HttpResponse response =
                co_await http->post(QStringLiteral("qj/orders/save"), HttpBody::bytes(body, "application/json"));
            co_return response.bodyText();
        } catch (const HttpError& error) {
            co_return QStringLiteral("failed %1").arg(error.statusCode());
        }
    }

    int guestsShownAt(const QString& table) const {
        const auto found = summaries_.find(table);
        return found == summaries_.end() ? -1 : found->second.numOfGuest;
    }

    QTemporaryDir clientDir;
    std::shared_ptr<db::PosDatabase> clientDatabase =
        std::make_shared<db::PosDatabase>(clientDir.filePath(QStringLiteral("client.sqlite")));
    std::shared_ptr<LocalTableOrderStore> serverStore;
    std::shared_ptr<LanRequestWorker> worker;
    std::unique_ptr<LanServer> server;
    Subscription summariesSeen;
    std::map<QString, OpenTableSummary> summaries_;
    int summaryUpdates = 0;
    int uploadsDue = 0;
};

TEST_F(LanRequestWorkerTest, TwoTerminalsSaveOneTableInTurnAndTheServingScreenFollows) {
    auto a = terminal();
    auto b = terminal();
    const SaleDocument first = run(a->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    EXPECT_EQ(first.version, 1);
    ASSERT_TRUE(first.code);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), first.numOfGuest);

    // B takes the order over and saves it; A's save of the older version is
    // refused with the stored one, as when the saves ran on the UI thread.
    SaleDocument seen = *run(b->findOpenByTable(QStringLiteral("T1")));
    seen.numOfGuest = 4;
    const SaleDocument second = run(b->saveOpen(seen));
    EXPECT_EQ(second.version, 2);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 4);
    SaleDocument late = first;
    late.numOfGuest = 9;
    auto refused = awaitTask(a->saveOpen(late));
    auto conflict = refused.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->kind(), OrderConflictKind::stale);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 4);

    // The serving terminal's own reads and its next save see B's write.
    const auto shown = run(serverStore->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->version, 2);
    EXPECT_EQ(shown->code, first.code);
    SaleDocument own = *shown;
    own.numOfGuest = 6;
    EXPECT_EQ(run(serverStore->saveOpen(own)).version, 3);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 6);
    EXPECT_EQ(stored(QStringLiteral("O1"))->numOfGuest, 6);
    // One upload row, the latest; the engine was told of each client write.
    EXPECT_EQ(queued(SyncType::kOrder), 1);
    EXPECT_EQ(uploadsDue, 2);
}

TEST_F(LanRequestWorkerTest, SavesOfOneVersionSentTogetherHaveOneWinnerWhomTheScreenShows) {
    auto a = terminal();
    const SaleDocument saved = run(a->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    // Ten saves of version 1 at once: the first to reach the server wins,
    // every later one meets version 2 and is refused.
    // The server answers them in the order they came.
    const std::vector<QString> outcomes = run(saveCopiesTogether(a, saved, 10));
    ASSERT_EQ(outcomes.size(), 10u);
    const auto winner = std::find_if(outcomes.begin(), outcomes.end(), [](const QString& o) { return o != u"stale"; });
    ASSERT_NE(winner, outcomes.end());
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), QStringLiteral("stale")), 9);
    const int guests = winner->section(u' ', 2).toInt();
    EXPECT_EQ(*winner, QStringLiteral("v2 guests %1").arg(guests));
    EXPECT_EQ(stored(QStringLiteral("O1"))->numOfGuest, guests);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), guests);
    EXPECT_EQ(queued(SyncType::kOrder), 1);
}

TEST_F(LanRequestWorkerTest, ClientWritesAndTheTerminalsOwnWritesInterleaveWithoutLoss) {
    auto a = terminal();
    auto b = terminal();
    std::vector<QCoro::Task<SaleDocument>> saves;
    for (int i = 0; i < 12; ++i) {
        auto& client = i % 2 ? a : b;
        saves.push_back(client->saveOpen(tableOrder(QStringLiteral("C%1").arg(i), QStringLiteral("T%1").arg(i))));
    }
    // The serving terminal writes on its own connection while the clients'
    // saves run on the request thread.
    for (int i = 0; i < 12; ++i)
        serverStore->saveOpenWith(tableOrder(QStringLiteral("S%1").arg(i), QStringLiteral("U%1").arg(i)), 7);
    for (auto& save : saves) EXPECT_EQ(run(std::move(save)).version, 1);
    const auto rows = database->rawSelect(QStringLiteral("SELECT count(*) AS n FROM orders WHERE disp_status = 'OPEN'"));
    EXPECT_EQ(rows.front().integer(u"n"), std::optional<std::int64_t>(24));
    EXPECT_EQ(queued(SyncType::kOrder), 24);
    EXPECT_EQ(summaries_.size(), 24u);
    // Every order drew its own code.
    const auto codes = database->rawSelect(QStringLiteral("SELECT count(DISTINCT order_code) AS n FROM orders"));
    EXPECT_EQ(codes.front().integer(u"n"), std::optional<std::int64_t>(24));
}

TEST_F(LanRequestWorkerTest, PayAndRemoveFromAClientClearTheServingScreen) {
    auto a = terminal();
    const SaleDocument open = run(a->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    const SaleDocument other = run(a->saveOpen(tableOrder(QStringLiteral("O2"), QStringLiteral("T2"))));
    ASSERT_EQ(summaries_.size(), 2u);
    const SaleDocument paid = run(a->finalizePaid(open));
    EXPECT_TRUE(paid.code->startsWith(QStringLiteral("BL")));
    run(a->remove(QStringLiteral("O2"), other.version));
    EXPECT_TRUE(summaries_.empty());
    EXPECT_FALSE(stored(QStringLiteral("O2")));
    EXPECT_EQ(stored(QStringLiteral("O1"))->dispStatus, QStringLiteral("1"));
    EXPECT_EQ(queued(SyncType::kInvoice), 1);
    EXPECT_EQ(queued(SyncType::kOrderCancel), 1);
}

// The serving terminal stops while its request thread holds a client's save:
// the save may still be stored, so the client is not told it failed. Its
// connection closes unanswered; the save goes on to be stored.
TEST_F(LanRequestWorkerTest, AWriteTheRequestThreadHoldsWhenTheServerStopsIsNotRefused) {
    // Another connection holds the file's write lock: the request thread
    // waits in its write until it is let go.
    database->execute(QStringLiteral("BEGIN IMMEDIATE"));
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    const QByteArray body = "{\"order\":" + OrderJsonDto::encode(order) + "}";
    QTcpSocket socket;
    socket.connectToHost(kWorkerLoopback, server->port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("POST /qj/orders/save HTTP/1.1\r\nHost: pos\r\nContent-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    ASSERT_TRUE(waitUntilDone([&] { return worker->taken() == 1; }, 3000));
    server->stop();
    QByteArray received;
    EXPECT_TRUE(waitUntilDone(
        [&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        3000));
    received += socket.readAll();
    EXPECT_EQ(received, QByteArray()) << "no refusal of a save that may be stored";

    database->execute(QStringLiteral("COMMIT"));
    EXPECT_TRUE(waitUntilDone([&] { return stored(QStringLiteral("O1")).has_value(); }, 5000));
}

TEST_F(LanRequestWorkerTest, AdoptedWritesReachTheListenersByIdAndNeverTurnAnOrderBack) {
    // Another connection's store, reporting its writes as the request thread's does.
    auto elsewhere = std::make_shared<db::PosDatabase>(database->path());
    SyncEngine::Dependencies deps;
    deps.database = elsewhere;
    deps.identityOf = [this] { return identity; };
    deps.userNameOf = [this] { return user; };
    auto queuing = SyncEngine::create(std::move(deps));
    queuing->stop();
    auto writer = std::make_shared<LocalTableOrderStore>(
        elsewhere, queuing, []() -> QCoro::Task<std::int64_t> { co_return 7; }, QStringLiteral("X"),
        QStringLiteral("L"), [this] { return clock; });
    std::vector<WrittenTableOrder> writes;
    writer->setWriteListener([&](const WrittenTableOrder& write) { writes.push_back(write); });
    std::vector<std::int64_t> shownVersions;
    auto listening = serverStore->openOrders().subscribe([&](const OpenOrderRows& rows) {
        for (const OpenOrderRow& row : *rows)
            if (row.orderId == u"O1") shownVersions.push_back(row.order->version);
    });

    const SaleDocument first = writer->saveOpenWith(tableOrder(QStringLiteral("O1"), QStringLiteral("T1")), 7);
    SaleDocument next = first;
    next.numOfGuest = 5;
    writer->saveOpenWith(next, 7);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1].order->numOfGuest, 5);
    EXPECT_TRUE(shownVersions.empty());  // nothing told yet

    // The newer write is adopted first (a read met it): the older one after it
    // does not turn the shown order back.
    serverStore->adoptWrittenElsewhere({writes[1]});
    serverStore->adoptWrittenElsewhere({writes[0]});
    ASSERT_FALSE(shownVersions.empty());
    EXPECT_EQ(shownVersions.back(), 2);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 5);

    // A removal takes the order off the listeners' rows; a read agrees.
    writes.clear();
    writer->removeNow(QStringLiteral("O1"), 2);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_FALSE(writes[0].order);
    serverStore->adoptWrittenElsewhere(writes);
    EXPECT_TRUE(summaries_.empty());
    EXPECT_TRUE(serverStore->openOrdersNow()->empty());
}

TEST_F(LanRequestWorkerTest, ATransactionThatReadFirstStillWritesAfterAnotherConnectionsCommit) {
    // The UI thread's connection reads, then writes, in one transaction while
    // the request thread's connection commits a write in between: the later
    // writer waits for the first, and neither fails.
    database->open();
    db::PosDatabase other(database->path());
    other.open();
    std::thread elsewhere;
    try {
        database->transaction([&] {
            database->rawSelect(QStringLiteral("SELECT count(*) FROM orders"));
            elsewhere = std::thread([&other] {
                other.rawUpdate(QStringLiteral("INSERT INTO app_settings (key, value) VALUES ('elsewhere', '1')"), {},
                                {QStringLiteral("app_settings")});
            });
            QThread::msleep(200);
            database->rawUpdate(QStringLiteral("INSERT INTO app_settings (key, value) VALUES ('here', '1')"), {},
                                {QStringLiteral("app_settings")});
        });
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    if (elsewhere.joinable()) elsewhere.join();
    EXPECT_EQ(database->getSetting(QStringLiteral("here")), QStringLiteral("1"));
    EXPECT_EQ(database->getSetting(QStringLiteral("elsewhere")), QStringLiteral("1"));
}

/// Holds the database's write lock on a connection of its own: the request
/// thread stops at its next write, and requests sent meanwhile wait behind it.
class WriteLockHold {
public:
    explicit WriteLockHold(const QString& path) : _connection(path) {
        _connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~WriteLockHold() { release(); }
    WriteLockHold(const WriteLockHold&) = delete;
    WriteLockHold& operator=(const WriteLockHold&) = delete;

    void release() {
        if (!_held) return;
        _held = false;
        _connection.execute(QStringLiteral("ROLLBACK"));
    }

private:
    db::PosDatabase _connection;
    bool _held = true;
};

/// Saves and reads that reach the serving terminal together, in a known
/// order, watched at the database file's log.
class LanSavesTogetherTest : public LanRequestWorkerTest {
protected:
    using Send = std::function<QCoro::Task<QString>()>;

    void SetUp() override {
        LanRequestWorkerTest::SetUp();
        // Before the request thread opens its connection with the first request.
        probe = std::make_unique<WalSyncProbe>(database->path());
        warm = run(terminal()->saveOpen(tableOrder(QStringLiteral("W"), QStringLiteral("TW"))));
        ASSERT_EQ(warm.version, 1);
    }

    /// Runs the event loop until `done` holds, for at most ten seconds.
    static bool waitUntil(const std::function<bool()>& done) {
        QTimer tick;
        tick.start(5);
        QElapsedTimer limit;
        limit.start();
        while (!done() && limit.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return done();
    }

    /// "v<version> guests <n>" for a stored save, the conflict's kind for a
    /// refused one, "failed <status>" for one the server could not store.
    QCoro::Task<QString> saveOutcome(SaleDocument order) {
        auto client = terminal();
        try {
            const SaleDocument saved = co_await client->saveOpen(std::move(order));
            co_return QStringLiteral("v%1 guests %2").arg(saved.version).arg(saved.numOfGuest);
        } catch (const OrderConflict& conflict) {
            co_return orderConflictKindName(conflict.kind());
        } catch (const HttpError& error) {
            co_return QStringLiteral("failed %1").arg(error.statusCode());
        }
    }

    /// "<id> v<version> guests <n>" for the table's open order, else "none".
    QCoro::Task<QString> tableOutcome(QString table) {
        auto client = terminal();
        const std::optional<SaleDocument> order = co_await client->findOpenByTable(std::move(table));
        co_return order ? QStringLiteral("%1 v%2 guests %3").arg(order->id).arg(order->version).arg(order->numOfGuest)
                        : QStringLiteral("none");
    }

    SaleDocument withGuests(SaleDocument order, std::int64_t version, int guests) {
        order.version = version;
        order.numOfGuest = guests;
        return order;
    }

    /// Sends each of `sends` once the one before it waits on the request
    /// thread, which meanwhile waits for the write lock behind a refused save
    /// of the warm order; then lets it go and gives each outcome in turn.
    std::vector<QString> sendTogether(const std::vector<Send>& sends, const std::function<void()>& beforeRelease = {}) {
        WriteLockHold hold(database->path());
        syncsBefore = probe->syncs();
        const std::uint64_t takenBefore = worker->taken();
        auto blocker = saveOutcome(withGuests(warm, 0, 9));
        EXPECT_TRUE(waitUntil([&] { return worker->taken() == takenBefore + 1; }));
        std::vector<QCoro::Task<QString>> sent;
        for (const Send& send : sends) {
            sent.push_back(send());
            const std::size_t count = sent.size();
            EXPECT_TRUE(waitUntil([&] { return worker->waiting() == count; }));
        }
        if (beforeRelease) beforeRelease();
        hold.release();
        blockerOutcome = run(std::move(blocker));
        std::vector<QString> outcomes;
        for (auto& task : sent) outcomes.push_back(run(std::move(task)));
        return outcomes;
    }

    Send save(SaleDocument order) {
        return [this, order] { return saveOutcome(order); };
    }
    Send read(QString table) {
        return [this, table] { return tableOutcome(table); };
    }
    Send rawSave(QByteArray body) {
        return [this, body] { return rawSaveOutcome(body); };
    }
    int syncsSince() const { return probe->syncs() - syncsBefore; }
    std::int64_t orderRowCount() {
        const auto rows = database->rawSelect(QStringLiteral("SELECT count(*) AS n FROM orders"));
        return rows.front().integer(u"n").value_or(-1);
    }

    std::unique_ptr<WalSyncProbe> probe;
    SaleDocument warm;
    int syncsBefore = 0;
    QString blockerOutcome;
};

TEST_F(LanSavesTogetherTest, SavesArrivingTogetherAreCommittedOnceEachWithItsOwnVersion) {
    std::vector<Send> sends;
    for (int i = 1; i <= 6; ++i)
        sends.push_back(save(withGuests(tableOrder(QStringLiteral("O%1").arg(i), QStringLiteral("T%1").arg(i)), 0, i)));
    int shownBefore = 0;
    const std::vector<QString> outcomes = sendTogether(sends, [&] { shownBefore = summaryUpdates; });

    EXPECT_EQ(blockerOutcome, QStringLiteral("stale"));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(outcomes[static_cast<std::size_t>(i - 1)], QStringLiteral("v1 guests %1").arg(i));
        const auto row = stored(QStringLiteral("O%1").arg(i));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->version, 1);
        EXPECT_EQ(guestsShownAt(QStringLiteral("T%1").arg(i)), i);
    }
    // One sync of the log for the six saves, not one each.
    EXPECT_EQ(syncsSince(), 1);
    const auto codes = database->rawSelect(QStringLiteral("SELECT count(DISTINCT order_code) AS n FROM orders"));
    EXPECT_EQ(codes.front().integer(u"n"), std::optional<std::int64_t>(7));
    EXPECT_EQ(queued(SyncType::kOrder), 7);
    // The serving screen took the six writes in at once, and the upload
    // engine heard of them once: the warm save's call and this one.
    EXPECT_EQ(summaryUpdates - shownBefore, 1);
    EXPECT_EQ(uploadsDue, 2);
}

TEST_F(LanSavesTogetherTest, UnreadableBodiesAmongThemFailAloneAndTheOthersShareTheCommit) {
    const std::vector<QString> outcomes = sendTogether({
        save(withGuests(tableOrder(QStringLiteral("O1"), QStringLiteral("T1")), 0, 1)),
        rawSave(R"({"order": 5})"),
        save(withGuests(tableOrder(QStringLiteral("O3"), QStringLiteral("T3")), 0, 3)),
        rawSave(R"({"order":{"orderId":"O4","accountId":"X","locationId":"L","tableId":"T4")"),
        rawSave(R"({"order":{"orderId":"O5","accountId":"X","locationId":"L","version":"one"}})"),
        rawSave(R"({"order":{"orderId":"O6","accountId":"X","locationId":"L"},"finalized":"yes"})"),
        save(withGuests(tableOrder(QStringLiteral("O7"), QStringLiteral("T7")), 0, 7)),
    });

    const QString failed = QStringLiteral("failed 500");
    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("v1 guests 1"), failed, QStringLiteral("v1 guests 3"),
                                              failed, failed, failed, QStringLiteral("v1 guests 7")}));
    for (const int i : {1, 3, 7}) {
        const auto row = stored(QStringLiteral("O%1").arg(i));
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->numOfGuest, i);
        EXPECT_EQ(guestsShownAt(QStringLiteral("T%1").arg(i)), i);
    }
    for (const int i : {4, 5, 6}) EXPECT_FALSE(stored(QStringLiteral("O%1").arg(i))) << i;
    EXPECT_EQ(orderRowCount(), 4);
    EXPECT_EQ(queued(SyncType::kOrder), 4);
    // A body that cannot be read touches no row: the saves around it still
    // share the one commit.
    EXPECT_EQ(syncsSince(), 1);
}

TEST_F(LanSavesTogetherTest, ARefusedSaveAmongThemUndoesOnlyItselfAndGetsItsRefusal) {
    const std::vector<QString> outcomes = sendTogether({
        save(withGuests(tableOrder(QStringLiteral("O1"), QStringLiteral("T1")), 0, 1)),
        // A new order for the table the save before it just took.
        save(withGuests(tableOrder(QStringLiteral("O2"), QStringLiteral("T1")), 0, 2)),
        save(withGuests(warm, 0, 3)),
        save(withGuests(tableOrder(QStringLiteral("O4"), QStringLiteral("T4")), 0, 4)),
    });

    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("v1 guests 1"), QStringLiteral("tableTaken"),
                                              QStringLiteral("stale"), QStringLiteral("v1 guests 4")}));
    EXPECT_EQ(stored(QStringLiteral("O1"))->numOfGuest, 1);
    EXPECT_FALSE(stored(QStringLiteral("O2")));
    EXPECT_EQ(stored(QStringLiteral("W"))->version, 1);
    EXPECT_EQ(stored(QStringLiteral("W"))->numOfGuest, warm.numOfGuest);
    EXPECT_EQ(stored(QStringLiteral("O4"))->numOfGuest, 4);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 1);
    EXPECT_EQ(syncsSince(), 1);
    EXPECT_EQ(queued(SyncType::kOrder), 3);
}

TEST_F(LanSavesTogetherTest, ACommitThatFailsFailsEverySaveOfItAndStoresNone) {
    std::vector<Send> sends;
    for (int i = 1; i <= 4; ++i)
        sends.push_back(save(withGuests(tableOrder(QStringLiteral("O%1").arg(i), QStringLiteral("T%1").arg(i)), 0, i)));
    const std::vector<QString> outcomes = sendTogether(sends, [this] { probe->failNextSync(); });

    EXPECT_EQ(probe->failures(), 1);
    // Every request of the failed transaction hears of the failure, the
    // refused one among them too: what it was refused against is gone.
    EXPECT_EQ(blockerOutcome, QStringLiteral("failed 500"));
    EXPECT_EQ(outcomes, std::vector<QString>(4, QStringLiteral("failed 500")));
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(stored(QStringLiteral("O%1").arg(i))) << i;
    EXPECT_EQ(orderRowCount(), 1);
    EXPECT_EQ(queued(SyncType::kOrder), 1);
    EXPECT_EQ(summaries_.size(), 1u);
    EXPECT_EQ(uploadsDue, 1);

    // The next save is stored as usual, with the next code.
    EXPECT_EQ(run(saveOutcome(withGuests(tableOrder(QStringLiteral("O5"), QStringLiteral("T5")), 0, 5))),
              QStringLiteral("v1 guests 5"));
    EXPECT_EQ(stored(QStringLiteral("O5"))->version, 1);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T5")), 5);
    EXPECT_EQ(queued(SyncType::kOrder), 2);
}

TEST_F(LanSavesTogetherTest, AFailedRewriteOfALargeOrderAmongThemLeavesItsStoredRowWhole) {
    // Large orders, so that a rewrite changes many pages the savepoint must
    // put back when the write fails after its row is written.
    const auto large = [this](const QString& id, const QString& table, int guests) {
        SaleDocument order = withGuests(tableOrder(id, table), 0, guests);
        order.details.resize(40);
        for (std::size_t i = 0; i < order.details.size(); ++i)
            order.details[i].productName = QStringLiteral("Dish %1 of %2").arg(i).arg(id);
        return order;
    };
    const SaleDocument before = run(terminal()->saveOpen(large(QStringLiteral("O2"), QStringLiteral("T2"), 2)));
    const QString storedBefore = database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = 'O2'"))
                                     .front()
                                     .text(u"payload")
                                     .value_or(QString());
    // The queue refuses the rewrite: it fails after its order row is written.
    database->execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sync_queue WHEN NEW.entity_id = 'O2' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const std::vector<QString> outcomes = sendTogether({
        save(large(QStringLiteral("O1"), QStringLiteral("T1"), 1)),
        save(withGuests(before, before.version, 5)),
        save(large(QStringLiteral("O3"), QStringLiteral("T3"), 3)),
    });
    database->execute(QStringLiteral("DROP TRIGGER refuse"));

    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("v1 guests 1"), QStringLiteral("failed 500"),
                                              QStringLiteral("v1 guests 3")}));
    const auto row = database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = 'O2'"));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row.front().text(u"payload"), storedBefore) << "the failed rewrite left the stored text as it was";
    EXPECT_EQ(guestsShownAt(QStringLiteral("T2")), 2);
    for (const int i : {1, 3}) {
        const auto saved = stored(QStringLiteral("O%1").arg(i));
        ASSERT_TRUE(saved) << i;
        EXPECT_EQ(saved->details.size(), 40u);
    }
    // Its queue row is the one of its first save; the others have theirs.
    EXPECT_EQ(rowOf(SyncType::kOrder, QStringLiteral("O2")).payload, storedBefore);
    EXPECT_EQ(queued(SyncType::kOrder), 4);
}

TEST_F(LanSavesTogetherTest, SavesOfOneOrderArrivingTogetherCheckEachAgainstTheOneBefore) {
    const std::vector<QString> outcomes = sendTogether({
        save(withGuests(warm, 1, 2)),
        save(withGuests(warm, 2, 3)),
        save(withGuests(warm, 1, 4)),
        save(withGuests(warm, 3, 5)),
    });

    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("v2 guests 2"), QStringLiteral("v3 guests 3"),
                                              QStringLiteral("stale"), QStringLiteral("v4 guests 5")}));
    EXPECT_EQ(stored(QStringLiteral("W"))->version, 4);
    EXPECT_EQ(stored(QStringLiteral("W"))->numOfGuest, 5);
    EXPECT_EQ(guestsShownAt(QStringLiteral("TW")), 5);
    EXPECT_EQ(syncsSince(), 1);
    EXPECT_EQ(queued(SyncType::kOrder), 1);
}

TEST_F(LanSavesTogetherTest, AReadBetweenSavesSeesTheCommittedSavesBeforeItAndNoneAfter) {
    const std::vector<QString> outcomes = sendTogether({
        save(withGuests(tableOrder(QStringLiteral("O1"), QStringLiteral("T1")), 0, 1)),
        read(QStringLiteral("T1")),
        save(withGuests(tableOrder(QStringLiteral("O2"), QStringLiteral("T2")), 0, 2)),
        read(QStringLiteral("T2")),
    });

    EXPECT_EQ(outcomes, (std::vector<QString>{QStringLiteral("v1 guests 1"), QStringLiteral("O1 v1 guests 1"),
                                              QStringLiteral("v1 guests 2"), QStringLiteral("O2 v1 guests 2")}));
    // Each read waited for the commit of the saves before it.
    EXPECT_EQ(syncsSince(), 2);
}

/// Equal as far as the order's text form and the fields a save sets tell.
void expectSameDocument(const SaleDocument& shown, const SaleDocument& readBack) {
    EXPECT_EQ(OrderJsonDto::encode(shown), OrderJsonDto::encode(readBack));
    EXPECT_EQ(shown.version, readBack.version);
    EXPECT_EQ(shown.code, readBack.code);
    EXPECT_EQ(shown.posToken, readBack.posToken);
    EXPECT_EQ(shown.remoteId, readBack.remoteId);
    EXPECT_EQ(shown.dispStatus, readBack.dispStatus);
    EXPECT_EQ(shown.updDttm, readBack.updDttm);
    EXPECT_EQ(shown.numOfGuest, readBack.numOfGuest);
}

TEST_F(LanRequestWorkerTest, TheServingScreenShowsEachClientSaveAsItsStoredTextReadsBack) {
    // Down to the microsecond, which the text form keeps.
    clock = *DateTime::local(2025, 1, 31, 8, 0, 0, 123, 456);
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.customerName = QStringLiteral("Chị Hoa \"VIP\"\nbàn cửa sổ");
    order.invoiceNote = QString(QChar(0xD800)) + QStringLiteral(" unpaired");
    order.remoteId = QStringLiteral("R-1");
    order.amount = *Decimal::tryParse(std::string_view("125000.50"));
    order.checkinDate = *DateTime::local(2025, 1, 31, 19, 0, 0, 0, 7);
    order.details.resize(2);
    order.details[0].productName = QStringLiteral("Phở bò");
    order.details[1].productName = QStringLiteral("Trà đá");

    // As this system writes a save, and the same body spaced out, which the
    // server reads as any other text.
    auto client = terminal();
    const SaleDocument first = run(client->saveOpen(order));
    ASSERT_EQ(first.version, 1);
    auto shown = serverStore->findOpenByTableNow(QStringLiteral("T1"));
    ASSERT_TRUE(shown);
    expectSameDocument(*shown, *stored(QStringLiteral("O1")));

    clock = clock.addMicroseconds(1001);
    SaleDocument next = first;
    next.numOfGuest = 5;
    Json body = Json::object();
    body["order"] = OrderJsonDto::toJson(next);
    body["finalized"] = false;
    const std::string spaced = body.dump(2);
    EXPECT_EQ(run(rawSaveOutcome(QByteArray::fromStdString(spaced))).left(7), QStringLiteral("{\"ok\":t"));
    shown = serverStore->findOpenByTableNow(QStringLiteral("T1"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->version, 2);
    EXPECT_EQ(shown->numOfGuest, 5);
    expectSameDocument(*shown, *stored(QStringLiteral("O1")));
}

}  // namespace
}  // namespace vyk::test
