/*
 * Brings locally stored documents and their queued uploads in line with the ids and codes agreed
 * with the server. A document's data sits both in the orders table and in sync_queue payloads, and
 * its id and code are repeated in columns, so a change has to reach each copy that holds the
 * value. patchOrderPayload is the shared step for the orders side: it edits the stored JSON and
 * returns the text, and the calling method writes it along with the matching columns. The two
 * reassign methods open their own transaction; the others do not, so a caller that needs their
 * updates to succeed or fail together has to provide one.
 */
#include "data/local/order_adoption.h"

#include "data/local/queue_payload.h"
#include "data/local/sql_database.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {

using db::SqlValue;

// Passed with the raw updates to name the table each one changes.
const QString kOrdersTable = QStringLiteral("orders");
const QString kQueueTable = QStringLiteral("sync_queue");

bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

}  // namespace

// The two markers go into last_error of a queue row whose status is left alone: they record that
// the row was given a new id or code, not that its upload is over.
const QString OrderAdoption::kDuplicateIdRegenerated = QStringLiteral("pos_error_duplicate_id_regenerated");
const QString OrderAdoption::kDuplicateCodeRegenerated = QStringLiteral("pos_error_duplicate_code_regenerated");

OrderAdoption::OrderAdoption(db::SqlDatabase& database) : _db(database) {}

bool OrderAdoption::isOrderCode(const std::optional<QString>& code) {
    // Case is ignored, so "dh01" and "DH01" are both order codes. A missing code counts as not an
    // order.
    return code.value_or(QString()).toUpper().startsWith(QLatin1String("DH"));
}

std::optional<QString> OrderAdoption::payloadField(const QString& payload, const char* key) {
    const std::optional<Json> value = json::parse(payload);
    if (!value || !value->is_object()) {
        log::warn(QStringLiteral("db"), QStringLiteral("queue payload field unreadable"),
                  value ? QStringLiteral("payload is not a JSON object") : QStringLiteral("payload is not JSON"));
        return std::nullopt;
    }
    const Json& field = json::member(*value, key);
    // A field that is missing, empty or not a string is treated as absent without a warning, so
    // the number 12 also gives nullopt. Only an unreadable payload is logged.
    if (!field.is_string() || field.get_ref<const std::string&>().empty()) return std::nullopt;
    return QString::fromStdString(field.get_ref<const std::string&>());
}

std::optional<KnownRemote> OrderAdoption::knownRemote(const QString& documentId, bool wantOrder) {
    const auto rows =
        _db.rawSelect(QStringLiteral("SELECT order_code, payload FROM orders WHERE order_id = ?"), {documentId});
    if (rows.empty()) return std::nullopt;
    const std::optional<QString> code = rows.front().text(u"order_code");
    // The orders table holds more than one kind of document, told apart by the code alone. With
    // `wantOrder` true, a row with code "AB01" is reported as unknown even if it holds a remote
    // id.
    if (isOrderCode(code) != wantOrder) return std::nullopt;
    const std::optional<Json> payload = json::parse(rows.front().text(u"payload").value_or(QString()));
    if (!payload || !payload->is_object()) {
        // An unreadable stored copy tells nothing about a twin on the server.
        log::warn(QStringLiteral("db"), QStringLiteral("order payload unreadable"),
                  QStringLiteral("stored payload of %1 is not a JSON object").arg(documentId));
        return std::nullopt;
    }
    const Json& remote = json::member(*payload, "remoteId");
    if (!remote.is_string() || remote.get_ref<const std::string&>().empty()) return std::nullopt;
    // The code can still be nullopt here, since a row without one passes when `wantOrder` is
    // false.
    return KnownRemote{.code = code, .remoteId = QString::fromStdString(remote.get_ref<const std::string&>())};
}

std::optional<bool> OrderAdoption::storedIsOrder(const QString& documentId) {
    const auto rows = _db.rawSelect(QStringLiteral("SELECT order_code FROM orders WHERE order_id = ?"), {documentId});
    if (rows.empty()) return std::nullopt;
    // A stored document without a code gives false, whereas nullopt means that no such document is
    // stored.
    return isOrderCode(rows.front().text(u"order_code"));
}

std::optional<QString> OrderAdoption::storedDispStatus(const QString& documentId) {
    const auto rows = _db.rawSelect(QStringLiteral("SELECT disp_status FROM orders WHERE order_id = ?"), {documentId});
    if (rows.empty()) return std::nullopt;
    // Here nullopt has two meanings: no such document, or a document whose status column is null.
    return rows.front().text(u"disp_status");
}

bool OrderAdoption::isDocCodeTaken(const QString& code, const QString& ignoreDocumentId) {
    // Leaving out the document's own row lets it keep its present code without that code counting
    // as taken.
    return !_db.rawSelect(QStringLiteral("SELECT 1 FROM orders WHERE order_code = ? AND order_id <> ? LIMIT 1"),
                          {code, ignoreDocumentId})
                .empty();
}

// Returns the new text instead of writing it, because callers store it together with different
// columns in a single UPDATE. With no stored row, `change` is not called and the result is
// nullopt. Exceptions from decoding or from `change` pass to the caller.
std::optional<QString> OrderAdoption::patchOrderPayload(const QString& documentId,
                                                        const std::function<void(Json&)>& change,
                                                        const QString* likelyText, Json* likelyParse) {
    const auto rows = _db.rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = ?"), {documentId});
    if (rows.empty()) return std::nullopt;
    const QString stored = rows.front().text(u"payload").value_or(QString());
    // The same text decodes to the same object: the caller's parse saves a second decode.
    const bool known = likelyText && likelyParse && likelyParse->is_object() && stored == *likelyText;
    // On a match the caller's object is moved from and must not be used again; otherwise it is
    // left untouched. That `likelyParse` really is the parse of `likelyText` is the caller's duty
    // and is not checked.
    Json payload = known ? std::move(*likelyParse) : QueuePayload::decodeObject(stored);
    change(payload);
    return QueuePayload::encode(payload);
}

// Invoices name their source order by its code, so when that code changes, the unsent queue rows
// and the stored copies of those invoices must follow. Otherwise they would refer to a code the
// order no longer has.
void OrderAdoption::rewriteSourceOrderCode(const QString& oldCode, const QString& newCode) {
    // The LIKE only narrows the rows to decode; the exact test follows.
    const auto rows =
        _db.rawSelect(QStringLiteral("SELECT id, entity_id, payload FROM sync_queue WHERE sync_type = 'Invoice' "
                                     "AND sync_status IN ('PENDING', 'FAILED') AND payload LIKE ? ESCAPE '\\'"),
                      {QueuePayload::likeKeyText("refTransactionCode", oldCode)});
    const std::string oldText = oldCode.toStdString();
    for (const db::ResultRow& row : rows) {
        Json payload = QueuePayload::decodeObject(row.text(u"payload").value_or(QString()));
        const Json& ref = json::member(payload, "refTransactionCode");
        // LIKE in SQLite ignores the case of ASCII letters, so a search for "DH01" can also fetch
        // "dh01". This exact comparison keeps such rows unchanged.
        if (!ref.is_string() || ref.get_ref<const std::string&>() != oldText) continue;
        payload["refTransactionCode"] = json::fromQString(newCode);
        _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = ? WHERE id = ?"),
                      {QueuePayload::encode(payload), *row.integer(u"id")}, {kQueueTable});
        const QString entityId = row.text(u"entity_id").value_or(QString());
        // The stored copy is tested on its own because it may name a different source than the
        // queued payload. In that case its reference stays as it is and the document is written
        // back with the same content.
        const auto stored = patchOrderPayload(entityId, [&](Json& document) {
            const Json& storedRef = json::member(document, "refTransactionCode");
            if (storedRef.is_string() && storedRef.get_ref<const std::string&>() == oldText)
                document["refTransactionCode"] = json::fromQString(newCode);
        });
        if (stored)
            _db.rawUpdate(QStringLiteral("UPDATE orders SET payload = ? WHERE order_id = ?"), {*stored, entityId},
                          {kOrdersTable});
    }
}

void OrderAdoption::attachRemoteToPending(const QString& syncType, const QString& documentId, const QString& remoteId,
                                          const std::optional<QString>& serverCode, bool keepExistingRemote) {
    // Rows outside these two states, such as accepted ones, keep the payload they were sent with.
    const auto rows = _db.rawSelect(QStringLiteral("SELECT id, payload FROM sync_queue WHERE sync_type = ? "
                                                   "AND entity_id = ? AND sync_status IN ('PENDING', 'FAILED')"),
                                    {syncType, documentId});
    for (const db::ResultRow& row : rows) {
        Json payload = QueuePayload::decodeObject(row.text(u"payload").value_or(QString()));
        // A row that already has a remote id is skipped entirely, so it does not get the server
        // code either. With "R1" in the payload and "R2" passed in, the row keeps "R1"; without
        // the flag it would become "R2".
        if (keepExistingRemote) {
            const Json& existing = json::member(payload, "remoteId");
            if (existing.is_string() && !existing.get_ref<const std::string&>().empty()) continue;
        }
        payload["remoteId"] = json::fromQString(remoteId);
        if (hasText(serverCode)) payload["orderCode"] = json::fromQString(*serverCode);
        _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = ? WHERE id = ?"),
                      {QueuePayload::encode(payload), *row.integer(u"id")}, {kQueueTable});
    }
}

void OrderAdoption::attachRemoteToPendingCancels(const QString& documentId, const QString& remoteId,
                                                 const std::optional<QString>& serverCode) {
    // The false lets a waiting cancel take the new remote id even when its payload already names
    // another.
    attachRemoteToPending(QStringLiteral("OrderCancel"), documentId, remoteId, serverCode, false);
}

void OrderAdoption::attachRemoteToPendingOrders(const QString& documentId, const QString& remoteId,
                                                const std::optional<QString>& serverCode) {
    // The true protects a waiting order upload that already carries a remote id from being pointed
    // at a different server document.
    attachRemoteToPending(QStringLiteral("Order"), documentId, remoteId, serverCode, true);
}

void OrderAdoption::attachOrderRemoteResult(const QString& documentId, const std::optional<QString>& serverCode,
                                            const QString& pushedPayload) {
    // The remote id comes from the payload that was pushed, not from the stored document, which is
    // read separately and may differ by now.
    const Json pushed = QueuePayload::decodeObject(pushedPayload);
    attachRemoteResult(documentId, serverCode, json::member(pushed, "remoteId"));
}

void OrderAdoption::attachRemoteResult(const QString& documentId, const std::optional<QString>& serverCode,
                                       const Json& remote) {
    // A null Json is not an object, so these last two arguments switch off the reuse of a ready
    // parse and the stored text is decoded.
    attachRemoteResult(documentId, serverCode, remote, QString(), Json());
}

void OrderAdoption::attachRemoteResult(const QString& documentId, const std::optional<QString>& serverCode,
                                       const Json& remote, const QString& likelyText, Json&& likelyParse) {
    const auto stored = patchOrderPayload(
        documentId,
        [&](Json& document) {
            document["remoteId"] = remote;
            if (hasText(serverCode)) document["orderCode"] = json::fromQString(*serverCode);
        },
        &likelyText, &likelyParse);
    // Without a stored document there is nothing to attach to, and the call ends without an error.
    if (!stored) return;
    // The code in the JSON and the order_code column change together, since knownRemote and
    // isDocCodeTaken read the column. Without a server code both keep their old value.
    if (hasText(serverCode)) {
        _db.rawUpdate(QStringLiteral("UPDATE orders SET payload = ?, order_code = ? WHERE order_id = ?"),
                      {*stored, *serverCode, documentId}, {kOrdersTable});
    } else {
        _db.rawUpdate(QStringLiteral("UPDATE orders SET payload = ? WHERE order_id = ?"), {*stored, documentId},
                      {kOrdersTable});
    }
}

void OrderAdoption::reassignSyncEntityId(std::int64_t queueRowId, const QString& newId, const QString& newPayload) {
    // The id is spread over the orders row, the queue row and any waiting cancels. A failure
    // between the updates would otherwise leave queue rows naming a document that orders holds
    // under another id.
    _db.transaction([&] {
        const auto rows = _db.rawSelect(
            QStringLiteral("SELECT sync_type, entity_id, attempts FROM sync_queue WHERE id = ?"), {queueRowId});
        if (rows.empty()) return;
        const QString syncType = rows.front().text(u"sync_type").value_or(QString());
        const QString oldId = rows.front().text(u"entity_id").value_or(QString());
        const std::int64_t attempts = rows.front().integer(u"attempts").value_or(0);
        // The document is looked up by its old id, so this must run before the UPDATE below
        // changes order_id.
        const auto stored =
            patchOrderPayload(oldId, [&](Json& document) { document["orderId"] = json::fromQString(newId); });
        if (stored) {
            _db.rawUpdate(QStringLiteral("UPDATE orders SET order_id = ?, payload = ? WHERE order_id = ?"),
                          {newId, *stored, oldId}, {kOrdersTable});
        }
        // `newPayload` is stored as given, so it must already contain the new id. The attempt is
        // counted here, so 2 becomes 3, and sync_status is not touched.
        _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET entity_id = ?, payload = ?, attempts = ?, "
                                     "last_error = ? WHERE id = ?"),
                      {newId, newPayload, attempts + 1, kDuplicateIdRegenerated, queueRowId}, {kQueueTable});
        // This leaves only the lambda, after the updates above have been made. Cancels are looked
        // up for orders alone.
        if (syncType != QLatin1String("Order")) return;
        const auto cancels = _db.rawSelect(QStringLiteral("SELECT id, payload FROM sync_queue WHERE sync_type = "
                                                          "'OrderCancel' AND entity_id = ? "
                                                          "AND sync_status IN ('PENDING', 'FAILED')"),
                                           {oldId});
        for (const db::ResultRow& cancel : cancels) {
            Json payload = QueuePayload::decodeObject(cancel.text(u"payload").value_or(QString()));
            // A cancel is a queue row of its own that knows its order by id, both in entity_id and
            // in the payload. Both must move to the new id, or the cancel would aim at the old
            // one. Its attempts stay as they were, since it was not the row being retried.
            payload["orderId"] = json::fromQString(newId);
            _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET entity_id = ?, payload = ? WHERE id = ?"),
                          {newId, QueuePayload::encode(payload), *cancel.integer(u"id")}, {kQueueTable});
        }
    });
}

void OrderAdoption::reassignSyncCode(std::int64_t queueRowId, const QString& newCode, const QString& newPayload) {
    // Only the code changes and entity_id stays, so the document's other queue rows still find it
    // and need no update. The transaction keeps the orders row and the queue row on the same code.
    _db.transaction([&] {
        const auto rows =
            _db.rawSelect(QStringLiteral("SELECT entity_id, attempts FROM sync_queue WHERE id = ?"), {queueRowId});
        if (rows.empty()) return;
        const QString entityId = rows.front().text(u"entity_id").value_or(QString());
        const std::int64_t attempts = rows.front().integer(u"attempts").value_or(0);
        const auto stored =
            patchOrderPayload(entityId, [&](Json& document) { document["orderCode"] = json::fromQString(newCode); });
        if (stored) {
            _db.rawUpdate(QStringLiteral("UPDATE orders SET order_code = ?, payload = ? WHERE order_id = ?"),
                          {newCode, *stored, entityId}, {kOrdersTable});
        }
        // As with a new id, the caller must already have put the new code into `newPayload`; only
        // the stored document is patched here.
        _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = ?, attempts = ?, last_error = ? WHERE id = ?"),
                      {newPayload, attempts + 1, kDuplicateCodeRegenerated, queueRowId}, {kQueueTable});
    });
}

}  // namespace vyk
