/*
 * Serves the upload of locally changed customers from the database. dirtyCustomers hands out the
 * waiting ones; the outcome of an attempt is recorded through markCustomerSynced or
 * markCustomerSyncError, whose counter decides whether the customer is offered again, and
 * resetCustomerSyncErrors gives those that ran out another chance. reassignCustomerId is the
 * separate path for a customer whose id changes: it moves the customer, the stored orders and the
 * unsent queue entries in one transaction, so a failure undoes all of it.
 */
#include "data/local/customer_upload_store.h"

#include "data/local/pos_database.h"
#include "data/local/queue_payload.h"
#include "data/local/upload_holds.h"
#include "domain/ids.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk::db {

std::vector<Customer> CustomerUploadStore::dirtyCustomers(const std::optional<QStringList>& ids, std::int64_t limit) {
    const auto& customers = _database.customers();
    // A customer held for a server left behind waits until it is set again.
    SqlExpr where = customers.column(u"is_dirty").equals(true) &&
                    customers.column(u"sync_error_count").lessThan(kMaxSyncErrors) &&
                    SqlExpr(upload_holds::kCustomerFree, {});
    if (ids) {
        std::vector<FieldValue> values(ids->begin(), ids->end());
        where = where && customers.column(u"customer_id").isIn(values);
    }
    // The row id orders by insertion: an update in place keeps it.
    const OrderTerm newestFirst{quoteIdentifier(customers.sqlName()) + QStringLiteral(".\"rowid\""), true};
    return _database.select<Customer>(customers, {.where = where, .orderBy = {newestFirst}, .limit = limit});
}

// Counts held customers too, so the number can exceed what dirtyCustomers returns.
std::int64_t CustomerUploadStore::countDirtyCustomers(bool errorOnly) {
    QString sql = QStringLiteral("SELECT count(*) AS \"n\" FROM \"customers\" WHERE \"is_dirty\" = 1");
    // The complement of the limit in dirtyCustomers: these are the customers it no longer offers.
    if (errorOnly) sql += QStringLiteral(" AND \"sync_error_count\" >= ?");
    const auto rows =
        _database.rawSelect(sql, errorOnly ? std::vector<SqlValue>{kMaxSyncErrors} : std::vector<SqlValue>{});
    return rows.empty() ? 0 : rows.front().integer(u"n").value_or(0);
}

// Puts customers that reached the limit back within reach of dirtyCustomers. Those already at zero
// are not matched, so the result counts real resets.
std::int64_t CustomerUploadStore::resetCustomerSyncErrors() {
    const auto& customers = _database.customers();
    return _database.update(customers,
                            customers.column(u"is_dirty").equals(true) &&
                                customers.column(u"sync_error_count").greaterThan(std::int64_t(0)),
                            CustomersCompanion{.syncErrorCount = std::int64_t(0)});
}

// Clears the counter with the flag, so that the next local change starts with its full number of
// attempts.
std::int64_t CustomerUploadStore::markCustomerSynced(const QString& customerId) {
    const auto& customers = _database.customers();
    return _database.update(customers, customers.column(u"customer_id").equals(customerId),
                            CustomersCompanion{.isDirty = false, .syncErrorCount = std::int64_t(0)});
}

// Adds in SQL rather than reading first, so no count is lost between a read and a write. The
// customer stays dirty and can be offered again until the counter reaches kMaxSyncErrors.
std::int64_t CustomerUploadStore::markCustomerSyncError(const QString& customerId) {
    return _database.rawUpdate(
        QStringLiteral("UPDATE customers SET sync_error_count = sync_error_count + 1 WHERE customer_id = ?"),
        {customerId}, {_database.customers().sqlName()});
}

namespace {

/// The payload as a JSON object, or nullopt with the reason.
std::optional<Json> payloadObject(const QString& payload, QString& reason) {
    std::optional<Json> object = json::parse(payload);
    if (!object) {
        reason = QStringLiteral("payload is not JSON");
        return std::nullopt;
    }
    // Arrays, numbers and strings are valid JSON too, but have no customerId to look up.
    if (!object->is_object()) {
        reason = QStringLiteral("payload is not a JSON object but ") + QString::fromUtf8(object->type_name());
        return std::nullopt;
    }
    return object;
}

/// Whether the document's top-level "customerId" names `customerId`.
bool namesCustomer(const Json& document, const QString& customerId) {
    // A missing or null customerId names nobody. asId turns the value into id text before the
    // comparison.
    const auto it = document.find("customerId");
    return it != document.end() && !it->is_null() && asId(*it) == customerId;
}

}  // namespace

void CustomerUploadStore::reassignCustomerId(const QString& oldId, const QString& newId) {
    _database.transaction([&] {
        const auto& customers = _database.customers();
        const std::int64_t moved = _database.update(customers, customers.column(u"customer_id").equals(oldId),
                                                    CustomersCompanion{.customerId = newId});
        // No customer had the old id, so orders and queue are left alone.
        if (moved == 0) return;

        // Stored documents: the column, and the payload's customer when it
        // names the old id. An unreadable payload stops everything.
        const auto orders = _database.rawSelect(
            QStringLiteral("SELECT \"order_id\", \"payload\" FROM \"orders\" WHERE \"customer_id\" = ?"), {oldId});
        for (const ResultRow& order : orders) {
            const QString orderId = order.text(u"order_id").value_or(QString());
            QString reason;
            std::optional<Json> document = payloadObject(order.text(u"payload").value_or(QString()), reason);
            if (!document) {
                // Throwing here undoes the customer update and the orders already rewritten, as
                // they share the transaction.
                throw CustomerIdRewriteError("stored order " + orderId.toStdString() + ": " + reason.toStdString());
            }
            // An order whose payload names another customer keeps that name in the payload; its
            // column still moves below.
            if (namesCustomer(*document, oldId)) (*document)["customerId"] = json::fromQString(newId);
            _database.rawUpdate(QStringLiteral("UPDATE \"orders\" SET \"customer_id\" = ?, \"payload\" = ? "
                                               "WHERE \"order_id\" = ?"),
                                {newId, QueuePayload::encode(*document), orderId}, {_database.orders().sqlName()});
        }

        // Unsent queued documents that mention the old id somewhere (as the
        // JSON text holds it); only those whose customer it is are rewritten.
        // The id is bound and its LIKE wildcards escaped.
        const QString quoted = json::dumpString(json::fromQString(oldId));
        // Strips the quotes but keeps the JSON escapes, to match the text as stored: tmp_1 is
        // dumped as "tmp_1", cut back to tmp_1 and searched as %tmp\_1%, where the escaped
        // underscore matches only itself.
        const QString inJson = quoted.mid(1, quoted.size() - 2);
        const auto queued = _database.rawSelect(
            QStringLiteral("SELECT \"id\", \"payload\" FROM \"sync_queue\" "
                           "WHERE \"sync_status\" IN ('PENDING', 'FAILED') AND \"payload\" LIKE ? ESCAPE '\\' "
                           "ORDER BY \"id\""),
            {u'%' + escapeLike(inJson) + u'%'});
        for (const ResultRow& row : queued) {
            QString reason;
            std::optional<Json> document = payloadObject(row.text(u"payload").value_or(QString()), reason);
            if (!document) {
                log::warn(QStringLiteral("db"), QStringLiteral("queue payload unreadable (customer id rewrite)"),
                          QStringLiteral("queue row %1: %2").arg(row.integer(u"id").value_or(0)).arg(reason));
                // Unlike a stored order, an unreadable queue entry does not stop the change; it
                // stays as it is.
                continue;
            }
            // LIKE only narrows the search: tmp_1 is also found inside tmp_12 or in a note.
            if (!namesCustomer(*document, oldId)) continue;
            (*document)["customerId"] = json::fromQString(newId);
            _database.rawUpdate(QStringLiteral("UPDATE \"sync_queue\" SET \"payload\" = ? WHERE \"id\" = ?"),
                                {QueuePayload::encode(*document), row.integer(u"id").value_or(0)},
                                {_database.syncQueue().sqlName()});
        }
    });
}

}  // namespace vyk::db
