/*
 * Exercises LocalOrderRepository for account X against a real orders table: saving, removing,
 * listing paused invoices, summing a shift and watching the list. A saved document lives twice in
 * its row, as header columns and as a JSON payload, and many tests change just the payload to see
 * which of the two a query relies on. save() also writes into the document it is given, so tests
 * look at both the row and the caller's object afterwards. Payloads that cannot be read must cost
 * a warning and not the whole call.
 */
#include <gtest/gtest.h>

#include "data/local/orders_table.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_repository.h"
#include "sync_queue_fixture.h"

using namespace vyk;
using vyk::testing::localTime;
using vyk::testing::LogCapture;
using vyk::testing::QueueFixture;

namespace {

// Builds a document with disp status 1 and no remote id, session or payment status; a test sets
// those it is about.
SaleDocument document(const QString& id, const std::optional<QString>& code, const QString& account = "X") {
    SaleDocument d;
    d.id = id;
    d.code = code;
    d.accountId = account;
    d.accountNo = QStringLiteral("ACC");
    d.locationId = QStringLiteral("L");
    d.dispStatus = QStringLiteral("1");
    d.amount = Decimal(1000);
    d.updDttm = localTime(2025, 1, 31, 9, 0, 0);
    return d;
}

// The repository is built for account X after the base SetUp, because it needs the database. Rows
// of account Y can still be saved through it, which is how the tests plant foreign documents.
class OrdersRepository : public QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        repository = std::make_unique<LocalOrderRepository>(*database, QStringLiteral("X"));
    }

    // Looks up by order id alone, without the account, so rows of account Y are found too.
    std::optional<db::Order> stored(const QString& id) {
        return database->selectSingleOrNone<db::Order>(database->orders(),
                                                       {.where = database->orders().column(u"order_id").equals(id)});
    }

    // The row must exist, since the optional is dereferenced without a check.
    SaleDocument storedDocument(const QString& id) { return OrderJsonDto::decode(stored(id)->payload); }

    // Changes the payload behind the repository's back. The header columns keep their old values,
    // so a row can still pass a filter on status or account while its document is unreadable.
    void setPayload(const QString& id, const QString& payload) {
        database->rawUpdate(QStringLiteral("UPDATE orders SET payload = ? WHERE order_id = ?"), {payload, id},
                            {QStringLiteral("orders")});
    }

    /// Saves a copy of the document.
    void put(SaleDocument document) { repository->save(document); }

    std::unique_ptr<LocalOrderRepository> repository;
};

TEST_F(OrdersRepository, SaveWritesTheHeaderColumnsAndTheCompactPayload) {
    SaleDocument d = document(QStringLiteral("D1"), QStringLiteral("BL.1"));
    d.customerId = QStringLiteral("C1");
    d.customerName = QStringLiteral("An");
    d.paymentStatus = QStringLiteral("2");
    d.paymentType = QStringLiteral("3");
    d.storeId = QStringLiteral("S");
    repository->save(d);
    const auto row = stored(QStringLiteral("D1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->orderCode, QStringLiteral("BL.1"));
    EXPECT_EQ(row->accountId, QStringLiteral("X"));
    EXPECT_EQ(row->accountNo, QStringLiteral("ACC"));
    EXPECT_EQ(row->customerId, QStringLiteral("C1"));
    EXPECT_EQ(row->customerName, QStringLiteral("An"));
    EXPECT_EQ(row->storeId, QStringLiteral("S"));
    EXPECT_EQ(row->tableId, QString());
    EXPECT_EQ(row->dispStatus, QStringLiteral("1"));
    EXPECT_EQ(row->paymentStatus, QStringLiteral("2"));
    EXPECT_EQ(row->paymentType, QStringLiteral("3"));
    EXPECT_EQ(row->updDttm, d.updDttm);
    // Encoded from d after the save, so it includes whatever save() may have written back into the
    // document.
    EXPECT_EQ(row->payload, OrderJsonDto::encodeToString(d));

    // A later save replaces the row and keeps the table id a table-order store gave it.
    database->rawUpdate(QStringLiteral("UPDATE orders SET table_id = 'T9' WHERE order_id = 'D1'"), {},
                        {QStringLiteral("orders")});
    // Cleared fields must empty their columns, in contrast to the table id. The code stays cleared
    // because no remote id is stored for D1; with one, the stored code would be taken over as in
    // the adoption test below.
    d.customerName.reset();
    d.code.reset();
    repository->save(d);
    EXPECT_EQ(stored(QStringLiteral("D1"))->tableId, QStringLiteral("T9"));
    EXPECT_FALSE(stored(QStringLiteral("D1"))->customerName.has_value());
    EXPECT_FALSE(stored(QStringLiteral("D1"))->orderCode.has_value());
}

// A twin is a local invoice of the same account that carries the server's id as its remote id.
// Saving the server's copy must update that local row and drop the row under the server id, so
// that one invoice does not appear twice.
TEST_F(OrdersRepository, AServerCopyOfAnInvoiceTakesOverItsLocalTwin) {
    SaleDocument local = document(QStringLiteral("LOCAL1"), QStringLiteral("BL.250131.4.00001"));
    local.remoteId = QStringLiteral("9001");
    local.sessionId = QStringLiteral("S-1");
    repository->save(local);
    // A copy stored earlier under the server id, and a twin of another account.
    put(document(QStringLiteral("9001"), QStringLiteral("BL.old")));
    SaleDocument foreign = document(QStringLiteral("FOREIGN"), QStringLiteral("BL.250131.4.00001"), "Y");
    foreign.remoteId = QStringLiteral("9001");
    repository->save(foreign);

    // The blanks make this first save a near miss: the document is stored under its own id and
    // LOCAL1 is left alone.
    SaleDocument server = document(QStringLiteral("9001"), QStringLiteral("BL.250131.4.00001"));
    server.remoteId = QStringLiteral(" 9001 ");
    server.id = QStringLiteral(" 9001 ");
    server.amount = Decimal(2000);
    repository->save(server);
    EXPECT_EQ(server.id, QStringLiteral(" 9001 "));  // the id must equal the remote id exactly: no twin

    server.id = QStringLiteral("9001");
    server.remoteId = QStringLiteral("9001");
    repository->save(server);
    // The caller's document now bears the local id and the local session id, which the server copy
    // lacked. Code that goes on using the object after save() must expect its id to have changed.
    EXPECT_EQ(server.id, QStringLiteral("LOCAL1"));
    EXPECT_EQ(server.sessionId, QStringLiteral("S-1"));
    EXPECT_FALSE(stored(QStringLiteral("9001")).has_value());
    // The server's figures win in the merged row, while the id and session come from the local
    // one.
    EXPECT_EQ(storedDocument(QStringLiteral("LOCAL1")).amount, Decimal(2000));
    // Account Y has the same code and remote id, yet its row must not be taken for the twin.
    EXPECT_TRUE(stored(QStringLiteral("FOREIGN")).has_value());
}

// Codes beginning with DH belong to orders, and the lower case "dh.1" must be seen as one too.
// Both rows therefore stay, although their remote ids are equal.
TEST_F(OrdersRepository, NoTwinIsSoughtForAnOrderCodeInAnyLetterCase) {
    SaleDocument local = document(QStringLiteral("LOCAL1"), QStringLiteral("dh.1"));
    local.remoteId = QStringLiteral("77");
    repository->save(local);
    SaleDocument server = document(QStringLiteral("77"), QStringLiteral("dh.1"));
    server.remoteId = QStringLiteral("77");
    repository->save(server);
    EXPECT_EQ(server.id, QStringLiteral("77"));
    EXPECT_TRUE(stored(QStringLiteral("77")).has_value());
    EXPECT_TRUE(stored(QStringLiteral("LOCAL1")).has_value());
}

TEST_F(OrdersRepository, AnUnreadableTwinIsSkippedWithAWarning) {
    SaleDocument twin = document(QStringLiteral("A"), QStringLiteral("BL.2"));
    repository->save(twin);
    // The order_code column still says BL.2, so the row remains a candidate, but its payload can
    // no longer confirm a match.
    setPayload(QStringLiteral("A"), QStringLiteral("{broken"));
    LogCapture log;
    SaleDocument server = document(QStringLiteral("55"), QStringLiteral("BL.2"));
    server.remoteId = QStringLiteral("55");
    repository->save(server);
    EXPECT_EQ(server.id, QStringLiteral("55"));
    EXPECT_EQ(log.count(QStringLiteral("order payload unreadable")), 1);
}

// A local save that does not know the server's id must not wipe it out. When the stored document
// has a remote id and both codes are of the same kind, save() fills in the id and keeps the stored
// code.
TEST_F(OrdersRepository, SaveAdoptsAKnownServerIdAndCodeOfTheSameKind) {
    SaleDocument first = document(QStringLiteral("D"), QStringLiteral("BL.server"));
    first.remoteId = QStringLiteral("R1");
    repository->save(first);

    SaleDocument again = document(QStringLiteral("D"), QStringLiteral("BL.local"));
    repository->save(again);
    EXPECT_EQ(again.remoteId, QStringLiteral("R1"));
    EXPECT_EQ(again.code, QStringLiteral("BL.server"));
    EXPECT_EQ(storedDocument(QStringLiteral("D")).remoteId, QStringLiteral("R1"));

    // An invoice became an order under the same id, so the invoice's remote id R1 must not pass to
    // it.
    SaleDocument asOrder = document(QStringLiteral("D"), QStringLiteral("DH.1"));
    repository->save(asOrder);
    EXPECT_FALSE(asOrder.remoteId.has_value());

    // A stored remote id of blanks counts as known: the lookup does not trim.
    SaleDocument blank = document(QStringLiteral("E"), QStringLiteral("BL.e"));
    blank.remoteId = QStringLiteral("  ");
    repository->save(blank);
    SaleDocument next = document(QStringLiteral("E"), QStringLiteral("BL.e2"));
    repository->save(next);
    EXPECT_EQ(next.remoteId, QStringLiteral("  "));

    // A stored payload that is no JSON object reads as unknown.
    setPayload(QStringLiteral("E"), QStringLiteral("[1,2]"));
    LogCapture log;
    SaleDocument afterDamage = document(QStringLiteral("E"), QStringLiteral("BL.e3"));
    // The damaged payload is replaced by the new document, and the remote id it held is lost
    // rather than the save failing.
    EXPECT_NO_THROW(repository->save(afterDamage));
    EXPECT_FALSE(afterDamage.remoteId.has_value());
    EXPECT_EQ(log.count(QStringLiteral("order payload unreadable")), 1);
}

TEST_F(OrdersRepository, SaveIsAllOrNothing) {
    SaleDocument local = document(QStringLiteral("LOCAL1"), QStringLiteral("BL.3"));
    local.remoteId = QStringLiteral("900");
    repository->save(local);
    // Without a remote id this copy is not merged into LOCAL1, so two rows exist before the save
    // under test.
    put(document(QStringLiteral("900"), QStringLiteral("BL.3")));
    // The update of the twin fails after the copy under the server id was removed.
    database->execute(
        QStringLiteral("CREATE TEMP TRIGGER fail_update BEFORE UPDATE ON main.orders "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Id and remote id are equal, which makes this save take the twin path: remove row 900, then
    // update LOCAL1, where the trigger aborts.
    SaleDocument server = document(QStringLiteral("900"), QStringLiteral("BL.3"));
    server.remoteId = QStringLiteral("900");
    EXPECT_THROW(repository->save(server), std::exception);
    // The removal has to be undone along with the failed update; otherwise the copy under the
    // server id would be gone with nothing to replace it.
    EXPECT_TRUE(stored(QStringLiteral("900")).has_value());
    EXPECT_TRUE(stored(QStringLiteral("LOCAL1")).has_value());
}

TEST_F(OrdersRepository, RemoveTrimsTheIdAndIgnoresABlankOne) {
    put(document(QStringLiteral("D"), std::nullopt));
    repository->remove(QStringLiteral("   "));
    EXPECT_TRUE(stored(QStringLiteral("D")).has_value());
    repository->remove(QStringLiteral(" D "));
    EXPECT_FALSE(stored(QStringLiteral("D")).has_value());
}

TEST_F(OrdersRepository, PausedInvoicesOfTheAccountAndLocationNewestFirst) {
    // Saves a document with disp status 4, the paused state; the minute sets its place in the
    // newest-first order.
    auto paused = [&](const QString& id, const std::optional<QString>& code, int minute, const QString& account = "X",
                      const QString& location = "L") {
        SaleDocument d = document(id, code, account);
        d.locationId = location;
        d.dispStatus = QStringLiteral("4");
        d.updDttm = localTime(2025, 1, 31, 9, minute, 0);
        repository->save(d);
    };
    paused(QStringLiteral("old"), QStringLiteral("BL.1"), 1);
    // The lower case prefix still marks an invoice, whereas the DH code and the missing code below
    // are left out although they are newer.
    paused(QStringLiteral("new"), QStringLiteral("bl.2"), 5);
    paused(QStringLiteral("order"), QStringLiteral("DH.3"), 6);
    paused(QStringLiteral("nocode"), std::nullopt, 7);
    paused(QStringLiteral("elsewhere"), QStringLiteral("BL.4"), 8, "X", "M");
    paused(QStringLiteral("foreign"), QStringLiteral("BL.5"), 9, "Y");
    paused(QStringLiteral("broken"), QStringLiteral("BL.6"), 3);
    // Valid JSON, but a guest count of 2.5 does not decode. The row lies between the two good ones
    // in time, so skipping it must not end the list early.
    setPayload(QStringLiteral("broken"), QStringLiteral("{\"numOfGuest\":2.5}"));

    LogCapture log;
    std::vector<QString> ids;
    for (const auto& d : repository->pausedInvoices(QStringLiteral("X"), QStringLiteral("L"))) ids.push_back(d.id);
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("new"), QStringLiteral("old")}));
    EXPECT_EQ(log.count(QStringLiteral("paused invoice payload unreadable")), 1);
    // Another account's paused invoices are not this repository's to give.
    EXPECT_TRUE(repository->pausedInvoices(QStringLiteral("Y"), QStringLiteral("L")).empty());
}

TEST_F(OrdersRepository, ManyPausedInvoicesDecodedTogetherKeepTheirOrderAndSkipAnUnreadableOne) {
    // Past a few documents the payloads are decoded side by side: the list
    // still comes newest first, and an unreadable one is logged and left out.
    std::vector<QString> expected;
    for (int minute = 1; minute <= 12; ++minute) {
        SaleDocument d = document(QStringLiteral("held-%1").arg(minute), QStringLiteral("BL.%1").arg(minute), "X");
        d.locationId = QStringLiteral("L");
        d.dispStatus = QStringLiteral("4");
        // The guest count repeats the number in the id, so a document put in another row's place
        // can be noticed below.
        d.numOfGuest = minute;
        d.updDttm = localTime(2025, 1, 31, 9, minute, 0);
        repository->save(d);
        // Inserting at the front builds the newest-first order, from held-12 down to held-1. The
        // seventh is left out because its payload is broken after the loop, which leaves eleven.
        if (minute != 7) expected.insert(expected.begin(), d.id);
    }
    setPayload(QStringLiteral("held-7"), QStringLiteral("{\"numOfGuest\":2.5}"));

    LogCapture log;
    std::vector<QString> ids;
    for (const auto& d : repository->pausedInvoices(QStringLiteral("X"), QStringLiteral("L"))) {
        ids.push_back(d.id);
        EXPECT_EQ(QStringLiteral("held-%1").arg(d.numOfGuest), d.id) << "each document is its own row's";
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(log.count(QStringLiteral("paused invoice payload unreadable")), 1);
}

// Documents belong to the shift when their session matches exactly and their update time is not
// before the opening. Disp status 1 makes a document paid; disp status 0 with payment status 2
// makes it a deposit.
TEST_F(OrdersRepository, ShiftQueriesSkipAnUnreadableDocumentInsteadOfFailingTheClose) {
    const DateTime opened = localTime(2025, 1, 31, 8, 0, 0);
    auto saved = [&](const QString& id, const QString& disp, const QString& payment, const QString& session,
                     std::optional<DateTime> upd, const QString& account = "X") {
        SaleDocument d = document(id, QStringLiteral("BL.") + id, account);
        d.dispStatus = disp;
        d.paymentStatus = payment;
        d.sessionId = session;
        d.updDttm = upd;
        repository->save(d);
    };
    // Exactly at the opening time, which still counts; one second earlier or no time at all does
    // not.
    saved(QStringLiteral("paid"), "1", "1", "S1", opened);
    saved(QStringLiteral("before"), "1", "1", "S1", opened.addSeconds(-1));
    saved(QStringLiteral("undated"), "1", "1", "S1", std::nullopt);
    // S10 starts with S1 and must not be taken for it.
    saved(QStringLiteral("othershift"), "1", "1", "S10", opened.addSeconds(60));
    saved(QStringLiteral("foreign"), "1", "1", "S1", opened.addSeconds(60), "Y");
    saved(QStringLiteral("deposit"), "0", "2", "S1", opened.addSeconds(60));
    saved(QStringLiteral("open"), "0", "0", "S1", opened.addSeconds(60));
    saved(QStringLiteral("broken"), "1", "1", "S1", opened.addSeconds(60));
    // The session can still be read from this payload, so the row is picked, but the details are
    // not a list and decoding fails. The paid list then holds one document and the log one
    // warning.
    setPayload(QStringLiteral("broken"), QStringLiteral(R"({"sessionId":"S1","details":5})"));

    LogCapture log;
    const auto paid = repository->paidOrdersOfSession(QStringLiteral("S1"), opened);
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].id, QStringLiteral("paid"));
    EXPECT_EQ(log.count(QStringLiteral("order payload unreadable")), 1);
    const auto deposits = repository->depositOrdersOfSession(QStringLiteral("S1"), opened);
    ASSERT_EQ(deposits.size(), 1u);
    EXPECT_EQ(deposits[0].id, QStringLiteral("deposit"));
    // An empty session id gives an empty list instead of the documents that have no session.
    EXPECT_TRUE(repository->paidOrdersOfSession(QString(), opened).empty());
}

// The summary read from the database must equal SessionSummary::compute over the same documents.
// Four invoices count: a, b, the refund r and moved. The deposit d is summed apart, and the open,
// other, foreign and broken rows stay out.
TEST_F(OrdersRepository, TheShiftFiguresComeFromTheSessionIndexWithoutDecodingDocuments) {
    const DateTime opened = localTime(2025, 1, 31, 8, 0, 0);
    auto saved = [&](const QString& id, const QString& disp, const QString& payment, const QString& session,
                     const char* amount, const QString& account = "X") {
        SaleDocument d = document(id, QStringLiteral("BL.") + id, account);
        d.dispStatus = disp;
        d.paymentStatus = payment;
        d.sessionId = session;
        d.updDttm = opened.addSeconds(60);
        // Parsed from text to stay exact: 99999999999999999999.1 exceeds a 64-bit integer and the
        // precision of a double, so summing through either would change the result.
        d.amount = Decimal::parse(std::string_view(amount));
        d.totalAmount = d.amount + Decimal(500);
        d.preTaxAmount = d.amount;
        d.cashAmount = d.amount;
        d.payAmount = d.amount;
        d.loanAmount = Decimal(0);
        d.paymentByBank = Decimal::parse(std::string_view("0.5"));
        repository->save(d);
        // Returned so that the expected summary is computed from the very documents that were
        // saved.
        return d;
    };
    std::vector<SaleDocument> invoices{saved(QStringLiteral("a"), "1", "1", "S1", "120000.25"),
                                       saved(QStringLiteral("b"), "1", "1", "S1", "99999999999999999999.1")};
    // No payment status is set here: disp status 1 alone is enough to count. The negative amount
    // comes back as a positive 30000 in the returns.
    SaleDocument refund = document(QStringLiteral("r"), QStringLiteral("BL.r"));
    refund.sessionId = QStringLiteral("S1");
    refund.updDttm = opened.addSeconds(90);
    refund.refTransactionCode = QStringLiteral("BL.250131.1.00001");
    refund.amount = Decimal(-30000);
    refund.cashAmount = Decimal(-30000);
    repository->save(refund);
    invoices.push_back(refund);
    const std::vector<SaleDocument> deposits{saved(QStringLiteral("d"), "0", "2", "S1", "50000")};
    saved(QStringLiteral("open"), "0", "0", "S1", "7");
    saved(QStringLiteral("other"), "1", "1", "S10", "7");
    saved(QStringLiteral("foreign"), "1", "1", "S1", "7", "Y");
    // A payload that another writer changed behind the repository's back
    // (the LAN store, a code adoption) is found by its new session, and a
    // figure written as a JSON number reads as the codec reads it.
    saved(QStringLiteral("moved"), "1", "1", "S9", "1");
    // Session S9 gives way to S1 here. The status, account and time columns stay as saved, so the
    // row now counts for this shift, with just these two figures.
    setPayload(QStringLiteral("moved"), QStringLiteral(R"({"sessionId":"S1","amount":250,"cashAmount":250.75})"));
    SaleDocument moved;
    moved.amount = Decimal(250);
    moved.cashAmount = Decimal::parse(std::string_view("250.75"));
    invoices.push_back(moved);
    saved(QStringLiteral("broken"), "1", "1", "S1", "7");
    // Text that is not JSON yields no session at all, so the row is not found and adds nothing.
    setPayload(QStringLiteral("broken"), QStringLiteral("{not json"));

    const SessionSummary expected = SessionSummary::compute(invoices, Decimal(500000), deposits);
    const SessionSummary summary = repository->sessionSummary(QStringLiteral("S1"), opened, Decimal(500000));
    EXPECT_EQ(summary.invoiceCount, 4);
    EXPECT_EQ(summary.salesAmount, expected.salesAmount);
    EXPECT_EQ(summary.cash, expected.cash);
    EXPECT_EQ(summary.bank, expected.bank);
    EXPECT_EQ(summary.discount, expected.discount);
    EXPECT_EQ(summary.deposits, Decimal(50000));
    EXPECT_EQ(summary.returns, Decimal(30000));
    EXPECT_EQ(summary.expectedCash(), expected.expectedCash());
    EXPECT_EQ(repository->sessionSummary(QString(), opened, Decimal(1)).invoiceCount, 0);
    // Page by page, the same documents: each once, in the order stored.
    SessionFiguresPage paged;
    int pages = 0;
    // Each page starts after the last key of the one before. The bound of 10 ends the loop even if
    // done is never set.
    for (std::int64_t key = 0; pages < 10; ++pages) {
        paged.add(repository->sessionFiguresPage(QStringLiteral("S1"), opened, key, 2));
        if (paged.done) break;
        key = paged.lastKey;
    }
    // Five documents match, so pages of two hold 2, 2 and 1. The counter is not raised on the page
    // that breaks out, so three reads leave it at 2.
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(paged.invoices.size(), 4u);
    EXPECT_EQ(paged.deposits.size(), 1u);
    EXPECT_EQ(SessionSummary::compute(paged.invoices, Decimal(500000), paged.deposits).salesAmount, expected.salesAmount);

    // The session's rows are found through the index, not by reading every payload.
    QStringList plan;
    // SQLite uses an index on an expression when the query repeats that expression, here the CASE
    // around json_extract. The unary plus keeps the other columns from being used for index
    // lookups, and the json_valid test keeps json_extract away from text it would raise an error
    // on.
    for (const auto& row : database->rawSelect(
             QStringLiteral("EXPLAIN QUERY PLAN SELECT order_id FROM orders WHERE account_id = ? AND CASE WHEN "
                            "json_valid(payload) THEN json_extract(payload, '$.sessionId') END = ? AND +upd_dttm >= ? "
                            "AND (+disp_status = '1' OR (+disp_status = '0' AND +payment_status = '2')) "
                            "AND rowid > ? ORDER BY rowid LIMIT ?"),
             {QStringLiteral("X"), QStringLiteral("S1"), std::int64_t(0), std::int64_t(0), std::int64_t(250)}))
        plan << row.text(u"detail").value_or(QString());
    EXPECT_TRUE(plan.join(u' ').contains(QStringLiteral("orders_payload_session"))) << plan.join(u'|').toStdString();
    // Index entries with the same session lie in rowid order, so ORDER BY rowid needs no sort. A
    // temporary B-tree would mean that each page sorts the whole rest of the session.
    EXPECT_FALSE(plan.join(u' ').contains(QStringLiteral("TEMP B-TREE"))) << "pages come in index order";
}

TEST_F(OrdersRepository, WatchOrdersFollowsTheAccountsDocumentsInDescendingIdOrder) {
    std::vector<std::vector<OrderSummary>> seen;
    put(document(QStringLiteral("A1"), QStringLiteral("BL.a1")));
    put(document(QStringLiteral("B"), std::nullopt, "Y"));
    {
        // The subscription lives as long as this block; its end is what stops the calls checked
        // further down.
        Subscription subscription =
            repository->watchOrders().subscribe([&](const std::vector<OrderSummary>& list) { seen.push_back(list); });
        // The current list arrives during subscribe() itself, before anything changes.
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen.back().size(), 1u);
        EXPECT_EQ(seen.back()[0].orderCode, QStringLiteral("BL.a1"));
        EXPECT_EQ(seen.back()[0].amount, Decimal(1000));

        SaleDocument ten = document(QStringLiteral("A10"), QStringLiteral("BL.a10"));
        ten.amount = Decimal::parse(std::string_view("12.5"));
        ten.customerName = QStringLiteral("Bình");
        repository->save(ten);
        put(document(QStringLiteral("A2"), QStringLiteral("BL.a2")));
        put(document(QStringLiteral("Z"), std::nullopt, "Y"));  // another account: no change shown
        // One list on subscribing and three more after the saves. The row of account Y shows up in
        // none of the codes compared below.
        ASSERT_EQ(seen.size(), 4u);
        std::vector<QString> codes;
        for (const auto& s : seen.back()) codes.push_back(s.orderCode.value_or(QStringLiteral("-")));
        // Ids sort as text, not as numbers: A2 comes before A10 in descending order because 2 is
        // greater than 1 at the second character.
        EXPECT_EQ(codes,
                  (std::vector<QString>{QStringLiteral("BL.a2"), QStringLiteral("BL.a10"), QStringLiteral("BL.a1")}));
        EXPECT_EQ(seen.back()[1].amount, Decimal::parse(std::string_view("12.5")));
        EXPECT_EQ(seen.back()[1].customerName, QStringLiteral("Bình"));
        EXPECT_EQ(seen.back()[1].payload, OrderJsonDto::encodeToString(ten));

        // A change inside a transaction shows once, after the commit; a rollback shows nothing.
        database->transaction([&] {
            repository->remove(QStringLiteral("A10"));
            put(document(QStringLiteral("A3"), QStringLiteral("BL.a3")));
            EXPECT_EQ(seen.size(), 4u);
        });
        // The removal and the save within the transaction arrive as a single list: A3, A2 and A1.
        ASSERT_EQ(seen.size(), 5u);
        EXPECT_EQ(seen.back().size(), 3u);
        EXPECT_EQ(seen.back()[0].orderCode, QStringLiteral("BL.a3"));
        EXPECT_THROW(database->transaction([&] {
            repository->remove(QStringLiteral("A3"));
            throw std::runtime_error("cancelled");
        }),
                     std::runtime_error);
        // The rollback puts A3 back, so the last list shown still matches the table.
        EXPECT_EQ(seen.back().size(), 3u);

        // A payload that cannot be read shows with a zero amount and a warning.
        LogCapture log;
        setPayload(QStringLiteral("A1"), QStringLiteral("not json"));
        // A1 has the lowest id and is therefore last. The raw payload is passed on even though no
        // amount can be read from it.
        EXPECT_EQ(seen.back().back().amount, Decimal());
        EXPECT_EQ(seen.back().back().payload, QStringLiteral("not json"));
        EXPECT_EQ(log.count(QStringLiteral("order amount unreadable from payload")), 1);

        // The id adoption renames a row: the list follows.
        database->rawUpdate(QStringLiteral("UPDATE orders SET order_id = 'A0' WHERE order_id = 'A2'"), {},
                            {QStringLiteral("orders")});
        std::vector<QString> after;
        for (const auto& s : seen.back()) after.push_back(s.orderCode.value_or(QStringLiteral("-")));
        // Renamed to A0, the row moves from the middle to the end, below A1, while its code stays
        // BL.a2.
        EXPECT_EQ(after,
                  (std::vector<QString>{QStringLiteral("BL.a3"), QStringLiteral("BL.a1"), QStringLiteral("BL.a2")}));

        // The same list as a fresh read.
        std::vector<OrderSummary> fresh;
        // The returned subscription is dropped at once, which is enough for one reading because
        // the first list comes during the call.
        repository->watchOrders().subscribe([&](const auto& list) { fresh = list; });
        ASSERT_EQ(fresh.size(), seen.back().size());
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(fresh[i].orderCode, seen.back()[i].orderCode);
            EXPECT_EQ(fresh[i].payload, seen.back()[i].payload);
        }
    }
    const auto calls = seen.size();
    put(document(QStringLiteral("A4"), QStringLiteral("BL.a4")));
    // Saving after the subscription has ended must not reach the callback, which writes into seen.
    EXPECT_EQ(seen.size(), calls);
    // Nobody watches: the change log stays empty.
    EXPECT_TRUE(database->rawSelect(QStringLiteral("SELECT 1 FROM temp.orders_change_log")).empty());

    // Signed out: an empty list.
    std::vector<OrderSummary> none{OrderSummary{}};
    LocalOrderRepository(*database, QString()).watchOrders().subscribe([&](const auto& list) { none = list; });
    EXPECT_TRUE(none.empty());
}

// Numbers and numeric text both count, with blanks around the text ignored. Other text, a boolean,
// a null, an array or a missing field reads as 0 and does not drop the row from the list.
TEST_F(OrdersRepository, AmountsAreReadAsTheCodecReadsThem) {
    struct Case {
        const char* payload;
        const char* amount;
    };
    const Case cases[] = {
        {R"({"amount":"48600"})", "48600"}, {R"({"amount":"12.50"})", "12.5"},
        {R"({"amount":7})", "7"},           {R"({"amount":2.25})", "2.25"},
        {R"({"amount":"x"})", "0"},         {R"({"amount":true})", "0"},
        {R"({"amount":null})", "0"},        {R"({})", "0"},
        {R"({"amount":[1]})", "0"},         {R"({"amount":" 3 "})", "3"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Padded to two digits, P00 to P09, so that the text order of the ids stays the order of
        // the cases.
        const QString id = QStringLiteral("P%1").arg(i++, 2, 10, QChar(u'0'));
        put(document(id, std::nullopt));
        setPayload(id, QString::fromUtf8(c.payload));
    }
    std::vector<OrderSummary> list;
    repository->watchOrders().subscribe([&](const auto& l) { list = l; });
    // Must stop the test on a mismatch, since the loop below derives an index into cases from the
    // list's length.
    ASSERT_EQ(list.size(), std::size(cases));
    for (std::size_t k = 0; k < list.size(); ++k) {
        // The list comes in descending id order, so it runs backwards through the cases: with ten
        // of them, entry 0 is P09 and belongs to case 9.
        const Case& c = cases[std::size(cases) - 1 - k];
        EXPECT_EQ(list[k].amount.toStdString(), c.amount) << c.payload;
    }
}

}  // namespace
