/*
 * Checks how queued and stored documents change when one has to take a new code, a new id or the
 * identifiers given by the server. A document lives in two places, as a payload in sync_queue and
 * as a row with its own payload in orders. The tests fill both through the fixture's queue and
 * LocalOrderRepository, call OrderAdoption directly and read both tables back. They hold that the
 * two stay in step, that unrelated keys survive, and that a failure part of the way leaves neither
 * table changed.
 */
#include <gtest/gtest.h>

#include "data/local/order_adoption.h"
#include "data/local/orders_table.h"
#include "data/local/queue_payload.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_repository.h"
#include "domain/json.h"
#include "sync_queue_fixture.h"

using namespace vyk;
using vyk::testing::LogCapture;
using vyk::testing::QueueFixture;

namespace {

// The customer name is there to be left alone: payloads are compared whole, so an adoption that
// dropped or garbled it would fail. Its accented letters also have to survive the rewriting of the
// JSON.
SaleDocument queuedDocument(const QString& id, const std::optional<QString>& code) {
    SaleDocument d;
    d.id = id;
    d.code = code;
    d.accountId = QStringLiteral("X");
    d.accountNo = QStringLiteral("ACC");
    d.locationId = QStringLiteral("L");
    d.customerName = QStringLiteral("Giữ nguyên");
    return d;
}

/// The payload with one key replaced, as the adoption must leave it.
QString withKey(const QString& payload, const char* key, const Json& value) {
    // The parse result is used unchecked, so the payload has to be valid JSON. Comparing the
    // dumped text covers every other key along with the replaced one.
    Json object = *json::parse(payload);
    object[key] = value;
    return json::dumpString(object);
}

class Adoption : public QueueFixture {
protected:
    void SetUp() override {
        // The base goes first, so that the two objects below are built on a fixture that is ready.
        QueueFixture::SetUp();
        adoption = std::make_unique<OrderAdoption>(*database);
        // The same account as in queuedDocument(), so the documents saved here belong to the
        // repository's account.
        repository = std::make_unique<LocalOrderRepository>(*database, QStringLiteral("X"));
    }

    /// Stores the document and gives its payload text.
    QString store(SaleDocument d) {
        // The text returned is read back from the table, not encoded again, so later comparisons
        // start from what was really stored.
        repository->save(d);
        return storedOrder(d.id)->payload;
    }

    // Writes the queue row alone and gives its id, which the reassign methods take. The orders
    // table is not touched, so a test can have a queued document that was never stored.
    std::int64_t enqueue(const QString& type, const SaleDocument& d) {
        return queue->enqueueSync(type, d.id, OrderJsonDto::encodeToString(d), userA);
    }

    // An empty result is how the tests see that a document has left its old id or was never
    // stored.
    std::optional<db::Order> storedOrder(const QString& id) {
        return database->selectSingleOrNone<db::Order>(database->orders(),
                                                       {.where = database->orders().column(u"order_id").equals(id)});
    }

    std::unique_ptr<OrderAdoption> adoption;
    std::unique_ptr<LocalOrderRepository> repository;
};

TEST_F(Adoption, ReassignCodeRewritesTheQueueRowAndTheStoredDocument) {
    // The queue is empty, so row 404 does not exist: the call has to pass quietly and create no
    // row.
    EXPECT_NO_THROW(adoption->reassignSyncCode(404, QStringLiteral("BL.2"), QStringLiteral("{}")));
    EXPECT_EQ(count(), 0);

    const SaleDocument unstored = queuedDocument(QStringLiteral("U"), QStringLiteral("BL.1"));
    const auto row = enqueue(SyncType::kInvoice, unstored);
    // Puts the row in the state of one that has failed twice and is waiting 30 seconds. The
    // reassignment counts as one more attempt, 2 to 3, and replaces the error text, but keeps the
    // status and the waiting time.
    shape(row, SyncStatus::kPending, 2, QStringLiteral("error_duplicate_code"), clock.addSeconds(30));
    adoption->reassignSyncCode(row, QStringLiteral("BL.2"), QStringLiteral(R"({"orderCode":"BL.2"})"));
    auto r = this->row(row);
    EXPECT_EQ(r.payload, QStringLiteral(R"({"orderCode":"BL.2"})"));
    EXPECT_EQ(r.attempts, 3);
    EXPECT_EQ(r.lastError, OrderAdoption::kDuplicateCodeRegenerated);
    EXPECT_EQ(r.syncStatus, SyncStatus::kPending);
    EXPECT_EQ(r.nextAttemptAt, clock.addSeconds(30));
    // A document that was queued but not stored is not created in orders by the reassignment.
    EXPECT_FALSE(storedOrder(QStringLiteral("U")).has_value());

    const SaleDocument d = queuedDocument(QStringLiteral("D"), QStringLiteral("BL.1"));
    const QString before = store(d);
    const auto queued = enqueue(SyncType::kInvoice, d);
    adoption->reassignSyncCode(queued, QStringLiteral("BL.9"), QStringLiteral("{}"));
    const auto stored = storedOrder(QStringLiteral("D"));
    EXPECT_EQ(stored->orderCode, QStringLiteral("BL.9"));
    // The queue row was given "{}", yet the stored payload keeps its other keys: it is patched by
    // itself and not copied from the queue. The order_code column and the key inside the payload
    // change together.
    EXPECT_EQ(stored->payload, withKey(before, "orderCode", Json("BL.9")));
}

TEST_F(Adoption, ReassignIdMovesTheDocumentAndTheCancellationsOfAnOrder) {
    const SaleDocument order = queuedDocument(QStringLiteral("OLD"), QStringLiteral("DH.1"));
    const QString before = store(order);
    const auto orderRow = enqueue(SyncType::kOrder, order);
    // Only unsent cancellations move: one was sent before the last was queued.
    const auto sentCancel = enqueue(SyncType::kOrderCancel, order);
    queue->markSynced(sentCancel);
    const auto cancel = enqueue(SyncType::kOrderCancel, order);
    // A failed cancellation still counts as unsent. It has to follow the order to the new id and
    // keep its failed status.
    shape(cancel, SyncStatus::kFailed, 5);

    adoption->reassignSyncEntityId(orderRow, QStringLiteral("NEW"), QStringLiteral(R"({"orderId":"NEW"})"));
    EXPECT_FALSE(storedOrder(QStringLiteral("OLD")).has_value());
    ASSERT_TRUE(storedOrder(QStringLiteral("NEW")).has_value());
    EXPECT_EQ(storedOrder(QStringLiteral("NEW"))->payload, withKey(before, "orderId", Json("NEW")));
    // The order's row goes from 0 attempts to 1. It takes the payload it was given, whereas the
    // cancellation's own payload is patched at "orderId", as checked below.
    const auto moved = row(orderRow);
    EXPECT_EQ(moved.entityId, QStringLiteral("NEW"));
    EXPECT_EQ(moved.attempts, 1);
    EXPECT_EQ(moved.lastError, OrderAdoption::kDuplicateIdRegenerated);
    EXPECT_EQ(row(cancel).entityId, QStringLiteral("NEW"));
    EXPECT_EQ(json::parse(row(cancel).payload)->at("orderId"), Json("NEW"));
    EXPECT_EQ(row(cancel).syncStatus, SyncStatus::kFailed);
    // The row already sent keeps the id under which it went out.
    EXPECT_EQ(row(sentCancel).entityId, QStringLiteral("OLD"));
}

TEST_F(Adoption, ReassignIdOfAnInvoiceLeavesOrderCancellationsAlone) {
    const SaleDocument invoice = queuedDocument(QStringLiteral("OLD"), QStringLiteral("BL.1"));
    const auto invoiceRow = enqueue(SyncType::kInvoice, invoice);
    // Same entity id as the invoice and still unsent, so only the type of the reassigned row
    // decides that this cancellation stays at "OLD".
    const auto cancel = enqueue(SyncType::kOrderCancel, invoice);
    adoption->reassignSyncEntityId(invoiceRow, QStringLiteral("NEW"), QStringLiteral("{}"));
    EXPECT_EQ(row(invoiceRow).entityId, QStringLiteral("NEW"));
    EXPECT_EQ(row(cancel).entityId, QStringLiteral("OLD"));
}

TEST_F(Adoption, ReassignmentsRollBackAsAWhole) {
    const SaleDocument order = queuedDocument(QStringLiteral("OLD"), QStringLiteral("DH.1"));
    const QString before = store(order);
    const auto orderRow = enqueue(SyncType::kOrder, order);
    const auto cancel = enqueue(SyncType::kOrderCancel, order);
    // An array has no "orderId" to set, so moving this cancellation throws. Whatever the call had
    // written by then, in the queue or in orders, has to be undone, which the checks below read
    // back.
    database->rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = '[]' WHERE id = ?"), {cancel},
                        {QStringLiteral("sync_queue")});
    EXPECT_THROW(adoption->reassignSyncEntityId(orderRow, QStringLiteral("NEW"), QStringLiteral("{}")),
                 PayloadNotObject);
    EXPECT_EQ(storedOrder(QStringLiteral("OLD"))->payload, before);
    EXPECT_FALSE(storedOrder(QStringLiteral("NEW")).has_value());
    EXPECT_EQ(row(orderRow).entityId, QStringLiteral("OLD"));
    EXPECT_EQ(row(orderRow).attempts, 0);

    // A new id that another stored document already has fails the same way.
    store(queuedDocument(QStringLiteral("TAKEN"), QStringLiteral("DH.2")));
    // The payload is an object again, so that this time the taken id alone can cause the failure.
    database->rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = '{}' WHERE id = ?"), {cancel},
                        {QStringLiteral("sync_queue")});
    // The test asks only for some exception here, as it leaves the type raised for the id clash
    // open.
    EXPECT_THROW(adoption->reassignSyncEntityId(orderRow, QStringLiteral("TAKEN"), QStringLiteral("{}")),
                 std::exception);
    EXPECT_EQ(row(orderRow).entityId, QStringLiteral("OLD"));
    EXPECT_EQ(row(cancel).entityId, QStringLiteral("OLD"));

    // A stored payload that is not an object rolls a code reassignment back too.
    database->rawUpdate(QStringLiteral("UPDATE orders SET payload = 'null' WHERE order_id = 'OLD'"), {},
                        {QStringLiteral("orders")});
    // "null" parses as JSON but is no object, so it is refused like the array above. The attempt
    // count still at 0 shows that the change to the queue row was undone along with the stored
    // one.
    EXPECT_THROW(adoption->reassignSyncCode(orderRow, QStringLiteral("DH.3"), QStringLiteral("{}")), PayloadNotObject);
    EXPECT_EQ(row(orderRow).attempts, 0);
    EXPECT_EQ(storedOrder(QStringLiteral("OLD"))->orderCode, QStringLiteral("DH.1"));
}

TEST_F(Adoption, AttachRemoteToPendingRows) {
    SaleDocument order = queuedDocument(QStringLiteral("O"), QStringLiteral("DH.1"));
    const auto fresh = enqueue(SyncType::kOrder, order);
    SaleDocument other = queuedDocument(QStringLiteral("O2"), QStringLiteral("DH.2"));
    // This order already has a remote id, so attaching "R2" to its queued order leaves that
    // payload unchanged to the letter. Its cancellation is treated differently and does take the
    // new id.
    other.remoteId = QStringLiteral("R-old");
    const auto known = enqueue(SyncType::kOrder, other);
    const auto cancel = enqueue(SyncType::kOrderCancel, other);

    adoption->attachRemoteToPendingOrders(QStringLiteral("O"), QStringLiteral("R1"), QStringLiteral("DH.S1"));
    adoption->attachRemoteToPendingOrders(QStringLiteral("O2"), QStringLiteral("R2"), QStringLiteral("DH.S2"));
    adoption->attachRemoteToPendingCancels(QStringLiteral("O2"), QStringLiteral("R2"), std::nullopt);
    const Json a = *json::parse(row(fresh).payload);
    EXPECT_EQ(a.at("remoteId"), Json("R1"));
    EXPECT_EQ(a.at("orderCode"), Json("DH.S1"));
    EXPECT_EQ(row(known).payload, OrderJsonDto::encodeToString(other));
    const Json c = *json::parse(row(cancel).payload);
    EXPECT_EQ(c.at("remoteId"), Json("R2"));
    EXPECT_EQ(c.at("orderCode"), Json("DH.2"));  // no server code: kept
    // A cancellation takes each remote id it is given, replacing an earlier one: "R-old" became
    // "R2" above and becomes "R3" here. An empty server code does not get in the way.
    adoption->attachRemoteToPendingCancels(QStringLiteral("O2"), QStringLiteral("R3"), QString());
    EXPECT_EQ(json::parse(row(cancel).payload)->at("remoteId"), Json("R3"));
}

TEST_F(Adoption, AttachOrderRemoteResultStoresThePushedRemoteIdAndTheServerCode) {
    const QString before = store(queuedDocument(QStringLiteral("O"), QStringLiteral("DH.1")));
    SaleDocument pushed = queuedDocument(QStringLiteral("O"), QStringLiteral("DH.1"));
    pushed.remoteId = QStringLiteral("R9");
    // The pushed payload serves as the source of the remote id and nothing else. This name differs
    // from the stored one, so copying the payload over would fail the next comparison.
    pushed.customerName = QStringLiteral("not stored");
    adoption->attachOrderRemoteResult(QStringLiteral("O"), std::nullopt, OrderJsonDto::encodeToString(pushed));
    EXPECT_EQ(storedOrder(QStringLiteral("O"))->payload, withKey(before, "remoteId", Json("R9")));
    EXPECT_EQ(storedOrder(QStringLiteral("O"))->orderCode, QStringLiteral("DH.1"));

    // The remote id is taken from the payload as it is. "{}" has none, so the stored "R9" turns
    // into null; a caller that wants to keep the id has to pass a payload that carries it.
    adoption->attachOrderRemoteResult(QStringLiteral("O"), QStringLiteral("DH.S"), QStringLiteral("{}"));
    const auto stored = storedOrder(QStringLiteral("O"));
    EXPECT_EQ(stored->orderCode, QStringLiteral("DH.S"));
    const Json payload = *json::parse(stored->payload);
    EXPECT_TRUE(payload.at("remoteId").is_null());
    EXPECT_EQ(payload.at("orderCode"), Json("DH.S"));
    // An order that is not stored is passed over without an exception.
    EXPECT_NO_THROW(
        adoption->attachOrderRemoteResult(QStringLiteral("missing"), QStringLiteral("X"), QStringLiteral("{}")));
}

TEST_F(Adoption, SourceOrderCodeIsRewrittenInUnsentInvoicesWithTheSameLetterCase) {
    // Makes an invoice with a code of its own, such as "BL.A", whose refTransactionCode names the
    // order it came from.
    auto invoice = [&](const QString& id, const QString& ref) {
        SaleDocument d = queuedDocument(id, QStringLiteral("BL.") + id);
        d.refTransactionCode = ref;
        return d;
    };
    const SaleDocument match = invoice(QStringLiteral("A"), QStringLiteral("DH.1"));
    // Only this invoice is stored as well as queued; it shows that the rewriting reaches the
    // orders table too.
    const QString storedBefore = store(match);
    const auto pending = enqueue(SyncType::kInvoice, match);
    const auto failed = enqueue(SyncType::kInvoice, invoice(QStringLiteral("B"), QStringLiteral("DH.1")));
    shape(failed, SyncStatus::kFailed, 5);
    const auto sent = enqueue(SyncType::kInvoice, invoice(QStringLiteral("C"), QStringLiteral("DH.1")));
    queue->markSynced(sent);
    // "dh.1" would be hit by a comparison that ignores letter case, and "DHx1" by one that reads
    // the dot as any character. Both have to stay as they are.
    const auto lower = enqueue(SyncType::kInvoice, invoice(QStringLiteral("D"), QStringLiteral("dh.1")));
    const auto wildcard = enqueue(SyncType::kInvoice, invoice(QStringLiteral("E"), QStringLiteral("DHx1")));
    // Carries the same source code but is queued as an order, so the rewriting has to pass it by.
    const auto order = enqueue(SyncType::kOrder, invoice(QStringLiteral("F"), QStringLiteral("DH.1")));

    adoption->rewriteSourceOrderCode(QStringLiteral("DH.1"), QStringLiteral("DH.S"));
    auto ref = [&](std::int64_t id) { return json::parse(row(id).payload)->at("refTransactionCode"); };
    EXPECT_EQ(ref(pending), Json("DH.S"));
    EXPECT_EQ(ref(failed), Json("DH.S"));
    EXPECT_EQ(ref(sent), Json("DH.1"));
    EXPECT_EQ(ref(lower), Json("dh.1"));
    EXPECT_EQ(ref(wildcard), Json("DHx1"));
    EXPECT_EQ(ref(order), Json("DH.1"));
    EXPECT_EQ(storedOrder(QStringLiteral("A"))->payload, withKey(storedBefore, "refTransactionCode", Json("DH.S")));
    // "_" in a code is no wildcard.
    adoption->rewriteSourceOrderCode(QStringLiteral("DH_S"), QStringLiteral("DH.T"));
    // The row holds "DH.S" by now, which SQL's LIKE would match with "DH_S". It did not turn into
    // "DH.T", so the code is compared as plain text.
    EXPECT_EQ(ref(pending), Json("DH.S"));
}

TEST_F(Adoption, LookupsOfStoredDocuments) {
    store(queuedDocument(QStringLiteral("O"), QStringLiteral("dh.7")));
    SaleDocument invoice = queuedDocument(QStringLiteral("I"), QStringLiteral("BL.7"));
    invoice.dispStatus = QStringLiteral("2");
    invoice.remoteId = QStringLiteral("R");
    store(invoice);
    // The kind is read from the code, and "dh.7" counts as an order in spite of its small letters.
    // A document that is not stored gives no answer, which is not the same as false.
    EXPECT_EQ(adoption->storedIsOrder(QStringLiteral("O")), true);
    EXPECT_EQ(adoption->storedIsOrder(QStringLiteral("I")), false);
    EXPECT_EQ(adoption->storedIsOrder(QStringLiteral("none")), std::nullopt);
    EXPECT_EQ(adoption->storedDispStatus(QStringLiteral("I")), QStringLiteral("2"));
    EXPECT_EQ(adoption->storedDispStatus(QStringLiteral("none")), std::nullopt);

    // The document named in the second argument is left out of the search, so one that keeps its
    // own code does not clash with itself. Unlike the order prefix, the code is compared with its
    // letter case: "bl.7" is free.
    EXPECT_FALSE(adoption->isDocCodeTaken(QStringLiteral("BL.7"), QStringLiteral("I")));
    EXPECT_TRUE(adoption->isDocCodeTaken(QStringLiteral("BL.7"), QStringLiteral("other")));
    EXPECT_FALSE(adoption->isDocCodeTaken(QStringLiteral("bl.7"), QStringLiteral("other")));

    const auto known = adoption->knownRemote(QStringLiteral("I"), false);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->remoteId, QStringLiteral("R"));
    EXPECT_EQ(known->code, QStringLiteral("BL.7"));
    // The flag says whether an order or an invoice is sought. "I" is an invoice with a remote id,
    // so asking for it as an order finds nothing.
    EXPECT_FALSE(adoption->knownRemote(QStringLiteral("I"), true));
    EXPECT_FALSE(adoption->knownRemote(QStringLiteral("O"), true));  // no remote id
    EXPECT_FALSE(adoption->knownRemote(QStringLiteral("none"), false));

    EXPECT_TRUE(OrderAdoption::isOrderCode(QStringLiteral("dH.1")));
    // The text is not trimmed, so a leading space hides the prefix.
    EXPECT_FALSE(OrderAdoption::isOrderCode(QStringLiteral(" DH.1")));
    EXPECT_FALSE(OrderAdoption::isOrderCode(std::nullopt));
}

TEST_F(Adoption, PayloadFieldGivesOnlyNonEmptyText) {
    LogCapture log;
    EXPECT_EQ(OrderAdoption::payloadField(QStringLiteral(R"({"customerId":"C1"})"), "customerId"),
              QStringLiteral("C1"));
    // A single space is text too: only the empty string counts as no value.
    EXPECT_EQ(OrderAdoption::payloadField(QStringLiteral(R"({"customerId":" "})"), "customerId"), QStringLiteral(" "));
    EXPECT_FALSE(OrderAdoption::payloadField(QStringLiteral(R"({"customerId":12})"), "customerId"));
    EXPECT_FALSE(OrderAdoption::payloadField(QStringLiteral(R"({"customerId":""})"), "customerId"));
    EXPECT_FALSE(OrderAdoption::payloadField(QStringLiteral(R"({"customerId":null})"), "customerId"));
    EXPECT_FALSE(OrderAdoption::payloadField(QStringLiteral(R"({})"), "customerId"));
    // A missing key, a null, an empty text and a number are ordinary cases and are not logged. The
    // two payloads below, one unparsable and one no object, log a line each, which makes 2.
    EXPECT_EQ(log.count(QStringLiteral("queue payload field unreadable")), 0);
    EXPECT_FALSE(OrderAdoption::payloadField(QStringLiteral("not json"), "customerId"));
    EXPECT_FALSE(OrderAdoption::payloadField(QStringLiteral("[1]"), "customerId"));
    EXPECT_EQ(log.count(QStringLiteral("queue payload field unreadable")), 2);
}

}  // namespace
