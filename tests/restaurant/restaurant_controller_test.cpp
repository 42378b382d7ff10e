/*
 * Drives the restaurant controller's table operations (open, move, merge, split, share and pay)
 * against an SQLite database and reads the outcome back through the store and the sync queue. A
 * test stores its orders first and passes the returned copy on, because its version must still
 * match the stored one when the controller writes. Calls expected to succeed go through run();
 * calls whose error matters go through awaitTask(), which keeps the error for inspection. The
 * fault tests install SQL triggers after the setup, drop them after the failed call, check that
 * nothing changed, and then repeat the operation successfully.
 */
#include "domain/payment/walk_in_loan_rejected.h"
#include "restaurant_fixture.h"

namespace vyk::test {
namespace {

class RestaurantControllerTest : public RestaurantFixture {};

// The stored order is recognised by id and version together: a fresh order would differ in both
// from the one opened on T1.
TEST_F(RestaurantControllerTest, LoadOrCreateReturnsTheStoredOrderOrAnUnsavedNewOne) {
    const SaleDocument stored = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {dish("a", 1)});
    const SaleDocument found = run(controller->loadOrCreate(table(QStringLiteral("T1")), QStringLiteral("Hall")));
    EXPECT_EQ(found.id, stored.id);
    EXPECT_EQ(found.version, stored.version);

    struct Case {
        const char* name;
        std::optional<CounterOperator> counterOperator;
        QString updUser;
        QString fullName;
    };
    // The rows walk the fallback for the seller. Without an operator the session's user is taken;
    // with one, its id wins, as U9 does over bob. In the last row the id and the full name are
    // both left out, so bob stands in for each.
    const std::vector<Case> cases = {
        {"no operator: the session's user", std::nullopt, "anna", "Anna Tran"},
        {"operator with id and name", counterPerson("U9", "bob", "Bob Le"), "U9", "Bob Le"},
        {"operator without id or full name", counterPerson("", "bob", ""), "bob", "bob"},
    };
    // Every pass asks for the same table T2. That works because loadOrCreate does not store what
    // it creates; otherwise the second pass would get the first pass's order back, with the wrong
    // seller.
    for (const auto& c : cases) {
        counterOperator = c.counterOperator;
        const SaleDocument made =
            run(controller->loadOrCreate(table(QStringLiteral("T2"), "A2"), QStringLiteral("Yard")));
        // Version 0 marks an order that was never written; a new order that has been saved once
        // carries version 1, as the split test checks.
        EXPECT_EQ(made.version, 0) << c.name;
        EXPECT_EQ(made.dispStatus, QStringLiteral("OPEN")) << c.name;
        EXPECT_EQ(made.checkinDate, clock) << c.name;
        EXPECT_EQ(made.areaId, QStringLiteral("A2")) << c.name;
        EXPECT_EQ(made.areaName, QStringLiteral("Yard")) << c.name;
        EXPECT_EQ(made.tableName, QStringLiteral("Table T2")) << c.name;
        EXPECT_EQ(made.accountId, QStringLiteral("X")) << c.name;
        EXPECT_EQ(made.storeId, QStringLiteral("S")) << c.name;
        EXPECT_EQ(made.updUser, c.updUser) << c.name;
        EXPECT_EQ(made.invoiceFullName, c.fullName) << c.name;
    }
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T2")))) << "a new order is not stored";
}

TEST_F(RestaurantControllerTest, RefusedWritesLeaveTheCallersOrderUnchanged) {
    SaleDocument mine = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {dish("a", 2)});
    // This save moves the stored version on while mine keeps the old one, which makes mine stale
    // for the calls below.
    const SaleDocument theirs = run(store->saveOpen(mine));  // another terminal saved meanwhile
    // The local edit makes damage visible: had a refused call reloaded or reset the caller's
    // order, the quantity would no longer be 5.
    mine.details.front().quantity = 5;
    const SaleDocument before = mine;

    auto stale = awaitTask(controller->save(mine));
    EXPECT_EQ(conflictKind(stale.error), OrderConflictKind::stale);
    // An empty source table is not a failure. The task finishes without an error and yields an
    // empty optional, so callers must check the result before using it.
    auto merge = awaitTask(controller->mergeFromTable(mine, QStringLiteral("T9")));
    EXPECT_TRUE(merge.finished);
    EXPECT_FALSE(merge.error);
    // The value is an optional inside an optional: the outer one says whether the task gave a
    // result, the inner one whether an order was merged. value_or folds both into empty, which is
    // why finished and error are checked first.
    EXPECT_FALSE(merge.value.value_or(std::nullopt)) << "no order on the source table";
    EXPECT_EQ(mine.version, before.version);
    EXPECT_EQ(mine.details.front().quantity, Decimal(5));
    // Comparing with the other terminal's version shows that neither call wrote: one more save
    // would have raised it.
    EXPECT_EQ(stored(QStringLiteral("O1"))->version, theirs.version);
}

TEST_F(RestaurantControllerTest, MoveTableRefusesATakenTableAndMovesToAFreeOne) {
    const SaleDocument mine = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {dish("a", 1)});
    openOrder(QStringLiteral("O2"), QStringLiteral("T2"), {dish("b", 1)});

    auto taken = awaitTask(controller->moveTable(mine, table(QStringLiteral("T2")), QStringLiteral("Hall")));
    EXPECT_EQ(conflictKind(taken.error), OrderConflictKind::tableTaken);
    // The conflict carries the order that occupies the target table, so the caller can tell which
    // one is in the way without another lookup.
    auto conflict = taken.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict && conflict->order());
    EXPECT_EQ(conflict->order()->id, QStringLiteral("O2"));
    EXPECT_EQ(stored(QStringLiteral("O1"))->tableId, QStringLiteral("T1")) << "nothing written";

    // The same mine is used again after the refusal. This succeeds because the refused move wrote
    // nothing, so its version still matches the stored order.
    const SaleDocument moved =
        run(controller->moveTable(mine, table(QStringLiteral("T3"), QStringLiteral("A9")), QStringLiteral("Roof")));
    EXPECT_EQ(moved.id, mine.id);
    // One step up means the move is a single write of the existing order under its old id, not a
    // copy plus a removal.
    EXPECT_EQ(moved.version, mine.version + 1);
    EXPECT_EQ(moved.tableId, QStringLiteral("T3"));
    EXPECT_EQ(moved.areaId, QStringLiteral("A9"));
    EXPECT_EQ(moved.areaName, QStringLiteral("Roof"));
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T1"))));
}

TEST_F(RestaurantControllerTest, MergePutsTheSourceLinesFirstAndRemovesTheSource) {
    const SaleDocument mine = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {dish("a", 1)});
    openOrder(QStringLiteral("O2"), QStringLiteral("T2"), {dish("b", 2), dish("c", 1)});
    const auto merged = run(controller->mergeFromTable(mine, QStringLiteral("T2")));
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->details.size(), 3u);
    EXPECT_EQ(merged->details[0].id, QStringLiteral("b"));
    EXPECT_EQ(merged->details[1].id, QStringLiteral("c"));
    EXPECT_EQ(merged->details[2].id, QStringLiteral("a"));
    // The lines hold 2 + 1 + 1 = 4 units, which at 10000 each gives 40000, so the amount was
    // recalculated for the joined lines and not kept from either order.
    EXPECT_EQ(merged->amount, Decimal(40000));
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T2"))));
    // Removing the source has to queue its cancellation as well, exactly once for the one order
    // that disappeared.
    EXPECT_EQ(queued(SyncType::kOrderCancel), 1);
}

// A transfer kept for either table's dishes stays with the joined order; two
// are never joined into one, which keeps one: the join is refused and
// nothing is written.
TEST_F(RestaurantControllerTest, AJoinKeepsATransferAndRefusesTwo) {
    struct Case {
        const char* name;
        const char* mine;  ///< the kept transfer's intent, "" for none
        const char* theirs;
        // A null pointer and an empty text mean different things here: null expects a refusal,
        // empty expects a join that ends up without a transfer.
        const char* joined;  ///< nullptr: refused
    };
    const Case cases[] = {
        {"none", "", "", ""},
        {"this table's", "mine", "", "mine"},
        {"the joined table's", "", "theirs", "theirs"},
        {"the same transfer on both", "same", "same", "same"},
        {"one on each", "mine", "theirs", nullptr},
    };
    // The counter gives each row its own tables, orders and dishes, since orders from earlier rows
    // stay in the database.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = QStringLiteral("M%1").arg(++n);
        const QString source = QStringLiteral("N%1").arg(n);
        // Takes the order by value and returns the changed copy. The transfer is set after
        // openOrder has stored the order, so a second saveOpen is needed to persist it and to
        // obtain the version the merge must match. The amount is the same on both sides, so equal
        // intents give equal transfers.
        const auto withTransfer = [](SaleDocument order, const char* intent) {
            if (*intent) order.keptTransfer = SaleDocument::KeptTransfer{QString::fromLatin1(intent), Decimal(5000)};
            return order;
        };
        const SaleDocument mine = run(store->saveOpen(withTransfer(
            openOrder(QStringLiteral("MO%1").arg(n), target, {dish(QStringLiteral("a%1").arg(n), 1)}), c.mine)));
        const SaleDocument theirs = run(store->saveOpen(withTransfer(
            openOrder(QStringLiteral("NO%1").arg(n), source, {dish(QStringLiteral("b%1").arg(n), 1)}), c.theirs)));
        auto joined = awaitTask(controller->mergeFromTable(mine, source));
        ASSERT_TRUE(joined.finished);
        if (!c.joined) {
            EXPECT_TRUE(joined.errorAs<TransfersNotJoined>());
            // Version and transfer are checked on both orders, because a refusal that came after
            // one side had been written would still leave a trace on that side.
            EXPECT_EQ(stored(mine.id)->version, mine.version) << "nothing written";
            EXPECT_EQ(stored(mine.id)->keptTransfer, mine.keptTransfer);
            EXPECT_EQ(stored(theirs.id)->version, theirs.version);
            EXPECT_EQ(stored(theirs.id)->keptTransfer, theirs.keptTransfer);
            EXPECT_TRUE(run(store->findOpenByTable(source)));
            // A refused join has no value to look at, so the checks below must be skipped for this
            // row.
            continue;
        }
        ASSERT_FALSE(joined.error);
        ASSERT_TRUE(joined.value && *joined.value);
        const auto kept = (**joined.value).keptTransfer;
        EXPECT_EQ(kept ? kept->intentId : QString(), QString::fromLatin1(c.joined));
        // The returned order alone would not prove persistence, so the transfer is read back from
        // the target table and compared.
        EXPECT_EQ(run(store->findOpenByTable(target))->keptTransfer, kept) << "stored with the order";
        EXPECT_FALSE(run(store->findOpenByTable(source)));
    }
}

TEST_F(RestaurantControllerTest, AJoinFailingAtAnyWriteLeavesBothTablesAsTheyWere) {
    struct Case {
        const char* name;
        std::vector<const char*> triggers;
    };
    // A merge deletes the source, queues its cancel and updates the target, and each row makes one
    // of these writes fail. RAISE(ABORT) undoes just the failing statement and leaves an open
    // transaction running, so writes already made disappear only if the whole merge is rolled
    // back. That rollback is what the test requires, whatever order the writes come in.
    const std::vector<Case> cases = {
        {"the source cannot be removed",
         {"CREATE TRIGGER refuse BEFORE DELETE ON orders BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"its cancel cannot be queued",
         {"CREATE TRIGGER refuse BEFORE INSERT ON sync_queue WHEN NEW.sync_type = 'OrderCancel' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"the joined order cannot be written",
         {"CREATE TRIGGER refuse BEFORE UPDATE ON orders WHEN NEW.disp_status = 'OPEN' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString target = QStringLiteral("J%1").arg(++n);
        const QString source = QStringLiteral("K%1").arg(n);
        const SaleDocument mine =
            openOrder(QStringLiteral("JO%1").arg(n), target, {dish(QStringLiteral("a%1").arg(n), 1)});
        openOrder(QStringLiteral("KO%1").arg(n), source,
                  {dish(QStringLiteral("b%1").arg(n), 2), dish(QStringLiteral("c%1").arg(n), 1)});

        // The triggers go in after both orders are stored, because the setup writes to the same
        // tables and could be refused itself.
        for (const char* sql : c.triggers) database->execute(QString::fromUtf8(sql));
        auto failed = awaitTask(controller->mergeFromTable(mine, source));
        EXPECT_TRUE(failed.error) << c.name;
        // Dropping the trigger clears the way for the retry below and for the next row, which
        // creates a trigger of the same name.
        database->execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));

        // The source's dishes are on one table only: still on their own.
        const auto kept = run(store->findOpenByTable(target));
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->version, mine.version) << c.name;
        EXPECT_EQ(kept->details.size(), 1u) << c.name << ": no dish billed twice";
        const auto left = run(store->findOpenByTable(source));
        ASSERT_TRUE(left) << c.name << ": the source is still open";
        EXPECT_EQ(left->details.size(), 2u) << c.name;

        // The retry starts from the order just read back. It proves that the failed attempt left
        // no half state, such as a raised version or a lingering cancel, that would block a second
        // merge.
        const auto merged = run(controller->mergeFromTable(*kept, source));
        ASSERT_TRUE(merged) << c.name;
        EXPECT_EQ(merged->details.size(), 3u) << c.name;
        EXPECT_FALSE(run(store->findOpenByTable(source))) << c.name;
    }
}

// Calls the store's saveJoined directly, because the race lies between reading the source and
// writing the join. mergeFromTable takes just the source table, which leaves no place to pass in
// an outdated version.
TEST_F(RestaurantControllerTest, AJoinWhoseSourceChangedOrWentMeanwhileWritesNothing) {
    const SaleDocument mine = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {dish("a", 1)});
    const SaleDocument theirs = openOrder(QStringLiteral("O2"), QStringLiteral("T2"), {dish("b", 2)});
    // Builds by hand what a merge produces, with the source's lines in front of the target's own.
    SaleDocument joined = mine;
    joined.details.insert(joined.details.begin(), theirs.details.begin(), theirs.details.end());

    // Another terminal added a dish to the source since it was read.
    SaleDocument changed = theirs;
    changed.details.push_back(dish("c", 1));
    changed = run(store->saveOpen(changed));
    // The version passed is the one from before the extra dish. Accepting it would delete the
    // source together with a dish that the joined order does not contain.
    auto stale = awaitTask(store->saveJoined(joined, theirs.id, theirs.version));
    EXPECT_TRUE(stale.error);
    EXPECT_EQ(run(store->findOpenByTable(QStringLiteral("T1")))->details.size(), 1u);
    EXPECT_EQ(run(store->findOpenByTable(QStringLiteral("T2")))->details.size(), 2u);

    // The source was paid elsewhere: its dishes must not be billed here too.
    run(store->remove(changed.id, changed.version));
    // This time the source's latest version is passed, so the refusal comes from the order being
    // gone and not from an old version number.
    auto gone = awaitTask(store->saveJoined(joined, theirs.id, changed.version));
    EXPECT_TRUE(gone.error);
    EXPECT_EQ(run(store->findOpenByTable(QStringLiteral("T1")))->details.size(), 1u);
}

TEST_F(RestaurantControllerTest, ASplitFailingAtAnyWriteLeavesBothTablesAsTheyWere) {
    struct Case {
        const char* name;
        bool moveAll;
        std::vector<const char*> triggers;
    };
    // Splitting off part of an order rewrites the source, while moving everything removes it and
    // queues a cancel. The moveAll flag picks the path on which the row's trigger can fire; with
    // the wrong flag the split would simply succeed.
    const std::vector<Case> cases = {
        {"the rest cannot be written",
         false,
         {"CREATE TRIGGER refuse BEFORE UPDATE ON orders WHEN NEW.disp_status = 'OPEN' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"the emptied order cannot be removed",
         true,
         {"CREATE TRIGGER refuse BEFORE DELETE ON orders BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"its cancel cannot be queued",
         true,
         {"CREATE TRIGGER refuse BEFORE INSERT ON sync_queue WHEN NEW.sync_type = 'OrderCancel' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString from = QStringLiteral("S%1").arg(++n);
        const QString to = QStringLiteral("U%1").arg(n);
        const QString a = QStringLiteral("a%1").arg(n);
        const QString b = QStringLiteral("b%1").arg(n);
        const SaleDocument mine = openOrder(QStringLiteral("SO%1").arg(n), from, {dish(a, 3, 10000, 3), dish(b, 1)});
        // Taking 3 of a and 1 of b empties the order; taking 2 of a leaves 1 of a and the whole of
        // b behind.
        const std::vector<LinePick> picks = c.moveAll ? std::vector<LinePick>{{a, 3}, {b, 1}}
                                                      : std::vector<LinePick>{{a, 2}};

        for (const char* sql : c.triggers) database->execute(QString::fromUtf8(sql));
        auto failed = awaitTask(controller->splitToTable(mine, picks, table(to), QStringLiteral("Hall")));
        EXPECT_TRUE(failed.error) << c.name;
        database->execute(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));

        // The dishes are on one table only: still all on their own.
        EXPECT_FALSE(run(store->findOpenByTable(to))) << c.name << ": no dish on both tables";
        const auto kept = run(store->findOpenByTable(from));
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->version, mine.version) << c.name;
        ASSERT_EQ(kept->details.size(), 2u) << c.name;
        EXPECT_EQ(kept->details[0].quantity, Decimal(3)) << c.name;

        // The retry uses the same picks, and rest is filled exactly when something stays behind,
        // matching whether the source table still has an open order.
        const TableSplit split = run(controller->splitToTable(*kept, picks, table(to), QStringLiteral("Hall")));
        EXPECT_EQ(split.rest.has_value(), !c.moveAll) << c.name;
        EXPECT_TRUE(run(store->findOpenByTable(to))) << c.name;
        EXPECT_EQ(run(store->findOpenByTable(from)).has_value(), !c.moveAll) << c.name;
    }
}

TEST_F(RestaurantControllerTest, SplitToTableSharesThePrintedQuantity) {
    struct Case {
        const char* name;
        int quantity, printed, taken;
        int restQuantity, restPrinted, copyPrinted;
    };
    // The rest keeps as much of the printed quantity as it can hold, and the moved copy gets what
    // is left over. With 5 ordered, 4 printed and 3 taken, the rest is 2 with min(4, 2) = 2
    // printed, and the copy gets 4 - 2 = 2. With 2 printed and 2 taken, the rest of 3 holds both,
    // so the copy gets 0. The two printed parts always add up to the original, so no dish is sent
    // to the kitchen twice or forgotten.
    const std::vector<Case> cases = {
        {"all sent", 5, 5, 2, 3, 3, 2},
        {"part sent: the rest keeps what was sent", 5, 2, 2, 3, 2, 0},
        {"part sent, most taken", 5, 4, 3, 2, 2, 2},
        {"nothing sent", 5, 0, 2, 3, 0, 0},
        {"a pick above the line takes it all", 2, 1, 3, 0, 0, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString source = QStringLiteral("S%1").arg(++n);
        const QString target = QStringLiteral("D%1").arg(n);
        // The extra dish z keeps the source from being emptied, so split.rest has a value even in
        // the row that takes all of a.
        const SaleDocument mine =
            openOrder(QStringLiteral("O") + source, source, {dish("a", c.quantity, 10000, c.printed), dish("z", 1)});
        const TableSplit split = run(
            controller->splitToTable(mine, {{QStringLiteral("a"), c.taken}}, table(target), QStringLiteral("Hall")));
        ASSERT_EQ(split.moved.details.size(), 1u) << c.name;
        const SaleLine& copy = split.moved.details.front();
        // A pick larger than the line is cut down to the line: asking for 3 of 2 moves 2.
        EXPECT_EQ(copy.quantity, Decimal(std::min(c.taken, c.quantity))) << c.name;
        EXPECT_EQ(copy.printedQuantity, Decimal(c.copyPrinted)) << c.name;
        EXPECT_EQ(split.moved.version, 1) << c.name;
        EXPECT_EQ(split.moved.updUser, QStringLiteral("anna")) << c.name;
        ASSERT_TRUE(split.rest) << c.name;
        // The line is looked up by id and may be missing: a line taken completely is dropped from
        // the rest, not kept with quantity 0.
        const SaleLine* kept = nullptr;
        for (const auto& line : split.rest->details) {
            if (line.id == QStringLiteral("a")) kept = &line;
        }
        if (c.restQuantity == 0) {
            EXPECT_FALSE(kept) << c.name;
            // The dropped line had 1 unit printed, so treating it like a deleted dish would tell
            // the kitchen to stop cooking food that has merely changed tables.
            EXPECT_TRUE(split.rest->kitchenCancelled.empty()) << c.name << ": a moved dish is no cancellation";
        } else {
            ASSERT_TRUE(kept) << c.name;
            EXPECT_EQ(kept->quantity, Decimal(c.restQuantity)) << c.name;
            EXPECT_EQ(kept->printedQuantity, Decimal(c.restPrinted)) << c.name;
        }
    }
}

TEST_F(RestaurantControllerTest, SplitEverythingRemovesTheSourceAndATakenTargetWritesNothing) {
    const SaleDocument mine = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {dish("a", 2)});
    openOrder(QStringLiteral("O2"), QStringLiteral("T2"), {dish("b", 1)});
    // The split asks for 1 of 2, so it would be valid on a free table; the order on T2 is the
    // reason for the refusal.
    auto taken = awaitTask(controller->splitToTable(mine, {{QStringLiteral("a"), 1}}, table(QStringLiteral("T2")), {}));
    EXPECT_EQ(conflictKind(taken.error), OrderConflictKind::tableTaken);
    EXPECT_EQ(stored(QStringLiteral("O1"))->details.front().quantity, Decimal(2)) << "nothing saved";

    // Taking exactly the full quantity leaves nothing behind: rest is empty, T1 becomes free, and
    // the dishes are found on T3.
    const TableSplit all =
        run(controller->splitToTable(mine, {{QStringLiteral("a"), 2}}, table(QStringLiteral("T3")), {}));
    EXPECT_FALSE(all.rest);
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T1"))));
    EXPECT_TRUE(run(store->findOpenByTable(QStringLiteral("T3"))));
}

TEST_F(RestaurantControllerTest, ABoxLineScalesBaseAndIssueQuantities) {
    SaleLine box = dish("box", 2, 120000);
    box.baseQuantity = 24;  // 12 units a box
    box.issueQuantity = 2;
    const SaleDocument mine = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {box});

    // extractChild returns its result directly, with no task to run. Half of the 2 boxes is taken,
    // so the child gets 24 × 1 ÷ 2 = 12 base units and 2 × 1 ÷ 2 = 1 issue unit.
    const SaleDocument child = controller->extractChild(mine, {{QStringLiteral("box"), 1}});
    ASSERT_EQ(child.details.size(), 1u);
    EXPECT_EQ(child.details.front().baseQuantity, Decimal(12));
    EXPECT_EQ(child.details.front().issueQuantity, Decimal(1));

    SaleLine three = box;
    three.quantity = 3;
    three.baseQuantity = 36;
    // reduceLine changes the line it is given. The order of the arithmetic matters: 36 × 2 = 72
    // and 72 ÷ 3 is exactly 24, while 2 ÷ 3 has no finite decimal form, so dividing first would
    // carry a rounding error into the base quantity.
    const Decimal printed = RestaurantController::reduceLine(three, Decimal(1));
    EXPECT_EQ(three.quantity, Decimal(2));
    EXPECT_EQ(three.baseQuantity, Decimal(24)) << "36 × 2 ÷ 3, multiplied first";
    EXPECT_EQ(printed, Decimal());
}

TEST_F(RestaurantControllerTest, SharesFloorAtTwoPlaces) {
    SaleDocument order = openOrder(
        QStringLiteral("O1"), QStringLiteral("T1"),
        {dish("a", 1), dish("b", 2), SaleLine{.id = "c", .quantity = Decimal::parse(QStringLiteral("0.02"))}});
    // The reduction is set on the local order after it was stored; buildShare works from the order
    // it is handed.
    order.reductionAmount = 100000;
    struct Case {
        int parts;
        QString a, b;
        std::size_t lines;
        QString reduction;
    };
    // Shares are cut off at two places, never rounded up: 2 ÷ 3 gives 0.66, not 0.67, so three
    // shares of dish a make 0.99 and not more than was ordered. The line of 0.02 falls to 0 for 3
    // or 4 parts and is left out, hence 2 lines. A part count of 0 or below gives the whole order
    // with its full reduction, which also avoids a division by zero.
    const std::vector<Case> cases = {
        {3, "0.33", "0.66", 2, "33333.33"},
        {4, "0.25", "0.5", 2, "25000"},
        {0, "1", "2", 3, "100000"},
        {-2, "1", "2", 3, "100000"},
    };
    for (const auto& c : cases) {
        const SaleDocument share = controller->buildShare(order, c.parts);
        ASSERT_EQ(share.details.size(), c.lines) << c.parts;
        EXPECT_EQ(share.details[0].quantity, Decimal::parse(c.a)) << c.parts;
        EXPECT_EQ(share.details[1].quantity, Decimal::parse(c.b)) << c.parts;
        EXPECT_EQ(share.reductionAmount, Decimal::parse(c.reduction)) << c.parts;
        // Even an undivided share gets an id of its own, so it cannot be mistaken for the order it
        // was taken from.
        EXPECT_NE(share.id, order.id);
    }
    EXPECT_EQ(order.details.size(), 3u) << "the order is unchanged";
}

TEST_F(RestaurantControllerTest, PartialPaymentWritesTheInvoiceAndTheRestTogether) {
    const SaleDocument mine = openOrder(QStringLiteral("O1"), QStringLiteral("T1"), {dish("a", 3), dish("b", 1)});
    const std::vector<LinePick> picks = {{QStringLiteral("a"), 1}};

    // A walk-in customer owing money: the child is refused, the table stays whole.
    SaleDocument owing = controller->extractChild(mine, picks);
    owing.isDefaultCustomer = true;
    owing.payAmount = 0;
    owing.loanAmount = owing.amount;
    auto refused = awaitTask(controller->commitPartialPaid(mine, picks, owing));
    EXPECT_TRUE(refused.errorAs<WalkInLoanRejected>());
    auto back = run(store->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, mine.version) << "nothing was written";
    EXPECT_EQ(back->details.front().quantity, Decimal(3));
    EXPECT_EQ(queued(SyncType::kInvoice), 0) << "nothing paid";

    // Another terminal saved the order meanwhile: the stale rest is refused
    // and nothing is paid.
    const SaleDocument touched = run(store->saveOpen(*back));
    SaleDocument child = controller->extractChild(mine, picks);
    child.payAmount = child.amount;
    child.paymentStatus = QStringLiteral("1");
    auto stale = awaitTask(controller->commitPartialPaid(mine, picks, child));
    EXPECT_EQ(conflictKind(stale.error), OrderConflictKind::stale);
    EXPECT_EQ(queued(SyncType::kInvoice), 0) << "nothing paid twice";

    // The same child now succeeds against the current order. The earlier refusal was about the
    // version of the open order, so the child did not have to be extracted again.
    const PartialPayment paid = run(controller->commitPartialPaid(touched, picks, child));
    EXPECT_EQ(paid.invoice.dispStatus, QStringLiteral("1"));
    EXPECT_EQ(paid.invoice.sessionId, QStringLiteral("SH1"));
    ASSERT_TRUE(paid.rest);
    // 3 of a less the 1 paid leaves 2; b was not picked and stays whole.
    EXPECT_EQ(paid.rest->details.front().quantity, Decimal(2));
    EXPECT_EQ(queued(SyncType::kInvoice), 1);

    // These picks cover everything left, 2 of a and 1 of b, so this payment takes the path that
    // removes the order.
    SaleDocument last = controller->extractChild(*paid.rest, {{"a", 2}, {"b", 1}});
    last.payAmount = last.amount;
    const PartialPayment all = run(controller->commitPartialPaid(*paid.rest, {{"a", 2}, {"b", 1}}, last));
    EXPECT_FALSE(all.rest);
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T1")))) << "an emptied order is removed";
}

// The store fails at each write of a partial payment in turn: the table keeps
// all its lines, no invoice exists and nothing is queued, and the same payment
// then goes through once the fault is gone.
TEST_F(RestaurantControllerTest, APartialPaymentFailingAtAnyWriteLeavesTheTableWhole) {
    struct Case {
        const char* name;
        bool payAll;
        std::vector<const char*> triggers;
    };
    // The first row does not depend on which write comes first. The AFTER triggers put a row into
    // broken once any write to orders succeeds, and the BEFORE triggers then refuse the next
    // insert or update, so the payment stops halfway. The rows after it each aim at one write.
    // Queueing the rest is blocked for inserts and updates alike, because the order may already
    // have an entry in the queue. The payAll rows empty the order, since just that path deletes it
    // and queues a cancel.
    const std::vector<Case> cases = {
        {"the disk fails after the first write",
         false,
         {"CREATE TABLE broken(flag INTEGER)",
          "CREATE TRIGGER break_after_insert AFTER INSERT ON orders BEGIN INSERT INTO broken VALUES(1); END",
          "CREATE TRIGGER break_after_update AFTER UPDATE ON orders BEGIN INSERT INTO broken VALUES(1); END",
          "CREATE TRIGGER broken_insert BEFORE INSERT ON orders WHEN EXISTS(SELECT 1 FROM broken) "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
          "CREATE TRIGGER broken_update BEFORE UPDATE ON orders WHEN EXISTS(SELECT 1 FROM broken) "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"the invoice row cannot be written",
         false,
         {"CREATE TRIGGER refuse BEFORE INSERT ON orders WHEN NEW.disp_status = '1' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"the invoice cannot be queued",
         false,
         {"CREATE TRIGGER refuse BEFORE INSERT ON sync_queue WHEN NEW.sync_type = 'Invoice' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"the rest cannot be written",
         false,
         {"CREATE TRIGGER refuse BEFORE UPDATE ON orders WHEN NEW.disp_status = 'OPEN' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"the rest cannot be queued",
         false,
         {"CREATE TRIGGER refuse BEFORE INSERT ON sync_queue WHEN NEW.sync_type = 'Order' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END",
          "CREATE TRIGGER refuse_update BEFORE UPDATE ON sync_queue WHEN NEW.sync_type = 'Order' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"the emptied order cannot be removed",
         true,
         {"CREATE TRIGGER refuse BEFORE DELETE ON orders BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
        {"its cancel cannot be queued",
         true,
         {"CREATE TRIGGER refuse BEFORE INSERT ON sync_queue WHEN NEW.sync_type = 'OrderCancel' "
          "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"}},
    };
    // The query must name its count n, since that column is read. A missing row or value gives -1,
    // which cannot be confused with a true count of 0.
    const auto countRows = [this](const char* sql) {
        const auto rows = database->rawSelect(QString::fromUtf8(sql));
        return rows.empty() ? -1 : static_cast<int>(rows.front().integer(u"n").value_or(-1));
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString tableId = QStringLiteral("T%1").arg(++n);
        // Both lines are fully printed, so the check after the failure can also catch a printed
        // quantity that was lowered and not restored.
        const SaleDocument mine =
            openOrder(QStringLiteral("O%1").arg(n), tableId, {dish("a", 3, 10000, 3), dish("b", 1, 20000, 1)});
        const std::vector<LinePick> picks =
            c.payAll ? std::vector<LinePick>{{QStringLiteral("a"), 3}, {QStringLiteral("b"), 1}}
                     : std::vector<LinePick>{{QStringLiteral("a"), 1}};
        SaleDocument child = controller->extractChild(mine, picks);
        child.payAmount = child.amount;
        child.paymentStatus = QStringLiteral("1");
        // Every row ends with a successful payment, so invoices pile up in the database and the
        // queue. The checks therefore compare with counts taken before the fault, not with zero.
        const int invoicesBefore = countRows("SELECT count(*) AS n FROM orders WHERE disp_status = '1'");
        const int queuedBefore = queued(SyncType::kInvoice);

        for (const char* sql : c.triggers) database->execute(QString::fromUtf8(sql));
        auto failed = awaitTask(controller->commitPartialPaid(mine, picks, child));
        EXPECT_TRUE(failed.error) << c.name;
        database->execute(QStringLiteral("DROP TABLE IF EXISTS broken"));
        // The list names every trigger that a row may create. IF EXISTS is needed because each row
        // creates a few of them, and a new trigger name has to be added here or it would upset the
        // retry and later rows.
        for (const char* name : {"break_after_insert", "break_after_update", "broken_insert", "broken_update",
                                 "refuse", "refuse_update"})
            database->execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QString::fromUtf8(name)));

        // This local hides the fixture's stored() lookup for the rest of the loop body.
        const auto stored = run(store->findOpenByTable(tableId));
        ASSERT_TRUE(stored) << c.name << ": the order is still on its table";
        EXPECT_EQ(stored->version, mine.version) << c.name;
        ASSERT_EQ(stored->details.size(), 2u) << c.name;
        EXPECT_EQ(stored->details[0].quantity, Decimal(3)) << c.name << ": no line lost";
        EXPECT_EQ(stored->details[0].printedQuantity, Decimal(3)) << c.name;
        EXPECT_EQ(stored->amount, mine.amount) << c.name;
        EXPECT_EQ(countRows("SELECT count(*) AS n FROM orders WHERE disp_status = '1'"), invoicesBefore)
            << c.name << ": no invoice";
        EXPECT_EQ(queued(SyncType::kInvoice), queuedBefore) << c.name << ": nothing paid";

        // The child prepared before the failure is paid again as it is. One additional queue entry
        // shows that the failed attempt left no invoice behind to be sent along with this one.
        const PartialPayment paid = run(controller->commitPartialPaid(*stored, picks, child));
        EXPECT_EQ(paid.invoice.dispStatus, QStringLiteral("1")) << c.name;
        EXPECT_EQ(paid.rest.has_value(), !c.payAll) << c.name;
        EXPECT_EQ(queued(SyncType::kInvoice), queuedBefore + 1) << c.name << ": paid once";
        EXPECT_EQ(run(store->findOpenByTable(tableId)).has_value(), !c.payAll) << c.name;
    }
}

// The operator at the counter replaces the seller on the order at payment, unless the seller was
// picked by hand for that order.
TEST_F(RestaurantControllerTest, FinalizeSettlesTheSeller) {
    counterOperator = counterPerson("U9", "bob", "Bob Le");
    struct Case {
        const char* name;
        bool picked;
        QString updUser, fullName;
    };
    const std::vector<Case> cases = {{"operator at the counter", false, "U9", "Bob Le"},
                                     {"seller picked by hand", true, "chef", "Chef Minh"}};
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("O%1").arg(++n);
        SaleDocument order = tableOrder(id, QStringLiteral("T%1").arg(n));
        order.details = {dish("a", 1)};
        order.updUser = QStringLiteral("chef");
        order.invoiceFullName = QStringLiteral("Chef Minh");
        // The amount has to be calculated before it is copied into payAmount, or the order would
        // be paid with an outdated figure.
        calculator->calculateAmounts(order);
        order.payAmount = order.amount;
        order.paymentStatus = QStringLiteral("1");
        // Keeps the copy returned by the save, since finalizePaid needs the version now stored.
        order = run(store->saveOpen(order));
        // Hand-picked sellers are tracked by order id, and the set must be filled before
        // finalizePaid runs. With an empty set, chef gives way to U9.
        sellerPicked = c.picked ? std::set<QString>{id} : std::set<QString>{};
        const SaleDocument paid = run(controller->finalizePaid(order));
        EXPECT_EQ(paid.updUser, c.updUser) << c.name;
        EXPECT_EQ(paid.invoiceFullName, c.fullName) << c.name;
        EXPECT_EQ(paid.sessionId, QStringLiteral("S1")) << c.name << ": a kept shift id stays";
    }
}

TEST_F(RestaurantControllerTest, APaidBillCarriesNoKitchenClaim) {
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.details = {dish("a", 1)};
    // Another terminal was printing the dish when the table was paid.
    order.kitchenClaims = {KitchenClaim{.id = QStringLiteral("C1"), .terminal = QStringLiteral("other")}};
    calculator->calculateAmounts(order);
    order.payAmount = order.amount;
    order.paymentStatus = QStringLiteral("1");
    order = run(store->saveOpen(order));
    // Confirms that the claim survives being saved. Without this check, the empty list after
    // payment could come from the store dropping claims and not from finalizePaid clearing them.
    ASSERT_EQ(order.kitchenClaims.size(), 1u);
    EXPECT_TRUE(run(controller->finalizePaid(order)).kitchenClaims.empty());
}

}  // namespace
}  // namespace vyk::test
