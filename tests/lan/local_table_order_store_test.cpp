/*
 * Table orders are written through a store over one database, and the tests check what comes back,
 * what the row then holds and what is queued for upload. A write answers with a document whose
 * version went up by one, and the next write of that order must present that version, so results
 * are threaded from call to call. Refusals come back as captured exceptions, which small helpers
 * turn into a conflict kind or a yes or no. Stores made in one test share the database, the clock
 * and the count of token reads, so a test can put two writers against each other, move time on, or
 * show that a refused write drew nothing.
 */
#include "data/local/sync_queue.h"
#include "data/remote/order_json_dto.h"
#include "domain/payment/walk_in_loan_rejected.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"
#include "lan/repeated_table_write.h"
#include "table_order_fixture.h"

namespace vyk::test {
namespace {

// Adds nothing of its own: the database, clock, token counter and helpers such as tableOrder,
// stored and rows come from the base fixture.
class LocalTableOrderStoreTest : public TableOrderFixture {};

// Rethrows the captured error to learn its type. No error and an error of another type both give
// nullopt, so a test expecting nullopt must also check the value or the error itself to know that
// the write succeeded.
std::optional<OrderConflictKind> conflictOf(const std::exception_ptr& error) {
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so a write that succeeded has to
        // skip this.
        if (error) std::rethrow_exception(error);
    } catch (const OrderConflict& conflict) {
        return conflict.kind();
    } catch (...) {
    }
    return std::nullopt;
}

// Follows one order through its life: version 0 in the caller's hands, 1 and 2 after two saves, 3
// once paid, with refused writes in between that must not move the count.
TEST_F(LocalTableOrderStoreTest, VersionsCodesAndConflicts) {
    auto store = makeStore();
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));

    const SaleDocument first = run(store->saveOpen(order));
    EXPECT_EQ(first.version, 1);
    ASSERT_TRUE(first.code);
    EXPECT_TRUE(first.code->startsWith(QStringLiteral("DH")));
    EXPECT_EQ(first.posToken, 7);
    EXPECT_EQ(order.version, 0) << "the caller's copy is untouched";

    // Counted after the first save, so the comparison below covers the second save alone.
    const int reads = tokenReads;
    const SaleDocument second = run(store->saveOpen(first));
    EXPECT_EQ(second.version, 2);
    EXPECT_EQ(second.code, first.code);
    EXPECT_EQ(tokenReads, reads) << "a coded order reads no token";

    // Presents version 1 while the row is at 2. The conflict carries the stored order, so a caller
    // can show the newer state without another read.
    auto stale = awaitTask(store->saveOpen(first));
    EXPECT_EQ(conflictOf(stale.error), OrderConflictKind::stale);
    auto conflict = stale.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict && conflict->order());
    EXPECT_EQ(conflict->order()->version, 2);

    // O1 is still open on T1, so another order id is refused that table. O3 has an empty table id
    // and is accepted: orders without a table do not compete for one.
    auto taken = awaitTask(store->saveOpen(tableOrder(QStringLiteral("O2"), QStringLiteral("T1"))));
    EXPECT_EQ(conflictOf(taken.error), OrderConflictKind::tableTaken);
    EXPECT_EQ(run(store->saveOpen(tableOrder(QStringLiteral("O3"), QString()))).version, 1);

    // Paying goes on with the order's own count, 2 to 3, and gives the invoice a new BL code. The
    // DH code it replaces lives on in both reference fields, which tie the invoice to its order.
    const SaleDocument paid = run(store->finalizePaid(second));
    EXPECT_EQ(paid.dispStatus, QStringLiteral("1"));
    EXPECT_EQ(paid.version, 3);
    EXPECT_TRUE(paid.code->startsWith(QStringLiteral("BL")));
    EXPECT_EQ(paid.refTransactionCode, first.code);
    EXPECT_EQ(paid.originOrderCode, first.code);
    EXPECT_FALSE(paid.remoteId);

    // The first document is out of date (2 against 3) and the second is current, yet both are
    // refused as finalized: that an order is paid is reported ahead of a version mismatch.
    for (auto* attempt : {&second, &paid}) {
        auto refused = awaitTask(store->saveOpen(*attempt));
        EXPECT_EQ(conflictOf(refused.error), OrderConflictKind::finalized);
    }
    auto removePaid = awaitTask(finished(store->remove(QStringLiteral("O1"))));
    EXPECT_EQ(conflictOf(removePaid.error), OrderConflictKind::finalized);
    EXPECT_TRUE(stored(QStringLiteral("O1"))) << "the invoice's local record stays";

    // O1 was saved twice and O3 once, which makes three saves but two pending order pushes. Paying
    // O1 adds an invoice push beside them, and the refused removal queues no cancel.
    EXPECT_EQ(queued(SyncType::kOrder), 2) << "the queue keeps one pending push per order";
    EXPECT_EQ(queued(SyncType::kInvoice), 1);
    EXPECT_EQ(queued(SyncType::kOrderCancel), 0);
}

TEST_F(LocalTableOrderStoreTest, RemoveChecksTheVersionRead) {
    auto store = makeStore();
    const SaleDocument saved = run(store->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    // Removing an unknown id completes without an error and queues nothing, which the single
    // cancel counted at the end confirms.
    run(store->remove(QStringLiteral("missing")));

    // The row is at version 1, so a caller claiming to have read 5 is refused and the row stays.
    auto stale = awaitTask(finished(store->remove(QStringLiteral("O1"), 5)));
    EXPECT_EQ(conflictOf(stale.error), OrderConflictKind::stale);
    EXPECT_TRUE(stored(QStringLiteral("O1")));

    run(store->remove(QStringLiteral("O1"), saved.version));
    EXPECT_FALSE(stored(QStringLiteral("O1")));
    EXPECT_EQ(queued(SyncType::kOrderCancel), 1);
}

// An order joined into another table, emptied by a split, paid to its last
// part or cancelled has no row: a writer still holding it (a terminal that has
// not read the tables since, a save retried later) must not store it again.
TEST_F(LocalTableOrderStoreTest, AWriteOfAnOrderRemovedElsewhereIsRefusedAndStoresNothing) {
    auto store = makeStore();
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.details = {SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P"), .quantity = 2}};
    // This copy keeps version 1 after the row is gone, like a terminal that has not refreshed.
    const SaleDocument held = run(store->saveOpen(order));
    run(store->remove(held.id, held.version));
    const auto rowsBefore = rows().size();

    // Uses T1, which the removal has freed, so a refusal below cannot be blamed on a taken table.
    SaleDocument part = tableOrder(QStringLiteral("C1"), QStringLiteral("T1"));
    part.details = {SaleLine{.id = QStringLiteral("c"), .productId = QStringLiteral("P"), .quantity = 1}};
    // Same id and version as the held order but no lines: what a caller passes as the rest when
    // the last part is paid or everything is moved away.
    SaleDocument emptied = held;
    emptied.details.clear();
    SaleDocument moved = tableOrder(QStringLiteral("M1"), QStringLiteral("T3"));
    moved.details = held.details;
    // A real order for the join to take in. If the join got past its check, O2 would be at risk,
    // so the loop looks for it on T2 after each case.
    SaleDocument other = run(store->saveOpen(tableOrder(QStringLiteral("O2"), QStringLiteral("T2"))));
    // Taken after O2 was saved, since that save queues a row itself. The loop compares against
    // this count, and the check after the loop accounts for the one row between the two.
    const auto otherRows = rows().size();
    struct Case {
        const char* name;
        std::function<std::exception_ptr()> write;
    };
    // The lambdas capture by reference and run later in the loop, so the documents above must stay
    // unchanged until then. Each returns the captured error instead of throwing, which lets one
    // loop judge all six.
    const std::vector<Case> cases = {
        {"save it", [&] { return awaitTask(store->saveOpen(held)).error; }},
        {"pay it", [&] { return awaitTask(store->finalizePaid(held)).error; }},
        {"pay a part of it", [&] { return awaitTask(store->finalizePart(part, held)).error; }},
        {"pay its last part", [&] { return awaitTask(store->finalizePart(part, emptied)).error; }},
        {"split all of it off", [&] { return awaitTask(store->saveSplit(moved, emptied)).error; }},
        {"join another table into it",
         [&] { return awaitTask(store->saveJoined(held, other.id, other.version)).error; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::exception_ptr error = c.write();
        EXPECT_EQ(conflictOf(error), OrderConflictKind::stale);
        try {
            if (error) std::rethrow_exception(error);
        } catch (const OrderConflict& conflict) {
            // An ordinary stale conflict carries the stored order. Its absence is how a caller
            // tells a removed order from one that has merely moved on.
            EXPECT_FALSE(conflict.order()) << "removed: there is no stored order to show";
        } catch (...) {
        }
        EXPECT_FALSE(stored(held.id));
        EXPECT_FALSE(stored(part.id));
        EXPECT_FALSE(stored(moved.id));
        EXPECT_TRUE(run(store->findOpenByTable(QStringLiteral("T2"))));
        EXPECT_EQ(rows().size(), otherRows);
    }
    EXPECT_EQ(otherRows, rowsBefore + 1);

    // Orders never stored are written as before.
    EXPECT_EQ(run(store->saveOpen(tableOrder(QStringLiteral("N1"), QStringLiteral("T1")))).version, 1);
    // The same part was refused above as a piece of the removed order and is accepted alone, so
    // the refusal came from the order it was taken from. N1 being open on the same table does not
    // block it either.
    EXPECT_EQ(run(store->finalizePaid(part)).version, 1);
}

// A client sends a write again, under the id it drew for it, while it gets no
// answer: the repeat of an attempt that was stored answers as the first did
// and stores nothing more. A write of another attempt, or of none (an older
// terminal's, this terminal's own), is a write of its own however alike it
// is: two terminals paying one table with the same lines, the same cashier
// and the same money are never both told it is paid.
TEST_F(LocalTableOrderStoreTest, ARepeatIsKnownByItsAttemptNotByWhatItHolds) {
    auto store = makeStore();
    constexpr std::int64_t kToken = 7;
    // Prepares the documents for all four writes up front. They are passed unchanged on each call,
    // so a repeat differs from a new write in its attempt id alone.
    const RepeatableWrites w = repeatableWrites(*store);

    /// What a write answered: the version and code of what it stored, and
    /// the version of the rest stored with it.
    struct Answer {
        std::int64_t version = 0;
        std::optional<QString> code;
        std::optional<std::int64_t> restVersion;
    };
    struct Case {
        const char* name;
        std::function<Answer(const QString& attempt)> write;
        // The conflict expected when the same documents come again under another attempt. Payments
        // leave a paid document behind and answer finalized; a join or split leaves open orders
        // whose versions have moved on, so it answers stale.
        OrderConflictKind refusedAs;
    };
    const std::vector<Case> cases = {
        {"a payment",
         [&](const QString& attempt) {
             // The token and the attempt id are passed in here, and the call returns its result or
             // throws directly, with no task to await.
             const SaleDocument paid = store->finalizePaidWith(w.paying, kToken, attempt);
             return Answer{paid.version, paid.code, std::nullopt};
         },
         OrderConflictKind::finalized},
        {"a part payment",
         [&](const QString& attempt) {
             const PaidPart paid = store->finalizePartWith(w.part, w.rest, kToken, attempt);
             return Answer{paid.invoice.version, paid.invoice.code,
                           paid.rest ? std::optional(paid.rest->version) : std::nullopt};
         },
         OrderConflictKind::finalized},
        {"a join",
         [&](const QString& attempt) {
             const SaleDocument stored =
                 store->saveJoinedWith(w.joined, w.source.id, w.source.version, kToken, attempt);
             return Answer{stored.version, stored.code, std::nullopt};
         },
         OrderConflictKind::stale},
        {"a split",
         [&](const QString& attempt) {
             const SplitOrders split = store->saveSplitWith(w.moved, w.left, kToken, attempt);
             return Answer{split.moved.version, split.moved.code,
                           split.rest ? std::optional(split.rest->version) : std::nullopt};
         },
         OrderConflictKind::stale},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Builds ids such as "first a payment". The reuse check after the loop spells that one
        // out, so renaming the case means changing it there too.
        const QString attempt = QStringLiteral("first ") + QString::fromLatin1(each.name);
        const Answer first = each.write(attempt);
        const auto queuedNow = rows().size();
        // The documents still carry the versions from before the first write. Without the attempt
        // being recognised, this call would end in the conflict expected further down.
        const Answer again = each.write(attempt);
        EXPECT_EQ(again.version, first.version);
        EXPECT_EQ(again.code, first.code);
        EXPECT_EQ(again.restVersion, first.restVersion);
        EXPECT_EQ(rows().size(), queuedNow) << "stored once";

        // The null string stands for a write that names no attempt. It must not match the stored
        // one, however equal the contents are.
        for (const QString& other : {QStringLiteral("another terminal's"), QString()}) {
            SCOPED_TRACE(other.toStdString());
            try {
                each.write(other);
                // Reached when the write did not throw. An exception of another type is not caught
                // here and fails the test by itself.
                ADD_FAILURE() << "an alike write of another attempt was taken as stored";
            } catch (const OrderConflict& refused) {
                EXPECT_EQ(refused.kind(), each.refusedAs);
            }
            EXPECT_EQ(rows().size(), queuedNow);
        }
    }
    expectRepeatableWritesDoneOnce(*store);

    // An attempt names one write: sent for another order it is refused.
    const SaleDocument another = run(store->saveOpen(tableOrder(QStringLiteral("O6"), QStringLiteral("T7"))));
    // The id already belongs to the payment in the first case. Answering with that earlier result
    // would tell the caller that O6 was paid, so the store throws, and O6 is still open at its old
    // version.
    EXPECT_THROW(store->finalizePaidWith(another, kToken, QStringLiteral("first a payment")), ReusedWriteAttempt);
    EXPECT_EQ(run(store->findOpenByTable(QStringLiteral("T7")))->version, another.version);
}

// The last part of a table, its rest emptied and removed, is answered again
// without a rest; an attempt is kept an hour, then forgotten.
TEST_F(LocalTableOrderStoreTest, ARepeatedLastPartHasNoRestAndAttemptsAreForgottenAfterAnHour) {
    auto store = makeStore();
    SaleDocument shared = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    shared.details = {SaleLine{.id = QStringLiteral("a"), .productId = QStringLiteral("P"), .quantity = 1}};
    shared = run(store->saveOpen(shared));
    SaleDocument last = tableOrder(QStringLiteral("C1"), QStringLiteral("T1"));
    last.details = shared.details;
    last.code = QStringLiteral("DH.C1");
    // Keeps the id and version of the stored order so the store can check them; the empty lines
    // are what lead to its removal.
    SaleDocument emptied = shared;
    emptied.details.clear();

    const PaidPart first = store->finalizePartWith(last, emptied, 7, QStringLiteral("last part"));
    EXPECT_FALSE(first.rest);
    // The shared order's row is gone by now, so a fresh run would be refused as stale. The answer
    // has to come from what was kept for the attempt.
    const PaidPart again = store->finalizePartWith(last, emptied, 7, QStringLiteral("last part"));
    EXPECT_FALSE(again.rest);
    EXPECT_EQ(again.invoice.code, first.invoice.code);

    const auto kept = [&] {
        return database->rawSelect(QStringLiteral("SELECT attempt_id FROM table_write_attempts")).size();
    };
    EXPECT_EQ(kept(), 1u);
    // 61 * 60 is 3660 seconds, one minute past the hour for which an attempt is kept.
    clock = clock.addSeconds(61 * 60);
    SaleDocument next = tableOrder(QStringLiteral("O2"), QStringLiteral("T2"));
    next = run(store->saveOpen(next));
    // This payment records an attempt of its own. The count stays at 1 because the old one has
    // gone; had it been kept, there would be 2.
    store->finalizePaidWith(next, 7, QStringLiteral("later payment"));
    EXPECT_EQ(kept(), 1u) << "the hour-old attempt is gone";
}

// Two edges of paying: an order that goes straight to an invoice without having been saved, and a
// loan that is refused.
TEST_F(LocalTableOrderStoreTest, FinalizeNeverStoredAndWalkInLoan) {
    auto store = makeStore();
    SaleDocument split = tableOrder(QStringLiteral("S1"), QStringLiteral("T9"));
    split.code = QStringLiteral("DH.1");
    // No row exists for S1, so the invoice starts at version 1. The code set by the caller moves
    // to the reference field, as it does for a stored order.
    const SaleDocument invoice = run(store->finalizePaid(split));
    EXPECT_EQ(invoice.version, 1);
    EXPECT_EQ(invoice.refTransactionCode, QStringLiteral("DH.1"));

    SaleDocument open = run(store->saveOpen(tableOrder(QStringLiteral("W1"), QStringLiteral("T2"))));
    open.loanAmount = Decimal(50);
    auto rejected = awaitTask(store->finalizePaid(open));
    EXPECT_TRUE(rejected.errorAs<WalkInLoanRejected>());
    // The refusal has to come before the row is changed: the order is still open and can be paid
    // another way.
    EXPECT_EQ(stored(QStringLiteral("W1"))->dispStatus, QStringLiteral("OPEN"));
}

TEST_F(LocalTableOrderStoreTest, AnotherAccountOrStoreSeesAndWritesNothing) {
    auto own = makeStore();
    // Same database and account but another location, so what keeps the two apart here is the
    // location.
    auto other = makeStore(QStringLiteral("X"), QStringLiteral("OTHER"));
    const SaleDocument saved = run(own->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));

    EXPECT_FALSE(run(other->findOpenByTable(QStringLiteral("T1"))));
    EXPECT_TRUE(other->openOrdersNow()->empty());
    EXPECT_TRUE(awaitTask(other->saveOpen(saved)).errorAs<ForeignTableOrder>()) << "a document of another store";
    // Now the document itself names the other store and would pass a check of its own fields. The
    // refusal must come from comparing with the row already stored under that id.
    SaleDocument hijack = saved;
    hijack.locationId = QStringLiteral("OTHER");
    EXPECT_TRUE(awaitTask(other->saveOpen(hijack)).errorAs<ForeignTableOrder>()) << "an id stored under another";
    // Unlike an unknown id, which is silently accepted, an id owned by another store is an error.
    EXPECT_TRUE(awaitTask(finished(other->remove(QStringLiteral("O1")))).errorAs<ForeignTableOrder>());
    EXPECT_EQ(stored(QStringLiteral("O1"))->locationId, QStringLiteral("L"));
}

// Neither store may rely on its own idea of the current version, because the other can change the
// row at any time.
TEST_F(LocalTableOrderStoreTest, TwoStoresOnOneDatabaseNeverOverwrite) {
    auto a = makeStore();
    auto b = makeStore();
    const SaleDocument saved = run(a->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    // Both writers start from version 1 and run interleaved on the event loop.
    auto first = awaitTask(a->saveOpen(saved));
    // Still presents version 1 after the first save has made it 2. The row ends at 2, not 3, so
    // the second write left no trace.
    auto second = awaitTask(b->saveOpen(saved));
    EXPECT_FALSE(first.error);
    EXPECT_EQ(conflictOf(second.error), OrderConflictKind::stale);
    EXPECT_EQ(stored(QStringLiteral("O1"))->version, 2);
}

TEST_F(LocalTableOrderStoreTest, VersionIsCheckedAgainstTheStoredRowEvenAfterOwnWrites) {
    auto a = makeStore();
    auto b = makeStore();
    const SaleDocument first = run(a->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    const SaleDocument second = run(a->saveOpen(first));
    // Another writer moves the row on after this store's last write.
    const SaleDocument third = run(b->saveOpen(second));
    ASSERT_EQ(third.version, 3);

    // This is exactly what store a wrote last, so a check against its own memory would let it
    // through and overwrite version 3. The check has to look at the row.
    auto stale = awaitTask(a->saveOpen(second));
    EXPECT_EQ(conflictOf(stale.error), OrderConflictKind::stale);
    auto conflict = stale.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict && conflict->order());
    EXPECT_EQ(conflict->order()->version, 3);

    SaleDocument current = third;
    current.remoteId = QStringLiteral("R-9");
    const SaleDocument fourth = run(a->saveOpen(current));
    EXPECT_EQ(fourth.version, 4);
    SaleDocument cleared = fourth;
    // A caller holding a copy without the remote id must not erase it, so a missing value means
    // "unchanged" here and not "clear".
    cleared.remoteId.reset();
    EXPECT_EQ(run(a->saveOpen(cleared)).remoteId, QStringLiteral("R-9")) << "the stored remote id is kept";

    // Compares the texts as they are, not as decoded documents: the queued push and the row must
    // match character for character.
    const auto payload = database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = 'O1'"), {});
    EXPECT_EQ(rowOf(SyncType::kOrder, QStringLiteral("O1")).payload, payload.front().text(u"payload"))
        << "the queued push carries the stored text";
}

TEST_F(LocalTableOrderStoreTest, TheLastWrittenTextCountsOnlyWhileTheRowStillHoldsIt) {
    // The row is changed behind the store's back (as an older build or a
    // repair would), keeping the version: what the store remembers of its
    // own last write must give way to what the row now holds.
    struct Case {
        const char* name;
        QString remoteId;
        QString status;
        std::optional<OrderConflictKind> conflict;
    };
    const Case cases[] = {
        {"remote id set elsewhere", QStringLiteral("R-5"), QStringLiteral("OPEN"), std::nullopt},
        {"paid elsewhere", QString(), QStringLiteral("1"), OrderConflictKind::finalized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = makeStore();
        // Both cases share one database, so each needs its own id; "paid elsewhere" becomes
        // "paid-elsewhere". The empty table id keeps them from competing for a table.
        const QString id = QString::fromLatin1(c.name).replace(u' ', u'-');
        const SaleDocument saved = run(store->saveOpen(tableOrder(id, QString())));
        SaleDocument changed = saved;
        if (!c.remoteId.isEmpty()) changed.remoteId = c.remoteId;
        changed.dispStatus = c.status;
        // The status is held in its own column and inside the payload, so both are changed
        // together. The version stays at 1, which means the version check alone cannot notice the
        // change.
        database->execute(QStringLiteral("UPDATE orders SET payload = ?, disp_status = ? WHERE order_id = ?"),
                          {OrderJsonDto::encodeToString(changed), c.status, id});

        auto again = awaitTask(store->saveOpen(saved));
        EXPECT_EQ(conflictOf(again.error), c.conflict);
        if (c.conflict) {
            auto conflict = again.errorAs<OrderConflict>();
            ASSERT_TRUE(conflict && conflict->order());
            EXPECT_EQ(conflict->order()->dispStatus, c.status) << "the conflict carries the row as stored";
        } else {
            // The nullopt compared above would also fit an error of another kind, so the value is
            // required before it is read.
            ASSERT_TRUE(again.value);
            EXPECT_EQ(again.value->remoteId, c.remoteId) << "the remote id comes from the row, not the memory";
            EXPECT_EQ(again.value->version, saved.version + 1);
        }
    }
}

TEST_F(LocalTableOrderStoreTest, OpenOrdersFollowEveryChangeOfARow) {
    auto store = makeStore();
    // Collects each emission, so the last element is the current state. It is declared before the
    // subscription and therefore outlives it, which matters because the callback writes into it.
    std::vector<OpenOrderRows> seen;
    auto watch = store->openOrders().subscribe([&](const OpenOrderRows& rows) { seen.push_back(rows); });
    // Keyed by order id, so the comparisons do not depend on the order in which the feed lists its
    // rows.
    auto guestsOf = [](const OpenOrderRows& rows) {
        std::map<QString, int> guests;
        for (const OpenOrderRow& row : *rows) guests[row.orderId] = row.order->numOfGuest;
        return guests;
    };
    using Guests = std::map<QString, int>;

    SaleDocument one = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    one.numOfGuest = 2;
    SaleDocument two = tableOrder(QStringLiteral("O2"), QStringLiteral("T2"));
    two.numOfGuest = 3;
    one = run(store->saveOpen(one));
    two = run(store->saveOpen(two));
    EXPECT_EQ(guestsOf(seen.back()), (Guests{{QStringLiteral("O1"), 2}, {QStringLiteral("O2"), 3}}));

    one.numOfGuest = 5;
    one = run(store->saveOpen(one));
    EXPECT_EQ(guestsOf(seen.back()), (Guests{{QStringLiteral("O1"), 5}, {QStringLiteral("O2"), 3}}));

    // A row rewritten behind the store's back is read afresh too.
    SaleDocument behind = two;
    behind.numOfGuest = 9;
    // Goes past the store and names the orders table as the one touched. The version is not
    // raised, so the feed cannot rely on versions to spot a changed row.
    database->rawUpdate(QStringLiteral("UPDATE orders SET payload = ? WHERE order_id = 'O2'"),
                        {OrderJsonDto::encodeToString(behind)}, {QStringLiteral("orders")});
    EXPECT_EQ(guestsOf(seen.back()), (Guests{{QStringLiteral("O1"), 5}, {QStringLiteral("O2"), 9}}));
    EXPECT_EQ(guestsOf(store->openOrdersNow()), guestsOf(seen.back()));

    // No version is given, so none is checked, in contrast to a removal that states what it read.
    run(store->remove(QStringLiteral("O2")));
    EXPECT_EQ(guestsOf(seen.back()), (Guests{{QStringLiteral("O1"), 5}}));
    // Paying keeps the order's row but takes it off the feed, which lists open orders.
    run(store->finalizePaid(one));
    EXPECT_TRUE(seen.back()->empty());
}

TEST_F(LocalTableOrderStoreTest, AWriteIsDecodedOnceForItsListenerAndTheOpenOrders) {
    auto store = makeStore();
    std::vector<WrittenTableOrder> written;
    store->setWriteListener([&](const WrittenTableOrder& write) { written.push_back(write); });
    OpenOrderRows last;
    auto watch = store->openOrders().subscribe([&](const OpenOrderRows& rows) { last = rows; });

    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    for (int guests = 1; guests <= 3; ++guests) {
        order.numOfGuest = guests;
        // The result replaces the order, so the next round presents the current version; saving
        // the original again would be refused as stale.
        order = run(store->saveOpen(order));
        ASSERT_EQ(written.size(), std::size_t(guests));
        ASSERT_TRUE(last);
        ASSERT_EQ(last->size(), 1u);
        // The feed's row is the very document the listener got.
        EXPECT_EQ(last->front().order.get(), written.back().order.get());
        EXPECT_EQ(last->front().order->numOfGuest, guests);
        EXPECT_EQ(last->front().order->version, order.version);
    }
    // A read afresh gives the same document as the one shared.
    EXPECT_EQ(store->openOrdersNow()->front().order->numOfGuest, 3);
    watch.cancel();
}

TEST_F(LocalTableOrderStoreTest, SequencesFollowTheTableAndSkipBadRows) {
    // Set up before the store so that its warnings are captured from the first read on.
    LogLines logs;
    auto store = makeStore();
    std::vector<std::set<QString>> occupied, reserved, printed;
    std::map<QString, OpenTableSummary> summaries;
    auto s1 = store->occupiedTables().subscribe([&](const auto& v) { occupied.push_back(v); });
    auto s2 = store->reservedTables().subscribe([&](const auto& v) { reserved.push_back(v); });
    auto s3 = store->printedTables().subscribe([&](const auto& v) { printed.push_back(v); });
    auto s4 = store->openTableSummaries().subscribe([&](const auto& v) { summaries = v; });
    // Subscribing delivers the current state at once: one emission, an empty set, before any order
    // is saved.
    ASSERT_EQ(occupied.size(), 1u);
    EXPECT_TRUE(occupied.back().empty());

    SaleDocument booked = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    // A check-in time 60 seconds ahead of the clock makes the table reserved. It counts as
    // occupied as well, so T1 is expected in both sets.
    booked.checkinDate = clock.addSeconds(60);
    booked.numOfGuest = 4;
    booked.amount = Decimal(120);
    SaleDocument printedOrder = tableOrder(QStringLiteral("O2"), QStringLiteral("T2"));
    printedOrder.provisionalPrintedAt = clock;
    run(store->saveOpen(booked));
    const SaleDocument second = run(store->saveOpen(printedOrder));
    // The payload is not JSON, so the row cannot be decoded. T3 must be missing from the sets
    // below while T1 and T2 still appear: one bad row does not hide the others.
    database->rawUpdate(QStringLiteral("INSERT INTO orders (order_id, account_id, account_no, location_id, table_id, "
                                       "disp_status, payload) VALUES ('BAD', 'X', '7', 'L', 'T3', 'OPEN', 'nope')"),
                        {}, {QStringLiteral("orders")});

    EXPECT_EQ(occupied.back(), (std::set<QString>{QStringLiteral("T1"), QStringLiteral("T2")}));
    EXPECT_EQ(reserved.back(), (std::set<QString>{QStringLiteral("T1")}));
    EXPECT_EQ(printed.back(), (std::set<QString>{QStringLiteral("T2")}));
    EXPECT_EQ(summaries[QStringLiteral("T1")].numOfGuest, 4);
    EXPECT_EQ(summaries[QStringLiteral("T1")].amount, Decimal(120));
    EXPECT_EQ(logs.lines().filter(QStringLiteral("open order unreadable")).size(), 1)
        << "one warning per change, however many sequences listen";

    // The paid order leaves the occupied and the printed tables together, although its print time
    // was not cleared.
    run(store->finalizePaid(second));
    EXPECT_EQ(occupied.back(), (std::set<QString>{QStringLiteral("T1")}));
    EXPECT_TRUE(printed.back().empty());
}

}  // namespace
}  // namespace vyk::test

namespace vyk::test {
namespace {

// Works like conflictOf for a single error type: success and any other error both give false.
bool refusedForNoEngine(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const TableOrderUploadUnavailable&) {
        return true;
    } catch (...) {
    }
    return false;
}

TEST_F(LocalTableOrderStoreTest, WithoutAnUploadEngineEveryWriteIsRefused) {
    // Stored through a complete store first, so the store without an engine has a real order to
    // refuse.
    const SaleDocument open = run(makeStore()->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    const auto queuedBefore = rows().size();
    const int tokensBefore = tokenReads;
    // The null second argument is the missing engine. The token reader counts into the fixture's
    // own counter, so a code drawn before the refusal would show up below.
    auto engineless = std::make_shared<LocalTableOrderStore>(
        database, nullptr,
        [this]() -> QCoro::Task<std::int64_t> {
            ++tokenReads;
            co_return 7;
        },
        QStringLiteral("X"), QStringLiteral("L"), [this] { return clock; });

    SaleDocument paid = open;
    paid.payAmount = paid.amount;
    struct Case {
        const char* name;
        std::function<std::exception_ptr()> write;
    };
    // The new order on a free table and the stored one at its current version would both be
    // accepted by a complete store, so the missing engine is what refuses them.
    const std::vector<Case> cases = {
        {"save a new order",
         [&] { return awaitTask(engineless->saveOpen(tableOrder(QStringLiteral("O2"), QStringLiteral("T2")))).error; }},
        {"save a stored order", [&] { return awaitTask(engineless->saveOpen(open)).error; }},
        {"pay a stored order", [&] { return awaitTask(engineless->finalizePaid(paid)).error; }},
        {"remove a stored order", [&] { return awaitTask(finished(engineless->remove(open.id))).error; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refusedForNoEngine(c.write()));
    }
    EXPECT_EQ(rows().size(), queuedBefore);
    EXPECT_EQ(tokenReads, tokensBefore) << "refused before a code is drawn";
    EXPECT_FALSE(stored(QStringLiteral("O2")));
    // Neither the payment nor the removal may have touched the row before being refused: it is
    // still there and still open.
    const auto kept = stored(QStringLiteral("O1"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->dispStatus, QStringLiteral("OPEN"));
    EXPECT_EQ(run(engineless->findOpenByTable(QStringLiteral("T1")))->version, open.version) << "reads still work";

    // Nothing stored under the id: there is nothing to remove or queue.
    EXPECT_FALSE(awaitTask(finished(engineless->remove(QStringLiteral("none")))).error);
}

}  // namespace
}  // namespace vyk::test
