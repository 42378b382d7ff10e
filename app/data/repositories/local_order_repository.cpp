/*
 * Keeps sale documents as JSON payload rows in SQLite, with some fields copied into columns for
 * filtering, and reads them back as whole documents, list summaries or bare shift figures. A save
 * merges the document with a row already stored for the same remote id, then encodes and upserts
 * it, all in one transaction. A watched list is loaded once and then patched: temporary triggers
 * log the touched ids, a commit wakes the list, and it re-reads those rows. Lists on one
 * connection share that log, so a list must register before it loads and unregister when its
 * subscription ends.
 */
#include "data/repositories/local_order_repository.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>

#include "data/local/order_adoption.h"
#include "data/local/orders_table.h"
#include "data/local/pos_database.h"
#include "data/local/queue_payload.h"
#include "data/remote/order_json_dto.h"
#include "domain/log.h"

namespace vyk {

namespace {

using db::SqlValue;


/// Columns of a summary row; the amount is read from the payload by SQLite,
/// without decoding the whole document.
const QString kSummaryColumns = QStringLiteral(
    "order_id, order_code, customer_name, upd_dttm, payload, "
    "CASE WHEN json_valid(payload) THEN json_type(payload) END AS payload_type, "
    "CASE WHEN json_valid(payload) THEN CASE WHEN json_type(payload) = 'object' "
    "THEN json_type(payload, '$.amount') END END AS amount_type, "
    "CASE WHEN json_valid(payload) THEN CASE WHEN json_type(payload) = 'object' "
    "THEN json_extract(payload, '$.amount') END END AS amount");

/// The document amount as the codec reads it: the text form of a text or
/// number parsed as a decimal, zero otherwise.
Decimal amountOf(const db::ResultRow& row) {
    // A payload that is not valid JSON gives a NULL type, which also differs from "object", so
    // broken text, arrays and bare values all end here with a warning and a zero amount.
    if (row.text(u"payload_type") != QLatin1String("object")) {
        log::warn(log::tag::db, QStringLiteral("order amount unreadable from payload"),
                  QStringLiteral("payload of %1 is not a JSON object").arg(row.text(u"order_id").value_or(QString())));
        return Decimal();
    }
    // Empty when the payload has no amount at all; no branch below matches then, and the result is
    // zero.
    const QString type = row.text(u"amount_type").value_or(QString());
    const SqlValue& value = row.value(u"amount");
    if (type == QLatin1String("integer")) {
        if (const auto* number = std::get_if<std::int64_t>(&value)) return Decimal(static_cast<long long>(*number));
        // SQLite calls a number an integer by the way it is written, yet json_extract returns a
        // double when the digits do not fit 64 bits. The variant then holds no int64, and the
        // column's text form is tried instead.
        return Decimal::tryParse(row.text(u"amount").value_or(QString())).value_or(Decimal());
    }
    if (type == QLatin1String("real")) {
        if (const auto* number = std::get_if<double>(&value)) return Decimal::fromDouble(*number).value_or(Decimal());
        return Decimal();
    }
    if (type == QLatin1String("text"))
        return Decimal::tryParse(row.text(u"amount").value_or(QString()).trimmed()).value_or(Decimal());
    // Reached by a missing amount, a JSON null, a boolean, an array or an object: zero, without a
    // warning.
    return Decimal();
}

// A row with an unreadable amount still gets its place in the list, showing zero. The payload is
// passed on undecoded. The designated initialisers must stay in the order in which OrderSummary
// declares its fields.
OrderSummary summaryOf(const db::ResultRow& row) {
    return OrderSummary{
        .orderCode = row.text(u"order_code"),
        .customerName = row.text(u"customer_name"),
        .updDttm = row.dateTime(u"upd_dttm"),
        .amount = amountOf(row),
        .payload = row.text(u"payload").value_or(QString()),
    };
}

/// The work session a stored payload names, as the session index holds it.
const QString kOrderPayloadSessionId =
    QStringLiteral("CASE WHEN json_valid(payload) THEN json_extract(payload, '$.sessionId') END");

/// The document fields the end-of-shift figures add up, read by SQLite as
/// the JSON text of each value (a decimal text in quotes, or a number).
const char* const kSessionFigureFields[] = {"amount",           "cashAmount",  "paymentByBank",
                                            "paymentByPrepaid", "paymentByPoint", "loanAmount",
                                            "productReductionAmount", "totalAmount", "preTaxAmount",
                                            "payAmount"};

/// A figure as the codec reads it: the text of a string or a number, zero
/// when absent, null or unreadable.
Decimal sessionFigureOf(const db::ResultRow& row, const QString& column) {
    QString text = row.text(column).value_or(QString()).trimmed();
    // The `->` operator leaves a JSON string in its quotes: "150000" arrives as eight characters
    // and mid(1, 6) leaves 150000. The size check stops a lone quote, which both starts and ends
    // the text, from passing as a pair.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) text = text.mid(1, text.size() - 2).trimmed();
    return Decimal::tryParse(text).value_or(Decimal());
}

/// Decodes stored payloads; one that cannot be read is left out with a
/// warning, so that one bad row never fails a whole list or a shift close.
std::vector<SaleDocument> documentsOf(const std::vector<db::ResultRow>& rows, const QString& warning) {
    // Decoding is nearly all of a read of several documents (held sales of
    // fifty lines each): the payloads are decoded side by side on the pool,
    // and kept in the order of the rows.
    constexpr std::size_t kDecodedAlongsideFrom = 4;
    // One slot per row, sized before any decoding starts: each task writes only to its own index,
    // so the pool threads need no lock and the vectors never reallocate under them.
    std::vector<std::optional<SaleDocument>> decoded(rows.size());
    std::vector<QString> failures(rows.size());
    const auto decodeAt = [&rows, &decoded, &failures](std::size_t i) {
        try {
            decoded[i] = OrderJsonDto::decode(rows[i].text(u"payload").value_or(QString()));
        } catch (const std::exception& error) {
            // Caught inside the task, so a bad payload cannot abort the parallel run. The text
            // waits in its slot and is logged later by the calling thread, in row order.
            failures[i] = QString::fromUtf8(error.what());
        }
    };
    if (rows.size() >= kDecodedAlongsideFrom) {
        // blockingMap walks a sequence, so the row numbers themselves are the sequence. It returns
        // only when every item is done, which keeps the captured references valid. Three rows take
        // the plain loop below, four go to the pool.
        std::vector<std::size_t> places(rows.size());
        std::iota(places.begin(), places.end(), std::size_t(0));
        QtConcurrent::blockingMap(places, [&decodeAt](std::size_t& i) { decodeAt(i); });
    } else {
        for (std::size_t i = 0; i < rows.size(); ++i) decodeAt(i);
    }
    std::vector<SaleDocument> documents;
    documents.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // An empty slot means decoding threw. Skipping it closes the gap, so the result can be
        // shorter than `rows` and its positions need not match them.
        if (decoded[i]) {
            documents.push_back(std::move(*decoded[i]));
        } else {
            log::warn(log::tag::db, warning,
                      rows[i].text(u"order_id").value_or(QString()) + QStringLiteral(": ") + failures[i]);
        }
    }
    return documents;
}

// ------------------------------------------------------------- orders list

/// Temporary (per connection) change log of the orders table: triggers note
/// every touched order id while at least one list is watched, so that a
/// watch re-reads only the rows a commit changed.
void ensureChangeLog(db::SqlDatabase& database) {
    // AUTOINCREMENT matters here: sequence numbers are not reused after the log is emptied.
    // Otherwise a reader standing at 40 would miss new entries that began again at 1. The update
    // trigger logs the old id, and the new one too if it changed, so that a renamed row leaves its
    // old place and appears at its new one.
    const QString statements[] = {
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS orders_change_log "
                       "(seq INTEGER PRIMARY KEY AUTOINCREMENT, order_id TEXT NOT NULL)"),
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS orders_change_readers "
                       "(reader INTEGER PRIMARY KEY AUTOINCREMENT, seq INTEGER NOT NULL)"),
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS orders_change_log_insert AFTER INSERT ON main.orders "
                       "WHEN EXISTS (SELECT 1 FROM temp.orders_change_readers) "
                       "BEGIN INSERT INTO orders_change_log (order_id) VALUES (NEW.order_id); END"),
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS orders_change_log_update AFTER UPDATE ON main.orders "
                       "WHEN EXISTS (SELECT 1 FROM temp.orders_change_readers) "
                       "BEGIN INSERT INTO orders_change_log (order_id) VALUES (OLD.order_id); "
                       "INSERT INTO orders_change_log (order_id) SELECT NEW.order_id "
                       "WHERE NEW.order_id IS NOT OLD.order_id; END"),
        QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS orders_change_log_delete AFTER DELETE ON main.orders "
                       "WHEN EXISTS (SELECT 1 FROM temp.orders_change_readers) "
                       "BEGIN INSERT INTO orders_change_log (order_id) VALUES (OLD.order_id); END"),
    };
    for (const QString& sql : statements) database.execute(sql);
}

// The summaries of one account in descending id order, kept current by replaying the shared change
// log from this list's own position. Call `start` once, then `refresh` after commits, and `stop`
// at the end; a list that never stops holds its log entries back for good.
class OrdersList {
public:
    /// More touched rows than this in one commit re-read the whole list.
    static constexpr std::size_t kReloadThreshold = 2000;

    OrdersList(db::SqlDatabase& database, QString accountId) : _db(database), _accountId(std::move(accountId)) {}

    void start() {
        ensureChangeLog(_db);
        // Registering comes before loading, because the triggers write nothing while no reader
        // exists. The position starts at the newest entry, or 0 for an empty log, since `reload`
        // already sees everything up to there.
        _db.execute(
            QStringLiteral("INSERT INTO temp.orders_change_readers (seq) "
                           "SELECT COALESCE(MAX(seq), 0) FROM temp.orders_change_log"));
        // Must directly follow the insert: another insert on this connection would replace the
        // value.
        _reader = _db.lastInsertRowid();
        _seq = *_db.rawSelect(QStringLiteral("SELECT seq FROM temp.orders_change_readers WHERE reader = ?"), {_reader})
                    .front()
                    .integer(u"seq");
        reload();
    }

    void stop() {
        // Without this row the list no longer holds entries back in `trimLog`. When it was the
        // last reader, the log is emptied and the triggers fall silent.
        _db.execute(QStringLiteral("DELETE FROM temp.orders_change_readers WHERE reader = ?"), {_reader});
        trimLog();
    }

    /// Applies the changes logged since the last call.
    void refresh() {
        const auto changes = _db.rawSelect(
            QStringLiteral("SELECT seq, order_id FROM temp.orders_change_log WHERE seq > ? ORDER BY seq"), {_seq});
        if (changes.empty()) return;
        // The rows come in ascending order, so the last one carries the highest sequence number.
        // The next call starts after exactly what was read here.
        _seq = *changes.back().integer(u"seq");
        std::vector<QString> touched;
        for (const db::ResultRow& change : changes) touched.push_back(*change.text(u"order_id"));
        // A document written several times is read once: the ids b, a, b become a, b. Only the
        // current row counts, so the order of the changes can be dropped.
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        // The limit counts distinct ids: 2000 are still refreshed one by one, 2001 lead to a full
        // reload.
        if (touched.size() > kReloadThreshold) {
            reload();
        } else {
            for (const QString& id : touched) refreshRow(id);
        }
        // The new position must be stored before trimming, because `trimLog` goes by the stored
        // positions and would otherwise keep the entries just applied.
        _db.execute(QStringLiteral("UPDATE temp.orders_change_readers SET seq = ? WHERE reader = ?"), {_seq, _reader});
        trimLog();
    }

    const std::vector<OrderSummary>& list() const { return _list; }

private:
    // Rebuilds both vectors from the table. The descending order of the query is what the binary
    // search in `refreshRow` depends on. An empty account id leaves the list empty.
    void reload() {
        _ids.clear();
        _list.clear();
        if (_accountId.isEmpty()) return;
        const auto rows = _db.rawSelect(QStringLiteral("SELECT ") + kSummaryColumns +
                                            QStringLiteral(" FROM orders WHERE account_id = ? ORDER BY order_id DESC"),
                                        {_accountId});
        _ids.reserve(rows.size());
        _list.reserve(rows.size());
        for (const db::ResultRow& row : rows) {
            _ids.push_back(row.text(u"order_id").value_or(QString()).toUtf8());
            _list.push_back(summaryOf(row));
        }
    }

    // Brings one id in line with the table: a row that is gone or belongs to another account is
    // removed, a known one is replaced, and a new one is inserted at its sorted place.
    void refreshRow(const QString& orderId) {
        // Bytes rather than QString, because QString compares UTF-16 units, and those sort
        // characters outside the basic plane differently from UTF-8. With ids c, b, a the key bb
        // finds index 1, giving c, bb, b, a.
        const QByteArray key = orderId.toUtf8();
        // Descending order of the UTF-8 bytes, as SQLite compares text.
        const auto it = std::lower_bound(_ids.begin(), _ids.end(), key, std::greater<QByteArray>());
        // Taken as a number while `it` is still valid: the same place is needed in `_list`, and
        // changing `_ids` invalidates the iterator.
        const auto index = it - _ids.begin();
        const bool present = it != _ids.end() && *it == key;
        const auto rows = _accountId.isEmpty()
                              ? std::vector<db::ResultRow>()
                              : _db.rawSelect(QStringLiteral("SELECT ") + kSummaryColumns +
                                                  QStringLiteral(" FROM orders WHERE order_id = ? AND account_id = ?"),
                                              {orderId, _accountId});
        if (rows.empty()) {
            if (present) {
                _ids.erase(it);
                _list.erase(_list.begin() + index);
            }
            return;
        }
        OrderSummary summary = summaryOf(rows.front());
        if (present) {
            _list[static_cast<std::size_t>(index)] = std::move(summary);
        } else {
            // Both vectors change at the same index. If one were missed, every later id would
            // point at a neighbour's summary.
            _ids.insert(it, key);
            _list.insert(_list.begin() + index, std::move(summary));
        }
    }

    void trimLog() {
        // Drops what every reader has already applied: with readers at 12 and 9, entries up to 9
        // go. With no readers MIN is NULL, so the fallback to MAX clears the whole log.
        _db.execute(
            QStringLiteral("DELETE FROM temp.orders_change_log WHERE seq <= "
                           "COALESCE((SELECT MIN(seq) FROM temp.orders_change_readers), "
                           "(SELECT MAX(seq) FROM temp.orders_change_log))"));
    }

    db::SqlDatabase& _db;
    QString _accountId;
    // The row of this list in orders_change_readers, set by `start`.
    std::int64_t _reader = 0;
    // The highest log entry already reflected in `_list`.
    std::int64_t _seq = 0;
    std::vector<QByteArray> _ids;  ///< UTF-8 ids, parallel to _list
    std::vector<OrderSummary> _list;
};

}  // namespace

LocalOrderRepository::LocalOrderRepository(db::PosDatabase& database, QString accountId)
    : _db(database), _accountId(std::move(accountId)) {
    ensureIndexes(_db);
}

// IF NOT EXISTS looks at the name alone, so an index changed under its old name would stay as it
// was in existing databases. SQLite uses an expression index only for a matching expression, which
// is why the session queries reuse kOrderPayloadSessionId instead of spelling it out.
void LocalOrderRepository::ensureIndexes(db::PosDatabase& database) {
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS orders_order_code ON orders (order_code)"));
    // Serves the list load: rows of one account, already in id order, can be read without a
    // separate sort.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS orders_account_id ON orders (account_id, order_id)"));
    database.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS orders_status_changed ON orders (disp_status, upd_dttm)"));
    // The documents of a work session, by the session their payload names:
    // SQLite fills it on every write, whoever writes, and builds it over the
    // stored rows the first time a file meets this code.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS orders_payload_session ON orders (account_id, ") +
                     kOrderPayloadSessionId + QStringLiteral(")"));
}

// Finds a row stored under another id for the same remote document and moves `document` onto that
// id. For example, a document with id and remoteId R7 meets a row L3 with the same code whose
// payload names R7: the document becomes L3, and a row R7, if there is one, is deleted.
void LocalOrderRepository::adoptLocalTwin(SaleDocument& document) {
    const QString remote = document.remoteId.value_or(QString()).trimmed();
    const QString code = document.code.value_or(QString()).trimmed();
    // Only a document keyed by its own remote id can have such a twin, and without a code there is
    // nothing to look it up by. Codes that OrderAdoption takes for order codes are left alone.
    if (remote.isEmpty() || remote != document.id || code.isEmpty() || OrderAdoption::isOrderCode(code)) return;
    const auto rows = _db.rawSelect(QStringLiteral("SELECT order_id, payload FROM orders "
                                                   "WHERE order_code = ? AND account_id = ? AND order_id <> ? "
                                                   // The oldest twin first, whichever index SQLite reads.
                                                   "ORDER BY rowid"),
                                    {code, document.accountId, document.id});
    for (const db::ResultRow& row : rows) {
        SaleDocument stored;
        try {
            stored = OrderJsonDto::decode(row.text(u"payload").value_or(QString()));
        } catch (const std::exception& error) {
            log::warn(log::tag::db, QStringLiteral("order payload unreadable"), QString::fromUtf8(error.what()));
            continue;
        }
        // A shared code only makes the row a candidate; the remote id inside its payload decides.
        // An unreadable candidate is skipped in the same way, and the next one is tried.
        if (stored.remoteId.value_or(QString()).trimmed() != remote) continue;
        document.id = row.text(u"order_id").value_or(QString());
        // The stored session wins when there is one, because the shift queries find documents by
        // the session named in the payload. Taking the incoming one could move the sale out of its
        // shift.
        if (!stored.sessionId.isEmpty()) document.sessionId = stored.sessionId;
        // Without this the same document would remain in two rows, one under each id.
        _db.deleteWhere(_db.orders(), _db.orders().column(u"order_id").equals(remote));
        return;
    }
}

// Changes `document` in place, so the caller ends up holding the id, session, remote id and code
// that were written.
void LocalOrderRepository::save(SaleDocument& document) {
    // The twin's removal and the upsert go together or not at all.
    _db.transaction([&] {
        adoptLocalTwin(document);
        // Fills in a remote id known to OrderAdoption, so that saving a copy without one does not
        // lose the link. Adoption above does nothing for such a document, so at most one of the
        // two steps applies.
        if (document.remoteId.value_or(QString()).isEmpty()) {
            const auto known = OrderAdoption(_db).knownRemote(document.id, OrderAdoption::isOrderCode(document.code));
            if (known) {
                document.remoteId = known->remoteId;
                if (known->code) document.code = known->code;
            }
        }
        // Encoding has to come after both steps above, otherwise the payload would disagree with
        // the columns about the id, session or code.
        db::OrdersCompanion row =
            db::OrdersCompanion::insert(document.id, document.accountId, document.accountNo, document.locationId,
                                        OrderJsonDto::encodeToString(document));
        row.orderCode = document.code;
        row.storeId = document.storeId;
        row.customerId = document.customerId;
        row.customerName = document.customerName;
        row.dispStatus = document.dispStatus;
        row.paymentStatus = document.paymentStatus;
        row.paymentType = document.paymentType;
        row.updDttm = document.updDttm;
        _db.insertOrUpdate(_db.orders(), row);
    });
}

void LocalOrderRepository::remove(const QString& documentId) {
    const QString id = documentId.trimmed();
    // A blank id deletes nothing.
    if (id.isEmpty()) return;
    _db.deleteWhere(_db.orders(), _db.orders().column(u"order_id").equals(id));
}

Observable<std::vector<OrderSummary>> LocalOrderRepository::watchOrders() {
    // The lambda captures the database pointer and a copy of the account id rather than `this`:
    // the observable may outlive the repository, but not the database.
    db::PosDatabase* database = &_db;
    const QString accountId = _accountId;
    return Observable<std::vector<OrderSummary>>([database,
                                                  accountId](Observable<std::vector<OrderSummary>>::Listener listener) {
        // Each subscription has its own list and log position. Ownership is shared between the
        // change callback and the cancel function, since both use it.
        auto list = std::make_shared<OrdersList>(*database, accountId);
        list->start();
        listener(list->list());
        // The table's commits only wake the list up; it reads what changed itself.
        bool first = true;
        auto changes =
            std::make_shared<Subscription>(database->watchQuery<bool>({QStringLiteral("orders")}, [] { return true; })
                                               .subscribe([list, listener, first](bool) mutable {
                                                   // The first callback is dropped because the full
                                                   // list was delivered just above. Nothing is lost if
                                                   // it stood for a real change: the entry stays in the
                                                   // log and the next refresh picks it up.
                                                   if (std::exchange(first, false)) return;
                                                   list->refresh();
                                                   listener(list->list());
                                               }));
        return Subscription([list, changes] {
            // Cancel first: once `stop` has removed the reader row, other lists may trim entries
            // this one has not read, so no refresh may follow.
            changes->cancel();
            list->stop();
        });
    });
}

std::vector<SaleDocument> LocalOrderRepository::pausedInvoices(const QString& accountId, const QString& locationId) {
    // A repository answers only for its own account; any other gives an empty result, not an
    // error.
    if (accountId.isEmpty() || accountId != _accountId) return {};
    const auto rows = _db.rawSelect(QStringLiteral("SELECT order_id, order_code, payload FROM orders "
                                                   "WHERE disp_status = '4' AND account_id = ? AND location_id = ? "
                                                   "ORDER BY upd_dttm DESC"),
                                    {accountId, locationId});
    std::vector<db::ResultRow> invoices;
    for (const db::ResultRow& row : rows) {
        // Checked before decoding, so that other documents cost no parsing. Case is ignored, so
        // bl12 passes, while a row without a code is left out.
        if (row.text(u"order_code").value_or(QString()).toUpper().startsWith(QLatin1String("BL")))
            invoices.push_back(row);
    }
    return documentsOf(invoices, QStringLiteral("paused invoice payload unreadable"));
}

std::vector<SaleDocument> LocalOrderRepository::waitingBookings(const QString& accountId, const QString& locationId,
                                                                const QDate& firstDay, const QDate& lastDay) {
    if (accountId.isEmpty() || accountId != _accountId) return {};
    // The range is widened by a day on each side: asking for the 10th to the 12th reads the 9th to
    // the 13th, so callers can receive bookings just outside their days. ISO dates sort as text,
    // which lets BETWEEN compare the first ten characters. Payloads that are not valid JSON pass
    // the filter on purpose, so that `documentsOf` logs them; a valid one without a check-in date
    // does not match.
    const QString from = firstDay.addDays(-1).toString(Qt::ISODate);
    const QString to = lastDay.addDays(1).toString(Qt::ISODate);
    const auto rows = _db.rawSelect(
        QStringLiteral("SELECT order_id, payload FROM orders "
                       "WHERE account_id = ? AND location_id = ? AND disp_status = '1' "
                       "AND (table_id IS NULL OR table_id = '') "
                       "AND (NOT json_valid(payload) OR "
                       "substr(json_extract(payload, '$.checkinDate'), 1, 10) BETWEEN ? AND ?)"),
        {accountId, locationId, from, to});
    return documentsOf(rows, QStringLiteral("booking payload unreadable"));
}

// `where` becomes part of the SQL text, so it must be a fixed condition written in code, with "+"
// before its columns for the reason given below. The brackets around it keep an OR inside from
// bypassing the account and session terms.
std::vector<SaleDocument> LocalOrderRepository::documentsOfSession(const QString& where, const QString& sessionId,
                                                                   const DateTime& openedAt) {
    if (sessionId.isEmpty() || _accountId.isEmpty()) return {};
    // The session's index alone: "+" keeps SQLite from the status and time
    // indexes, which match most of a busy day's rows.
    const auto rows = _db.rawSelect(QStringLiteral("SELECT order_id, payload FROM orders WHERE account_id = ? AND ") +
                                        kOrderPayloadSessionId + QStringLiteral(" = ? AND +upd_dttm >= ? AND (") +
                                        where + QStringLiteral(")"),
                                    {_accountId, sessionId, db::toEpochSeconds(openedAt)});
    return documentsOf(rows, QStringLiteral("order payload unreadable"));
}

// Reads the figures in pages keyed by rowid: begin with a key below the first row, such as 0, and
// pass `lastKey` back until `done`. Continuing from a key instead of an offset means that rows
// removed between calls do not shift the next page.
SessionFiguresPage LocalOrderRepository::sessionFiguresPage(const QString& sessionId, const DateTime& openedAt,
                                                            std::int64_t afterKey, int limit) {
    if (sessionId.isEmpty() || _accountId.isEmpty()) return {};
    // `->` keeps a number as the digits it was stored with, whereas `->>` yields the plain value.
    // Both see only valid JSON, because the session expression is NULL for anything else and such
    // a row never matches.
    QString columns = QStringLiteral("rowid AS row_key, disp_status, payload ->> '$.refTransactionCode' AS ref_code");
    for (const char* field : kSessionFigureFields) {
        // Both %1 markers take the field name, so the column is called like the JSON key. The
        // reads further down use these same names; a new figure needs an entry in the array and a
        // read there.
        columns += QStringLiteral(", payload -> '$.%1' AS %1").arg(QLatin1String(field));
    }
    // The two status conditions are those of `paidOrdersOfSession` and `depositOrdersOfSession`;
    // change them together, or the figures and the document lists will cover different sales.
    const auto rows = _db.rawSelect(
        QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM orders WHERE account_id = ? AND ") +
            kOrderPayloadSessionId +
            QStringLiteral(" = ? AND +upd_dttm >= ? AND (+disp_status = '1' OR (+disp_status = '0' AND "
                           "+payment_status = '2')) AND rowid > ? ORDER BY rowid LIMIT ?"),
        {_accountId, sessionId, db::toEpochSeconds(openedAt), afterKey, std::int64_t(limit)});
    SessionFiguresPage page;
    page.invoices.reserve(rows.size());
    // Counted before the rows are split by kind. With a limit of 100, 250 rows end on the third
    // page with 50, while exactly 200 need a third, empty page to report the end.
    page.done = int(rows.size()) < limit;
    for (const db::ResultRow& row : rows) {
        page.lastKey = row.integer(u"row_key").value_or(page.lastKey);
        // Only the summed fields: the rest of the document is never read.
        SaleDocument figures;
        figures.amount = sessionFigureOf(row, QStringLiteral("amount"));
        figures.cashAmount = sessionFigureOf(row, QStringLiteral("cashAmount"));
        figures.paymentByBank = sessionFigureOf(row, QStringLiteral("paymentByBank"));
        figures.paymentByPrepaid = sessionFigureOf(row, QStringLiteral("paymentByPrepaid"));
        figures.paymentByPoint = sessionFigureOf(row, QStringLiteral("paymentByPoint"));
        figures.loanAmount = sessionFigureOf(row, QStringLiteral("loanAmount"));
        figures.productReductionAmount = sessionFigureOf(row, QStringLiteral("productReductionAmount"));
        figures.totalAmount = sessionFigureOf(row, QStringLiteral("totalAmount"));
        figures.preTaxAmount = sessionFigureOf(row, QStringLiteral("preTaxAmount"));
        figures.payAmount = sessionFigureOf(row, QStringLiteral("payAmount"));
        figures.refTransactionCode = row.text(u"ref_code");
        if (row.text(u"disp_status") == QLatin1String("1")) {
            page.invoices.push_back(std::move(figures));
        } else {
            // The query admits only two kinds, so whatever is not status 1 here is status 0 with
            // payment status 2.
            page.deposits.push_back(std::move(figures));
        }
    }
    return page;
}

std::vector<SaleDocument> LocalOrderRepository::paidOrdersOfSession(const QString& sessionId,
                                                                    const DateTime& openedAt) {
    return documentsOfSession(QStringLiteral("+disp_status = '1'"), sessionId, openedAt);
}

std::vector<SaleDocument> LocalOrderRepository::depositOrdersOfSession(const QString& sessionId,
                                                                       const DateTime& openedAt) {
    return documentsOfSession(QStringLiteral("+disp_status = '0' AND +payment_status = '2'"), sessionId, openedAt);
}

}  // namespace vyk
