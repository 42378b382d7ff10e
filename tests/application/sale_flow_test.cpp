/*
 * Drives the sale flow through the provider container on a real database file, with the invoice
 * look-up faked. A sale goes from the cart to the paused invoices, which write the order and a
 * queue row for the server, and to the held list, from which it can be resumed. The session
 * decides whose rows are written and which store's held sales are shown, so it is set before each
 * test. Reloads of the held list and the look-ups finish on the event loop, so tests must let it
 * run before checking their results.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/without_back_end.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "core/local_sale_uploads.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/json.h"
#include "domain/repository/order_repository.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

// Only the store differs between two sessions made here, so switching between them is a change of
// store for the same user and account.
Session signedInAt(const QString& locationId) {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u7");
    s.username = QStringLiteral("lan");
    s.fullName = QStringLiteral("Lan Nguyen");
    s.locationId = locationId;
    return s;
}

Product colaProduct() {
    return Product{.productId = "p1", .productCode = "C1", .productName = "Cola", .price = Decimal(12000)};
}

/// Answers the invoice look-up with what the test sets, after a delay. A
/// look-up outlives a caller that stopped waiting, so it keeps the fake alive.
class FakeInvoices : public InvoiceGateway, public std::enable_shared_from_this<FakeInvoices> {
public:
    // Pausing and deleting must go through the queue, so a direct save through the gateway fails
    // the test loudly.
    QCoro::Task<SaveResult> saveInvoiceWithLog(PosIdentity, SaleDocument) override {
        throw std::logic_error("not asked");
    }
    QCoro::Task<void> deleteInvoice(PosIdentity, QString) override { co_return; }
    QCoro::Task<std::optional<SaleDocument>> getInvoiceByCode(PosIdentity, QString) override {
        auto self = shared_from_this();
        ++asked;
        // The count goes up before the wait, so a look-up that the caller gives up on is still
        // counted. The answer is read after the wait and is whatever the test has set by then,
        // regardless of the code asked for.
        co_await QCoro::sleepFor(delay);
        co_return self->answer;
    }
    QCoro::Task<std::vector<SaleDocument>> searchInvoices(PosIdentity, DateTime, DateTime,
                                                          InvoiceSearchFilter) override {
        co_return {};
    }
    std::optional<SaleDocument> answer;
    std::chrono::milliseconds delay{1};
    int asked = 0;
};

// Stores the outcome through a reference, so the arguments must outlive the task. If remove
// throws, outcome keeps the value of the previous step.
QCoro::Task<int> removed(PausedInvoices& paused, SaleDocument& document, PausedDeleteOutcome& outcome) {
    outcome = co_await paused.remove(document);
    co_return 0;
}

class SaleFlow : public ::testing::Test {
protected:
    void SetUp() override { container.read(sessionProvider).set(signedInAt(QStringLiteral("L1"))); }
    void TearDown() override {}

    // The rows are a snapshot. After anything is queued or marked synced, the function has to be
    // called again.
    std::vector<db::SyncQueueData> queueRows() { return SyncQueueInspection(*database).unsyncedRows(); }
    // Runs the event loop for 5 ms so that reloads scheduled by a session change can land.
    void pump() {
        test::awaitTask([]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(5ms);
            co_return 0;
        }());
    }
    /// The server got the paused invoice: its row is synced and the stored
    /// document carries the server's id.
    void markUploaded(SaleDocument document, const QString& remoteId) {
        // The document is a copy, so the caller's own one never gets the remote id; only the
        // stored order does. Every waiting row is marked synced, not just that of this document,
        // so a test must check other rows before calling this.
        document.remoteId = remoteId;
        container.read(orderRepositoryProvider)->save(document);
        for (const auto& row : queueRows()) SyncQueue(*database).markSynced(row.id);
    }

    // The order of these members matters. The database opens a file in dir and the container takes
    // the database and the gateway. Destruction runs in reverse, so the container lets go first
    // and the directory is removed last.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("flow.sqlite")));
    std::shared_ptr<FakeInvoices> invoices = std::make_shared<FakeInvoices>();
    ProviderContainer container{test::withoutDocumentBackEnd(
        {databaseProvider.overrideWithValue(database), invoiceGatewayProvider.overrideWithValue(invoices)})};
};

TEST_F(SaleFlow, SellPauseAndResumeThroughTheProviders) {
    auto heldSub = container.listen(heldSalesProvider, [](HeldSales&) {});
    CurrentSale& cart = container.read(currentSaleProvider);
    cart.addProduct(colaProduct(), false, Decimal(2));
    // This is a copy, so clearing the cart further down does not empty the sale being paused.
    SaleDocument document = cart.state();
    document.code = QStringLiteral("BL.251213.7.00001");

    // persist writes to the database, while hold only puts the sale on the list in memory. Pausing
    // needs both.
    ASSERT_TRUE(container.read(pausedInvoicesProvider)->persist(document));
    container.read(heldSalesProvider).hold(document);
    cart.clear();

    // The orders row and its "Invoice" queue row, owned by the signed-in user.
    const auto rows = queueRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].syncType, QStringLiteral("Invoice"));
    EXPECT_EQ(rows[0].entityId, document.id);
    EXPECT_EQ(rows[0].ownerUserName, QStringLiteral("lan"));
    EXPECT_EQ(json::textOr(json::member(*json::parse(rows[0].payload), "dispStatus")), QStringLiteral("4"));
    const auto stored = container.read(orderRepositoryProvider)->pausedInvoices("A1", "L1");
    ASSERT_EQ(stored.size(), 1u);
    // Two colas at 12 000 each.
    EXPECT_EQ(stored[0].amount, Decimal(24000));

    const auto* visible = container.read(visibleHeldSalesProvider).get();
    ASSERT_EQ(visible->size(), 1u);
    // Resume: the cart takes the held sale, which is then not listed.
    cart.load(visible->front());
    container.read(heldSalesProvider).forget(document.id);
    EXPECT_EQ(cart.state().id, document.id);
    EXPECT_EQ(cart.state().details.size(), 1u);
    // The list is read again because forget has changed the held sales since visible was taken.
    EXPECT_TRUE(container.read(visibleHeldSalesProvider)->empty());

    // A sale settled on this terminal cannot be paused again.
    SaleDocument settled = cart.state();
    settled.dispStatus = QStringLiteral("1");
    container.read(orderRepositoryProvider)->save(settled);
    EXPECT_FALSE(container.read(pausedInvoicesProvider)->persist(settled));
}

TEST_F(SaleFlow, AFailingLocalWriteLeavesNeitherRow) {
    // The callback saves the order and only then throws, so the failure comes after a write has
    // been made. The exception still reaches the caller, and no queue row may remain.
    auto uploads = container.read(saleUploadsProvider);
    SaleDocument document;
    document.id = QStringLiteral("doc");
    EXPECT_THROW(uploads->enqueueInvoice(document,
                                         [&] {
                                             container.read(orderRepositoryProvider)->save(document);
                                             throw std::runtime_error("disk full");
                                         }),
                 std::runtime_error);
    EXPECT_TRUE(queueRows().empty());
    EXPECT_TRUE(container.read(orderRepositoryProvider)->pausedInvoices("A1", "").empty());
}

TEST_F(SaleFlow, DeletingPausedInvoices) {
    auto paused = container.read(pausedInvoicesProvider);
    // Each call leaves one unsynced "Invoice" row behind, which the scenario must mark as synced
    // before a delete is accepted. Account and store are set by hand because these documents do
    // not come from the cart.
    auto pausedDoc = [&](const QString& id) {
        SaleDocument document;
        document.id = id;
        document.code = "BL.251213.7." + id;
        document.accountId = QStringLiteral("A1");
        document.locationId = QStringLiteral("L1");
        paused->persist(document);
        return document;
    };
    PausedDeleteOutcome outcome{};

    // Still queued: refused.
    SaleDocument queued = pausedDoc(QStringLiteral("q1"));
    test::awaitTask(removed(*paused, queued, outcome));
    EXPECT_EQ(outcome, PausedDeleteOutcome::unsynced);
    SyncQueue(*database).markSynced(queueRows().front().id);

    // Never reached the server: deleted here without asking.
    test::awaitTask(removed(*paused, queued, outcome));
    EXPECT_EQ(outcome, PausedDeleteOutcome::deleted);
    EXPECT_EQ(invoices->asked, 0);

    // Open on the server: an "InvoiceDelete" is queued.
    SaleDocument open = pausedDoc(QStringLiteral("o1"));
    markUploaded(open, QStringLiteral("R-o1"));
    // The answer carries the same remote id as the stored order and is still paused (status "4"),
    // so the server's copy may be deleted too. The document passed to remove has no remote id; the
    // stored order supplies it.
    invoices->answer = open;
    invoices->answer->remoteId = QStringLiteral("R-o1");
    invoices->answer->dispStatus = QStringLiteral("4");
    test::awaitTask(removed(*paused, open, outcome));
    EXPECT_EQ(outcome, PausedDeleteOutcome::deleted);
    ASSERT_EQ(queueRows().size(), 1u);
    EXPECT_EQ(queueRows()[0].syncType, QStringLiteral("InvoiceDelete"));
    SyncQueue(*database).markSynced(queueRows().front().id);

    // Another record under the same code: changed, the local copy goes.
    SaleDocument changed = pausedDoc(QStringLiteral("c1"));
    markUploaded(changed, QStringLiteral("R-c1"));
    // Only the remote id of the earlier answer is replaced. The stored order says R-c1 and the
    // server says R-other, so the server's record is someone else's and no "InvoiceDelete" may be
    // queued for it.
    invoices->answer->remoteId = QStringLiteral("R-other");
    test::awaitTask(removed(*paused, changed, outcome));
    EXPECT_EQ(outcome, PausedDeleteOutcome::changed);
    EXPECT_TRUE(queueRows().empty());

    // The server answers too late: nothing changes.
    SaleDocument late = pausedDoc(QStringLiteral("l1"));
    markUploaded(late, QStringLiteral("R-l1"));
    // A separate instance is built to shorten the wait for the server to 20 ms. The look-up takes
    // 300 ms, so the wait runs out first.
    auto quick = std::make_shared<PausedInvoices>(
        PausedInvoices::Parts{database, container.read(orderRepositoryProvider), container.read(saleUploadsProvider),
                              [this] { return std::shared_ptr<InvoiceGateway>(invoices); },
                              [] {
                                  return std::optional<PosIdentity>(PosIdentity{"A1", "1001", "L1", "till"});
                              },
                              20ms});
    invoices->delay = 300ms;
    test::awaitTask(removed(*quick, late, outcome));
    EXPECT_EQ(outcome, PausedDeleteOutcome::unreachable);
    // The one order left is l1; the three earlier ones are gone.
    EXPECT_EQ(container.read(orderRepositoryProvider)->pausedInvoices("A1", "L1").size(), 1u);
    EXPECT_FALSE(pausedDeleteText(outcome).isEmpty());
}

TEST_F(SaleFlow, HeldSalesFollowStoresAndAdoptedCodes) {
    auto heldSub = container.listen(heldSalesProvider, [](HeldSales&) {});
    HeldSales& held = container.read(heldSalesProvider);
    SaleDocument a;
    a.id = QStringLiteral("a");
    a.dispStatus = QStringLiteral("4");
    SaleDocument b = a;
    b.id = QStringLiteral("b");
    held.hold(a);
    held.hold(b);
    // After the first two calls b is on top. Holding a again gives a, b: two entries, with b at
    // index 1, where the next check expects it.
    held.hold(a);  // moves to the top, replacing the older copy
    ASSERT_EQ(held.state().size(), 2u);
    EXPECT_EQ(held.state()[0].id, QStringLiteral("a"));

    // Announcing an adopted code is done on the local implementation, so the provider's object has
    // to be of that type.
    auto uploads = std::dynamic_pointer_cast<LocalSaleUploads>(container.read(saleUploadsProvider));
    ASSERT_TRUE(uploads);
    uploads->announceAdopted(
        InvoiceCodeAdopted{QStringLiteral("b"), QStringLiteral("R-b"), QStringLiteral("BL.SERVER.1")});
    EXPECT_EQ(held.state()[1].code, QStringLiteral("BL.SERVER.1"));  // at once, without a reload

    // A reload scheduled for another store is dropped after a store change.
    SaleDocument atL2;
    // Unlike a and b, which exist only in the held list, this sale is saved to the database. A
    // reload for L1 therefore finds nothing, and one for L2 finds exactly this sale, which tells
    // the two apart.
    atL2.id = QStringLiteral("l2");
    atL2.code = QStringLiteral("BL.251213.7.00009");
    atL2.accountId = QStringLiteral("A1");
    atL2.locationId = QStringLiteral("L2");
    atL2.dispStatus = QStringLiteral("4");
    container.read(orderRepositoryProvider)->save(atL2);
    container.read(sessionProvider).set(signedInAt(QStringLiteral("L2")));
    // Both changes happen before the event loop runs. If the reload for L2 still landed, l2 would
    // show up in the list of L1.
    container.read(sessionProvider).set(signedInAt(QStringLiteral("L1")));
    EXPECT_EQ(held.state().size(), 2u);  // the kept list of L1
    pump();
    EXPECT_TRUE(held.state().empty());  // only L1's reload landed
    container.read(sessionProvider).set(signedInAt(QStringLiteral("L2")));
    pump();
    ASSERT_EQ(held.state().size(), 1u);
    EXPECT_EQ(held.state()[0].id, QStringLiteral("l2"));
}

TEST_F(SaleFlow, ShiftsOpenOnceAndCloseOnlyOpenOnes) {
    auto controller = container.read(workSessionControllerProvider);
    const WorkSession shift = controller->open(Decimal(500000));
    // The second call returns the open shift and ignores its own amount, so the queued payload
    // still says 500000.
    EXPECT_EQ(controller->open(Decimal(1)).id, shift.id);  // already open: no second shift
    auto rows = queueRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].syncType, QStringLiteral("SessionOpen"));
    EXPECT_EQ(rows[0].payload, QStringLiteral(R"({"amount":"500000"})"));

    EXPECT_TRUE(controller->close(shift, Decimal(0)));
    EXPECT_FALSE(controller->close(shift, Decimal(0)));  // not open any more: nothing queued
    rows = queueRows();
    // The opening row is still waiting, so two rows mean one opening and one closing; the refused
    // second close added none.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].payload, QStringLiteral(R"({"amount":"0"})"));
    EXPECT_FALSE(controller->current());

    // Stamping: no open shift gives "0"; a stamped document keeps its values.
    auto shiftSub = container.listen(currentWorkSessionProvider, [](const auto&) {});
    SaleDocument document;
    stampWorkSessionOf(container, document);
    EXPECT_EQ(document.sessionId, QStringLiteral("0"));
    EXPECT_EQ(document.invoiceFullName, QStringLiteral("Lan Nguyen"));
    const WorkSession next = controller->open(Decimal(100));
    SaleDocument fresh;
    stampWorkSessionOf(container, fresh);
    EXPECT_EQ(fresh.sessionId, next.id);
    // A shift is open by now, but the "0" from the first stamping stays. It counts as a stamp and
    // not as a blank, so a sale made outside a shift is not moved into a later one.
    stampWorkSessionOf(container, document);
    EXPECT_EQ(document.sessionId, QStringLiteral("0"));
}

}  // namespace
}  // namespace vyk
