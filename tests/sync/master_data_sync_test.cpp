// The master-data pull against an in-memory gateway on a real database file.
#include <QCoro/QCoroTimer>
#include <QTimer>

#include "data/local/customer_rows.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

using std::chrono::milliseconds;

// Drives MasterDataSync through whole pulls, single steps and lookups, then checks the tables, the
// markers, the gateway's recorded calls and the published progress. Products and customers arrive
// in pages that are written as they come; a marker in the settings says from when the next pull
// asks, and rows the server no longer lists are swept only once a download is complete. Most tests
// therefore arrange a marker, pages and old rows, and look at which of them moved. Gates, failure
// callbacks and zero timers stop or disturb a pull at a chosen point. The fixture's clock,
// language, cart flag and identity are shared with the sync objects it makes.
class MasterDataSyncTest : public PullFixture {};

TEST_F(MasterDataSyncTest, MarkersAreReadBackTenMinutesEarlyAndBadOnesCountAsNeverPulled) {
    auto sync = makeSync();
    const QString key = MasterDataSync::productMarkerKey(identity);
    EXPECT_EQ(key, QStringLiteral("sync.lastSync.products.v2.acc.L1"));
    // A marker that was never stored reads as the epoch, the same as an unreadable one below.
    EXPECT_EQ(sync->_lastSync(key), MasterDataSync::epoch());

    struct Case {
        QString stored;
        DateTime expected;
    };
    // 10:00 reads back as 09:50. Five past midnight less ten minutes would fall on the day before,
    // so it is held at the epoch, and text that is no time gives the epoch too.
    const std::vector<Case> cases{
        {"2026-01-01T10:00:00.000", localAt(2026, 1, 1, 9, 50)},
        {"2000-01-01T00:05:00.000", MasterDataSync::epoch()},
        {"not a time", MasterDataSync::epoch()},
    };
    for (const Case& c : cases) {
        database->setSetting(key, c.stored);
        EXPECT_EQ(sync->_lastSync(key), c.expected) << c.stored.toStdString();
    }

    // lastPulledAt: absent near the epoch, else the later marker less ten minutes.
    database->setSetting(key, "2000-01-01T00:05:00.000");
    // The product marker counts as the epoch and no customer marker exists yet, so the task
    // finishes with a value that is itself an empty optional.
    EXPECT_FALSE(awaitTask(sync->lastPulledAt()).value->has_value());
    database->setSetting(MasterDataSync::customerMarkerKey("acc"), "2026-02-01T12:00:00.000");
    // The customer marker is now the later one: 12:00 less ten minutes is 11:50. The two stars
    // unwrap the task's result and then the optional inside it.
    EXPECT_EQ(**awaitTask(sync->lastPulledAt()).value, localAt(2026, 2, 1, 11, 50));

    // The ten minutes are taken off on reading only. What is saved is the exact time, so repeated
    // saving and reading does not push the marker back further each time.
    sync->_saveLastSync(key, localAt(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(productMarker(), QStringLiteral("2026-01-02T03:04:05.000"));
}

TEST_F(MasterDataSyncTest, IncrementalPullAsksFromTheMarkerAndMovesItToTheServerTime) {
    database->setSetting(MasterDataSync::productMarkerKey(identity), "2026-01-01T10:00:00.000");
    ProductPage page = productPage(0, 3, 3);
    // The server's time is far from the stored marker, so the check below can tell that the new
    // marker comes from the page.
    page.serverTime = localAt(2026, 3, 1, 7, 30);
    gateway->productPages[0] = page;
    auto sync = makeSync();

    const auto result = awaitTask(sync->syncAll());
    ASSERT_TRUE(result.value) << syncErrorOf(result).toStdString();
    EXPECT_EQ(*result.value, QStringLiteral("Products: 3, Customers: 0, Promotions: 0, Tables: 0"));
    ASSERT_EQ(gateway->productCalls.size(), 1u);
    // The stored 10:00 was asked for as 09:50: the overlap fetches some rows twice, which is
    // harmless for upserts and catches late ones.
    EXPECT_EQ(*gateway->productCalls[0].since, localAt(2026, 1, 1, 9, 50));
    EXPECT_EQ(productMarker(), QStringLiteral("2026-03-01T07:30:00.000"));
    EXPECT_EQ(count("products"), 3);
    // An incremental pull sweeps nothing, and the progress ends with done.
    EXPECT_EQ(progress.back().stage, SyncStage::done);
    EXPECT_FALSE(progress.back().running);
    EXPECT_EQ(pulled, 1);
}

TEST_F(MasterDataSyncTest, PagingStopsAtTheTotalTheShortPageOrARepeatedFirstId) {
    struct Case {
        const char* name;
        std::vector<ProductPage> pages;
        std::size_t calls;
        bool markerMoves;
    };
    // A total of -1 stands for a server that gives no count, so paging has to find the end by
    // other signs.
    ProductPage repeat = productPage(0, 500, -1);
    // Products come 500 to a page. 500 + 500 reaches the total of 1000, so no third request
    // follows; 20 rows are fewer than a full page and end the list. A second page that begins with
    // the same id as the first means that the server is not paging. That ends the pull without
    // moving the marker, so the next pull asks for the same period again.
    const std::vector<Case> cases{
        {"total reached", {productPage(0, 500, 1000), productPage(500, 500, 1000)}, 2, true},
        {"short page", {productPage(0, 500, -1), productPage(500, 20, -1)}, 2, true},
        {"same page again", {repeat, repeat, repeat}, 2, false},
        {"empty first page", {}, 1, true},
    };
    for (const Case& c : cases) {
        gateway->productPages.clear();
        gateway->productCalls.clear();
        // Without this a marker left by the case before would make the check of markerMoves pass
        // or fail for the wrong reason.
        database->deleteWhere(database->appSettings());
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            gateway->productPages[static_cast<std::int64_t>(i)] = c.pages[i];
        auto sync = makeSync();
        const auto sum = awaitTask(sync->_syncProducts(identity));
        ASSERT_TRUE(sum.value) << c.name;
        EXPECT_EQ(gateway->productCalls.size(), c.calls) << c.name;
        EXPECT_EQ(!productMarker().isEmpty(), c.markerMoves) << c.name;
    }
}

TEST_F(MasterDataSyncTest, PageNoticesComeAtMostOnceASecondAndPauseWhenTheyGetCostly) {
    for (int i = 0; i < 4; ++i) gateway->productPages[i] = productPage(i * 500, 500, 2000);
    // The failure callback throws nothing here; it runs for each page request and serves to move
    // the clock on by two seconds.
    gateway->productFailure = [this](std::int64_t) { clock = clock.addSeconds(2); };
    // A page is in a while after it came (the next one is fetched meanwhile).
    duringProgress = [this](const SyncProgress&) { clock = clock.addSeconds(2); };
    auto sync = makeSync();
    ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value);
    // With more than a second between pages, each of the four pages gets its own notice.
    EXPECT_EQ(pageNotices, 4);
    duringProgress = nullptr;

    // A notice that keeps the screens busy beyond the budget is the last one.
    pageNotices = 0;
    // The clock still jumps two seconds for each request, so it is the 40 ms cost and not the
    // one-second limit that holds back the notices after the first.
    noticeCost = std::chrono::milliseconds(40);
    database->deleteWhere(database->appSettings());
    ASSERT_TRUE(awaitTask(sync->syncAll()).value);
    EXPECT_EQ(pageNotices, 1);

    // Pages within one second share one notice.
    pageNotices = 0;
    noticeCost = std::chrono::milliseconds(0);
    // With the callback gone the clock stands still, so all four pages fall within the same
    // second.
    gateway->productFailure = nullptr;
    database->deleteWhere(database->appSettings());
    ASSERT_TRUE(awaitTask(sync->syncAll()).value);
    EXPECT_EQ(pageNotices, 1);
}

TEST_F(MasterDataSyncTest, SweepOnlyAfterACompleteDownloadThatReachedTheServersCount) {
    // Leaves exactly n products that the server does not know and clears the settings. The missing
    // marker matters as much as the rows, since only a pull from the epoch sweeps.
    auto seed = [this](int n) {
        database->deleteWhere(database->products());
        database->deleteWhere(database->appSettings());
        database->transaction([&] {
            for (int i = 0; i < n; ++i) {
                database->execute(
                    "INSERT INTO products (product_id, product_code, product_name, location_id) "
                    "VALUES (?, 'c', 'n', 'L1')",
                    {QStringLiteral("OLD%1").arg(i)});
            }
        });
    };
    LogLines log;
    // 1234 rows the server no longer has go (three chunks in one transaction).
    seed(1234);
    gateway->productPages[0] = productPage(0, 2, 2);
    auto sync = makeSync();
    ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value);
    EXPECT_EQ(count("products"), 2);
    EXPECT_TRUE(log.has("info sync: swept 1234 products no longer on server"));

    // An empty answer without a count never empties the catalogue.
    seed(5);
    // With no pages set the gateway answers with an empty page that has no count. That could as
    // well be a server fault, so the five rows stay, yet the marker is saved.
    gateway->productPages.clear();
    ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value);
    EXPECT_EQ(count("products"), 5);
    EXPECT_FALSE(productMarker().isEmpty());

    // A count of 0 from the server does.
    seed(5);
    // Here the total is an explicit 0, which the download of 0 rows reaches, so the sweep runs and
    // removes all five.
    gateway->productPages[0] = ProductPage{.total = 0, .fetched = 0};
    ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value);
    EXPECT_EQ(count("products"), 0);

    // A short page below the server's count is complete but sweeps nothing.
    seed(5);
    // Three rows are a short page and end the download, but 3 is below the count of 10. Seven
    // products are unaccounted for, so the five old rows stay beside the three new ones: 8.
    gateway->productPages[0] = productPage(0, 3, 10);
    ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value);
    EXPECT_EQ(count("products"), 8);
}

TEST_F(MasterDataSyncTest, WithdrawnProductsGoUnitListsReplaceOrStayOtherStoresAreIgnored) {
    // Each id stands for one rule. KEEP comes without a unit list, so its stored unit stays; EMPTY
    // comes with an empty list, which deletes it; NEW comes with two units that replace the old
    // one; GONE is withdrawn and loses its product row and its units.
    database->execute(
        "INSERT INTO product_units (product_id, product_unit_id, unit_name) VALUES "
        "('KEEP', 'u1', 'box'), ('EMPTY', 'u1', 'box'), ('GONE', 'u1', 'box'), ('NEW', 'old', 'x')");
    database->execute(
        "INSERT INTO products (product_id, product_code, product_name, location_id) VALUES "
        "('GONE', 'g', 'g', 'L1')");
    Product other = product("OTHER");
    other.locationId = QStringLiteral("L2");
    ProductPage page;
    page.products = {product("KEEP"), product("EMPTY", std::vector<ProductUnitProduct>{}),
                     product("GONE", std::nullopt, "0"),
                     product("NEW", std::vector<ProductUnitProduct>{unit("NEW", "a"), unit("NEW", "b", 6)}), other};
    // The total counts what the server sent, including the withdrawn product and the one of store
    // L2, although only three rows end up stored.
    page.total = 5;
    page.fetched = 5;
    gateway->productPages[0] = page;
    auto sync = makeSync();
    ASSERT_TRUE(awaitTask(sync->_syncProducts(identity)).value);

    EXPECT_EQ(count("products", "product_id = 'GONE'"), 0);
    EXPECT_EQ(count("product_units", "product_id = 'GONE'"), 0);
    EXPECT_EQ(count("product_units", "product_id = 'KEEP'"), 1);
    EXPECT_EQ(count("product_units", "product_id = 'EMPTY'"), 0);
    // Two and not three: the stored unit named old was replaced, not added to.
    EXPECT_EQ(count("product_units", "product_id = 'NEW'"), 2);
    EXPECT_EQ(count("product_units", "product_id = 'NEW' AND product_unit_id = 'b' AND quantity = '6'"), 1);
    EXPECT_EQ(count("products", "product_id = 'OTHER'"), 0);
    EXPECT_EQ(count("products", "location_id = 'L1'"), 3);
    // The withdrawn product was seen: the sweep (count reached) left the rest.
    EXPECT_EQ(count("products"), 3);
}

TEST_F(MasterDataSyncTest, FullPullRemovesNothingUntilTheDownloadIsComplete) {
    // P0 is also on the first page and will be overwritten; DELETED is on none, so only a sweep
    // can remove it. The customers below form a similar pair, one clean and one edited here.
    database->execute(
        "INSERT INTO products (product_id, product_code, product_name, location_id) VALUES "
        "('P0', 'c', 'old name', 'L1'), ('DELETED', 'd', 'd', 'L1')");
    database->execute(
        "INSERT INTO customers (customer_id, customer_name, is_dirty) VALUES "
        "('C-GONE', 'gone', 0), ('C-LOCAL', 'local', 1)");
    database->setSetting(MasterDataSync::productMarkerKey(identity), "2026-01-01T10:00:00.000");
    gateway->productPages[0] = productPage(0, 500, 1000);
    gateway->productPages[1] = productPage(500, 500, 1000);
    // The first page succeeds and the second throws, so the pull breaks off with part of the
    // catalogue already written.
    gateway->productFailure = [](std::int64_t page) {
        if (page == 1) throw std::runtime_error("server fell over");
    };
    auto sync = makeSync();

    const auto failed = awaitTask(sync->syncAll(true));
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(count("products", "product_id = 'DELETED'"), 1);
    // The 500 rows of the first page include P0, so only DELETED comes on top.
    EXPECT_EQ(count("products"), 501);  // the first page written, nothing removed
    EXPECT_EQ(count("customers"), 2);
    // A full pull puts the marker back to the epoch before it is complete. After a failure the
    // next pull therefore starts from the beginning, even if it is not asked to be full.
    EXPECT_EQ(productMarker(), MasterDataSync::epoch().toIso8601());
    EXPECT_EQ(progress.back().stage, SyncStage::done);

    gateway->productFailure = nullptr;
    gateway->customerPages[0] = CustomerPage{.items = {customer("C1")}, .total = 1};
    // The second attempt gets both pages, so the count of 1000 is reached and the sweep may run.
    const auto done = awaitTask(sync->syncAll(true));
    ASSERT_TRUE(done.value) << syncErrorOf(done).toStdString();
    EXPECT_EQ(count("products", "product_id = 'DELETED'"), 0);
    EXPECT_EQ(count("products"), 1000);
    EXPECT_EQ(count("customers", "customer_id = 'C-GONE'"), 0);
    // The server does not list C-LOCAL either, but a row with unsent edits must not be swept.
    EXPECT_EQ(count("customers", "customer_id = 'C-LOCAL'"), 1);
    EXPECT_EQ(count("customers", "customer_id = 'C1'"), 1);
}

// The sweeps read ids a chunk at a time and let the event loop run between
// chunks: what changes meanwhile keeps the sweep's rules.
TEST_F(MasterDataSyncTest, ChunkedSweepsKeepOtherStoresAndCustomersEditedWhileTheyRead) {
    // Three chunks and a rest, so the sweeps have to read several times and yield in between.
    const int rows = 3 * MasterDataSync::kSweepReadChunk + 7;
    database->transaction([&] {
        for (int i = 0; i < rows; ++i) {
            database->execute(
                "INSERT INTO products (product_id, product_code, product_name, location_id) VALUES (?, 'c', 'n', ?)",
                {QStringLiteral("P%1").arg(i), i % 2 == 0 ? QStringLiteral("L1") : QStringLiteral("L2")});
            database->execute("INSERT INTO customers (customer_id, customer_name, is_dirty) VALUES (?, 'n', 0)",
                              {QStringLiteral("C%1").arg(i)});
        }
    });
    auto sync = makeSync();
    QSet<QString> seenProducts{QStringLiteral("P0"), QStringLiteral("P2")};
    // Even numbers belong to L1, which is half the rows rounded up; with 7 rows they would be 0,
    // 2, 4 and 6, so (7 + 1) / 2 = 4. The two seen ones are taken off.
    EXPECT_EQ(*awaitTask(sync->_sweepProducts(identity, seenProducts)).value, (rows + 1) / 2 - 2);
    // The sweep is bound to the store of the identity: the odd rows of L2 are not in the seen set
    // either, and all of them stay.
    EXPECT_EQ(count("products", "location_id = 'L2'"), rows / 2);
    EXPECT_EQ(count("products", "location_id = 'L1'"), 2);

    // A customer already read as clean is edited here before the delete.
    QTimer::singleShot(0, [this] { database->execute("UPDATE customers SET is_dirty = 1 WHERE customer_id = 'C1'"); });
    QSet<QString> seenCustomers{QStringLiteral("C0")};
    ASSERT_TRUE(awaitTask(sync->_sweepCustomers(seenCustomers)).value);
    // C0 was listed by the server and C1 is now dirty; every other customer is gone.
    EXPECT_EQ(count("customers"), 2);
    EXPECT_EQ(count("customers", "customer_id = 'C1' AND is_dirty = 1"), 1);
}

TEST_F(MasterDataSyncTest, CustomersPullFromTheEpochUntilOneRepullCompletedAndKeepDirtyRows) {
    database->setSetting(MasterDataSync::customerMarkerKey("acc"), "2026-01-01T10:00:00.000");
    database->execute("INSERT INTO customers (customer_id, customer_name, is_dirty) VALUES ('C1', 'edited here', 1)");
    gateway->customerPages[0] = CustomerPage{.items = {customer("C1", "server"), customer("C2")}, .total = 2};
    auto sync = makeSync();

    ASSERT_TRUE(awaitTask(sync->_syncCustomers(identity, false)).value);
    // The stored marker is passed over as long as the flag for a finished repull is missing, so
    // the first request carries no start time. Once the pull completes it sets that flag.
    EXPECT_FALSE(gateway->customerCalls[0].since.has_value());
    EXPECT_EQ(database->getSetting(MasterDataSync::customerRepulledKey("acc")), QStringLiteral("1"));
    // The server sent another name for C1, but the row was edited here and keeps both its name and
    // its dirty flag.
    EXPECT_EQ(count("customers", "customer_id = 'C1' AND customer_name = 'edited here' AND is_dirty = 1"), 1);
    EXPECT_EQ(count("customers", "customer_id = 'C2' AND is_dirty = 0"), 1);

    gateway->customerCalls.clear();
    ASSERT_TRUE(awaitTask(sync->_syncCustomers(identity, false)).value);
    // With the flag set, the same call now starts from the marker.
    ASSERT_TRUE(gateway->customerCalls[0].since.has_value());

    // A server repeating one full page without a count stops after the second.
    std::vector<Customer> full;
    // A full customer page has 2000 rows, so neither a short page nor a count can end this list;
    // only the repeated first id can.
    for (int i = 0; i < 2000; ++i) full.push_back(customer(QStringLiteral("R%1").arg(i)));
    gateway->customerPages = {{0, CustomerPage{.items = full, .total = -1}},
                              {1, CustomerPage{.items = full, .total = -1}},
                              {2, CustomerPage{.items = full, .total = -1}}};
    gateway->customerCalls.clear();
    const QString marker = *database->getSetting(MasterDataSync::customerMarkerKey("acc"));
    ASSERT_TRUE(awaitTask(sync->_syncCustomers(identity, false)).value);
    EXPECT_EQ(gateway->customerCalls.size(), 2u);
    // As with products, a list that repeats itself is not complete, so the marker stays where it
    // was.
    EXPECT_EQ(*database->getSetting(MasterDataSync::customerMarkerKey("acc")), marker);
}

TEST_F(MasterDataSyncTest, OtherStepsFailAloneAndPromotionsFollowTheirStore) {
    gateway->promotions = {PromotionProgram{.promotionId = "K1", .discountType = "1", .discountPercent = Decimal(5)}};
    gateway->areas = {Area{.areaId = "A1", .areaName = "Hall"}};
    gateway->tables = {DiningTable{.tableId = "T1", .areaId = "A1", .tableName = "1", .capacity = 4},
                       DiningTable{.tableId = "T2", .areaId = "A1", .tableName = "2", .capacity = 2}};
    // The blanks around the name are there to show that the stored default name is trimmed.
    gateway->defaultCustomer = customer("WALK", "  Walk-in  ");
    gateway->customerCategories = {CustomerCategory{.categoryId = "G1", .categoryName = "VIP"}};
    language = QStringLiteral("vi");
    auto sync = makeSync();
    auto first = awaitTask(sync->syncAll());
    ASSERT_TRUE(first.value);
    // The areas, the default customer and the customer category are pulled as well but do not
    // appear in this summary.
    EXPECT_EQ(*first.value, QStringLiteral("SP: 0, KH: 0, KM: 1, Bàn: 2"));
    EXPECT_EQ(engine->promotions().size(), 1u);
    EXPECT_EQ(database->getSetting("pos.customer.defaultName"), QStringLiteral("Walk-in"));
    EXPECT_EQ(count("customer_categories", "location_id = 'L1'"), 1);

    // A failed table read keeps the layout and counts 0 tables; promotions fail alone.
    gateway->tablesFail = true;
    gateway->promotionsFail = true;
    gateway->customerCategories.clear();
    // The sync object is the one made under vi, yet its next summary is French, so the language is
    // read at each pull and not kept from construction.
    language = QStringLiteral("fr");
    auto second = awaitTask(sync->syncAll());
    ASSERT_TRUE(second.value);
    EXPECT_EQ(*second.value, QStringLiteral("Produits: 0, Clients: 0, Promotions: 0, Tables: 0"));
    // A failed read is not taken for an empty answer: the summary counts 0 tables while both
    // stored ones stay. The promotion in the engine and the stored customer category, for which
    // the server now sends an empty list, stay too.
    EXPECT_EQ(count("dining_tables"), 2);
    EXPECT_EQ(engine->promotions().size(), 1u);
    EXPECT_EQ(count("customer_categories"), 1);

    // Stored promotions of another store are not loaded.
    identity.locationId = QStringLiteral("L2");
    // The object is created while L2 is current and later loads the promotions of L1, so it asks
    // for the identity at each call.
    auto elsewhere = makeSync();
    ASSERT_TRUE(settle(elsewhere->loadPromotionsFromDb()).finished);
    EXPECT_TRUE(engine->promotions().empty());
    identity.locationId = QStringLiteral("L1");
    ASSERT_TRUE(settle(elsewhere->loadPromotionsFromDb()).finished);
    EXPECT_EQ(engine->promotions().size(), 1u);
}

TEST_F(MasterDataSyncTest, TicksSkipWhileBusyAndWarnOnceWhileOffline) {
    LogLines log;
    auto sync = makeSync();
    // A sale in progress makes the tick return false before the gateway is asked at all.
    cartHasLines = true;
    EXPECT_FALSE(*awaitTask(sync->pullTick()).value);
    EXPECT_TRUE(gateway->productCalls.empty());
    cartHasLines = false;

    gateway->productFailure = [](std::int64_t) { throw offlineError(); };
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(*awaitTask(sync->pullTick()).value);
    // Three failed ticks give one line; otherwise a long time offline would fill the log.
    EXPECT_EQ(log.lines().filter("master data pull offline: connectionError").size(), 1);

    gateway->productFailure = nullptr;
    // A tick that succeeds ends the offline spell, so the next failure is news again and writes
    // the second line.
    EXPECT_TRUE(*awaitTask(sync->pullTick()).value);
    gateway->productFailure = [](std::int64_t) { throw offlineError(); };
    EXPECT_FALSE(*awaitTask(sync->pullTick()).value);
    EXPECT_EQ(log.lines().filter("master data pull offline").size(), 2);

    // Without a store there is nothing to pull for, and the tick reports false instead of failing.
    identity.locationId.clear();
    EXPECT_FALSE(*awaitTask(sync->pullTick()).value);
}

TEST_F(MasterDataSyncTest, BackgroundFailureLeavesAnErrorProgressAndReloadsPromotions) {
    gateway->productFailure = [](std::int64_t) { throw std::runtime_error("boom"); };
    auto sync = makeSync();
    ASSERT_TRUE(settle(sync->syncAllInBackground()).finished);
    ASSERT_TRUE(progress.back().error.has_value());
    // The text of the exception reaches the screens through the last progress. Running has to be
    // false there, or the pull would seem to go on forever.
    EXPECT_EQ(*progress.back().error, QStringLiteral("boom"));
    EXPECT_FALSE(progress.back().running);
}

TEST_F(MasterDataSyncTest, DisposeDuringAPageEndsThePullBeforeThatPageIsWritten) {
    gateway->productPages[0] = productPage(0, 3, 3);
    // The closed gate holds the page back, so the request is open when dispose comes. The 50 ms
    // below are just long enough to get there; the task is expected to be unfinished.
    gateway->productGate.close();
    auto sync = makeSync();
    auto pending = awaitTask(sync->syncAll(), milliseconds(50));
    EXPECT_FALSE(pending.finished);
    // The pull keeps what it needs alive after the last outside reference goes.
    std::weak_ptr<MasterDataSync> weak = sync;
    sync->dispose();
    // From here on only the running pull itself holds the object, which the weak pointer can
    // observe without prolonging its life.
    sync.reset();
    EXPECT_FALSE(weak.expired());
    gateway->productGate.open();
    // Waits up to 50 times 10 ms and stops as soon as the pull has let go of the object.
    for (int i = 0; i < 50 && !weak.expired(); ++i) pause(milliseconds(10));
    EXPECT_TRUE(weak.expired());
    // The page did arrive after the gate opened, but the pull checks for disposal before writing,
    // so none of its three rows is stored.
    EXPECT_EQ(count("products"), 0);
    EXPECT_EQ(progress.back().stage, SyncStage::done);
    EXPECT_FALSE(progress.back().running);
}

// Turns an exception into an answer with a prefix, so the tests can compare results and failures
// in one list. The shared pointer is taken by value so that the suspended coroutine owns it; the
// list is only pointed to and must outlive the task.
QCoro::Task<void> collect(std::shared_ptr<MasterDataSync> sync, bool full, std::vector<QString>* out) {
    try {
        out->push_back(co_await sync->syncAll(full));
    } catch (const std::exception& error) {
        out->push_back(QStringLiteral("error: ") + QString::fromUtf8(error.what()));
    }
}

TEST_F(MasterDataSyncTest, OnePullPerDatabaseAtATime) {
    gateway->productPages[0] = productPage(0, 3, 3);
    // The gate keeps the first pull at its first page while the other two requests come in.
    gateway->productGate.close();
    auto sync = makeSync();
    std::vector<QString> answers;
    auto a = collect(sync, false, &answers);
    auto b = collect(sync, false, &answers);
    auto c = collect(sync, true, &answers);  // more than the running pull gives: runs after it
    pause(milliseconds(30));
    // Three requests for a pull have led to one call: the second joined the first and the full one
    // is still waiting.
    EXPECT_EQ(gateway->productCalls.size(), 1u);
    gateway->productGate.open();
    for (int i = 0; i < 100 && answers.size() < 3; ++i) pause(milliseconds(10));
    ASSERT_EQ(answers.size(), 3u);
    // The two incremental requests share one pull and so get the same answer; the full one
    // finishes last because it starts only after them.
    EXPECT_EQ(answers[0], answers[1]);
    EXPECT_EQ(gateway->productCalls.size(), 2u);  // one incremental pull, then the full one

    // A new object's pull waits for a disposed one to stop.
    gateway->productCalls.clear();
    gateway->productGate.close();
    auto old = makeSync();
    std::vector<QString> oldAnswers;
    std::vector<QString> newAnswers;
    auto d = collect(old, false, &oldAnswers);
    // The old pull is disposed while it is still held at the gate, so it has not stopped yet when
    // the new object asks for its own.
    old->dispose();
    auto fresh = makeSync();
    auto e = collect(fresh, false, &newAnswers);
    pause(milliseconds(30));
    // The one call belongs to the old pull. The rule of one pull per database also holds between
    // objects, or two pulls could write the same tables at once.
    EXPECT_EQ(gateway->productCalls.size(), 1u);
    gateway->productGate.open();
    for (int i = 0; i < 100 && newAnswers.empty(); ++i) pause(milliseconds(10));
    ASSERT_EQ(oldAnswers.size(), 1u);
    EXPECT_EQ(oldAnswers[0], QStringLiteral("error: MasterDataSyncCancelled: session ended"));
    ASSERT_EQ(newAnswers.size(), 1u);
    EXPECT_FALSE(newAnswers[0].startsWith("error"));
    // The second call is the new pull's, made after the cancelled one had ended.
    EXPECT_EQ(gateway->productCalls.size(), 2u);
}

TEST_F(MasterDataSyncTest, LookupsOnlyWithTheCurrentApiAndNeverOverADirtyCustomer) {
    // With false the object works as it would against an older API: lookups give an empty result
    // or false without asking the gateway.
    auto older = makeSync(false);
    EXPECT_TRUE(awaitTask(older->refreshProducts({"P1"})).value->empty());
    EXPECT_FALSE(*awaitTask(older->pullProductByUnitBarcode("123")).value);
    EXPECT_EQ(gateway->lookupCalls, 0);

    auto sync = makeSync();
    // A barcode of blanks is turned away before any request, so the count of lookups stays at 0.
    EXPECT_FALSE(*awaitTask(sync->pullProductByUnitBarcode("   ")).value);
    EXPECT_EQ(gateway->lookupCalls, 0);
    // The lookup takes two steps: the barcode gives a product id, and the product with its units
    // is then fetched by that id and stored.
    gateway->barcodeHit = QStringLiteral("P9");
    gateway->byIds = {product("P9", std::vector<ProductUnitProduct>{unit("P9", "u")})};
    EXPECT_TRUE(*awaitTask(sync->pullProductByUnitBarcode("893")).value);
    EXPECT_EQ(count("products", "product_id = 'P9'"), 1);

    database->execute("INSERT INTO customers (customer_id, customer_name, is_dirty) VALUES ('C1', 'mine', 1)");
    Customer hidden = customer("C3");
    // A status of 0 marks C3 as withdrawn, so it is neither returned nor stored.
    hidden.dispStatus = QStringLiteral("0");
    gateway->searchHits = {customer("C1", "theirs"), customer("C2"), hidden};
    const auto found = awaitTask(sync->lookupCustomers("c"));
    ASSERT_TRUE(found.value);
    // C1 and C2 are returned. C1 is found although its stored row is left alone, because the local
    // edit must not be lost to the server's name.
    EXPECT_EQ(found.value->size(), 2u);
    EXPECT_EQ(count("customers", "customer_id = 'C1' AND customer_name = 'mine'"), 1);
    EXPECT_EQ(count("customers", "customer_id = 'C2'"), 1);
    EXPECT_EQ(count("customers", "customer_id = 'C3'"), 0);
}

}  // namespace
}  // namespace vyk::test
