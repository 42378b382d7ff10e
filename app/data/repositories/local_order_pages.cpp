/*
 * Lists the stored sale documents of one account in two steps. matchingIds runs the whole filter
 * in SQL and returns ordered ids only; documents or summaries then load the rows for the ids they
 * are given. Both loaders restore the order of those ids, since an IN query promises none, and
 * drop ids whose row is gone or unreadable, so a result can be shorter than its input. SQL text
 * and argument vectors grow side by side with positional marks, so each append must keep both in
 * the same order.
 */
#include "data/repositories/local_order_pages.h"

#include <QHash>

#include "data/local/result_row.h"
#include "data/local/sql_database.h"
#include "data/local/sql_unicode_lower.h"
#include "data/local/sql_value.h"
#include "data/remote/order_json_dto.h"
#include "domain/log.h"

namespace vyk {

namespace {

/// The seller of a stored document, as the own-only index holds it (a
/// malformed payload gives NULL instead of failing the query).
const QString kPagesSellerExpr =
    QStringLiteral("(CASE WHEN json_valid(payload) THEN json_extract(payload, '$.updUser') END)");
/// The stored code as latestPerCode compares it.
const QString kPagesCodeKeyExpr = QStringLiteral("upper(trim(coalesce(order_code, ''), ' \t\r\n'))");

// Builds the bracketed test for one kind and appends the values for its marks to `args`, so the
// caller must place the text at the matching point of the statement. The two splits differ on
// codes with neither prefix: "X12" is an order under invoicePrefix but an invoice under the other
// split. coalesce turns a NULL code into '', which then falls on the "<>" side instead of matching
// neither kind.
QString pagesKindCondition(const LocalOrderFilter& filter, bool invoiceKind, std::vector<db::SqlValue>& args) {
    const bool ownOnly = invoiceKind ? filter.invoicesOwnOnly : filter.ordersOwnOnly;
    QString condition;
    if (filter.split == LocalOrderFilter::KindSplit::invoicePrefix) {
        condition = invoiceKind ? QStringLiteral("substr(upper(coalesce(order_code, '')), 1, 2) = 'BL'")
                                : QStringLiteral("substr(upper(coalesce(order_code, '')), 1, 2) <> 'BL'");
    } else {
        condition = invoiceKind ? QStringLiteral("substr(upper(coalesce(order_code, '')), 1, 2) <> 'DH'")
                                : QStringLiteral("substr(upper(coalesce(order_code, '')), 1, 2) = 'DH'");
    }
    if (ownOnly) {
        QStringList marks;
        // Mark and value are added together, so a skipped empty user leaves neither behind. If all
        // are skipped, `args` is unchanged and fits the early return, which has no marks.
        for (const QString& user : filter.ownUsers) {
            if (user.isEmpty()) continue;
            marks << QStringLiteral("?");
            args.emplace_back(user);
        }
        // Nobody to match: nothing of this kind is shown.
        if (marks.isEmpty()) return QStringLiteral("0");
        condition += QStringLiteral(" AND ") + kPagesSellerExpr + QStringLiteral(" IN (") + marks.join(u',') +
                     QStringLiteral(")");
    }
    return u'(' + condition + u')';
}

/// Keys of a stored payload a list row reads as text only (anything else
/// counts as missing), and keys read as text of any scalar (ids, the status,
/// the amounts).
constexpr const char* kPagesTextKeys[] = {"orderCode", "invoiceCode", "customerName", "updUser", "updDttm"};
// A JSON number such as 12500 comes back as the text "12500", and a JSON null or a missing key as
// NULL.
constexpr const char* kPagesValueKeys[] = {"accountId",   "locationId",      "customerId", "dispStatus",
                                           "productAmount", "totalAmount",   "reductionAmount",
                                           "amount",        "payAmount",     "reductionPercent"};

/// The columns of a list row: SQLite reads the few fields a row shows out of
/// the payload, so that no whole document is parsed here (that parse was
/// nearly all of a page's cost). `p` is the payload when it is a JSON
/// object, else NULL.
QString pagesListColumns() {
    QStringList columns{QStringLiteral("order_id"), QStringLiteral("p IS NOT NULL AS readable")};
    // One arg call fills all the %1 places, so the column alias is the JSON key itself, by which
    // pagesListRow reads it back. A code stored as the number 123 fails the type test and gives
    // NULL.
    for (const char* key : kPagesTextKeys)
        columns << QStringLiteral("CASE WHEN json_type(p, '$.%1') = 'text' THEN p ->> '$.%1' END AS \"%1\"")
                       .arg(QLatin1String(key));
    for (const char* key : kPagesValueKeys)
        columns << QStringLiteral("CAST(p ->> '$.%1' AS TEXT) AS \"%1\"").arg(QLatin1String(key));
    return columns.join(QStringLiteral(", "));
}

// A missing amount and one that does not parse both give a default Decimal, so one bad field does
// not cost the row.
Decimal pagesDecimal(const db::ResultRow& row, QStringView key) {
    const std::optional<QString> text = row.text(key);
    return text ? Decimal::tryParse(text->trimmed()).value_or(Decimal()) : Decimal();
}

/// A list row as the document decoder would read those fields.
SaleDocument pagesListRow(const db::ResultRow& row) {
    SaleDocument document;
    document.id = row.text(u"order_id").value_or(QString());
    // The order code wins; the invoice code is used when the first is missing or not text. An
    // empty text counts as present and stops the fallback.
    document.code = row.text(u"orderCode");
    if (!document.code) document.code = row.text(u"invoiceCode");
    document.accountId = row.text(u"accountId").value_or(QString());
    document.locationId = row.text(u"locationId").value_or(QString());
    document.customerId = row.text(u"customerId").value_or(QString());
    document.customerName = row.text(u"customerName");
    document.updUser = row.text(u"updUser");
    if (const std::optional<QString> at = row.text(u"updDttm")) document.updDttm = DateTime::tryParse(*at);
    document.dispStatus = row.text(u"dispStatus").value_or(QStringLiteral("0"));
    document.productAmount = pagesDecimal(row, u"productAmount");
    document.totalAmount = pagesDecimal(row, u"totalAmount");
    document.reductionAmount = pagesDecimal(row, u"reductionAmount");
    document.reductionPercent = pagesDecimal(row, u"reductionPercent");
    document.amount = pagesDecimal(row, u"amount");
    document.payAmount = pagesDecimal(row, u"payAmount");
    return document;
}

/// "account_id = ? AND order_id IN (?, …)" for `count` ids.
QString pagesIdCondition(std::size_t count) {
    // Three ids give "IN (?,?,?)", which with the account needs four arguments, as pagesIdArgs
    // supplies. Each id takes one bound parameter, and SQLite limits these per statement, so that
    // also limits how many ids one call can load.
    QStringList marks;
    for (std::size_t i = 0; i < count; ++i) marks << QStringLiteral("?");
    return QStringLiteral("account_id = ? AND order_id IN (") + marks.join(u',') + u')';
}

// The account goes first because its mark comes before the id list in pagesIdCondition.
std::vector<db::SqlValue> pagesIdArgs(const QString& accountId, const std::vector<QString>& ids) {
    std::vector<db::SqlValue> args{accountId};
    for (const QString& id : ids) args.emplace_back(id);
    return args;
}

void pagesWarnUnreadable(const QString& id, const QString& why) {
    log::warn(log::tag::db, QStringLiteral("order payload unreadable"), id + QStringLiteral(": ") + why);
}

}  // namespace

LocalOrderPages::LocalOrderPages(db::SqlDatabase& database, QString accountId, bool createIndexes)
    : _db(database), _accountId(std::move(accountId)) {
    if (createIndexes) ensureIndexes(_db);
}

void LocalOrderPages::ensureIndexes(db::SqlDatabase& database) {
    database.runOnce(QStringLiteral("orders pages indexes"), [&database] {
        // matchingIds fixes the first two columns by equality, which leaves upd_dttm free for
        // either a date range or the IS NULL lookup.
        database.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS orders_location_changed ON orders (account_id, location_id, upd_dttm)"));
        // SQLite uses an expression index only when the query contains the same expression, hence
        // the constant shared with pagesKindCondition. IF NOT EXISTS compares just the name: after
        // a change to the expression, databases that already have this index would keep the old
        // one.
        database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS orders_location_seller ON orders "
                                        "(account_id, location_id, ") +
                         kPagesSellerExpr + QStringLiteral(")"));
    });
}

std::vector<QString> LocalOrderPages::matchingIdsOnReader(const QString& databasePath, const QString& accountId,
                                                          const LocalOrderFilter& filter) {
    // A plain connection: no schema work, no watchers; WAL lets it read while
    // the UI thread's connection writes.
    db::SqlDatabase reader(databasePath);
    // Passing false skips CREATE INDEX, which would be a write on this connection. The indexes
    // affect speed, not which ids are found.
    LocalOrderPages pages(reader, accountId, false);
    return pages.matchingIds(filter);
}

// Filters first and removes repeated codes afterwards, so the newest matching row of a code is
// kept, even if a newer row with that code fails the filter.
std::vector<QString> LocalOrderPages::matchingIds(const LocalOrderFilter& filter) {
    std::vector<QString> ids;
    // The test on the kinds also keeps the list joined below from being empty, which would leave
    // "AND ()" in the statement.
    if (_accountId.isEmpty() || (!filter.invoices && !filter.orders)) return ids;
    // Everything but the dates; the dated and the undated rows are read as two
    // index ranges joined, since "IS NULL OR BETWEEN" would scan the store.
    std::vector<db::SqlValue> common{_accountId, filter.locationId};
    QString where = QStringLiteral("account_id = ? AND location_id = ?");
    // The search text is lowered here and the columns in SQL, so both sides compare in lower case.
    // instr takes % and _ literally, unlike LIKE. Code and name are joined by a space, so "bl7 an"
    // finds code BL7 of customer An.
    const QString search = filter.search.trimmed().toLower();
    if (!search.isEmpty()) {
        where += QStringLiteral(" AND instr(") + QString::fromLatin1(db::kUnicodeLowerFunction) +
                 QStringLiteral("(coalesce(order_code, '') || ' ' || coalesce(customer_name, '')), ?) > 0");
        common.emplace_back(search);
    }
    if (!filter.customerId.isEmpty()) {
        where += QStringLiteral(" AND customer_id = ?");
        common.emplace_back(filter.customerId);
    }
    if (!filter.status.isEmpty()) {
        where += QStringLiteral(" AND disp_status = ?");
        common.emplace_back(filter.status);
    }
    QStringList kinds;
    // Invoices come before orders in both the text and the arguments; swapping only one would bind
    // users to the wrong kind.
    if (filter.invoices) kinds << pagesKindCondition(filter, true, common);
    if (filter.orders) kinds << pagesKindCondition(filter, false, common);
    where += QStringLiteral(" AND (") + kinds.join(QStringLiteral(" OR ")) + u')';

    const QString columns = QStringLiteral("SELECT order_id, order_code, upd_dttm FROM orders WHERE ");
    std::vector<db::SqlValue> args = common;
    QString rowsSql = columns + where;
    // Without dates a single SELECT covers dated and undated rows alike. With dates, undated rows
    // still pass, through the second branch. No row can be in both branches, since a NULL date
    // fails each bound, so UNION ALL adds no duplicates.
    if (filter.from || filter.to) {
        QStringList bounds;
        if (filter.from) {
            bounds << QStringLiteral("upd_dttm >= ?");
            args.emplace_back(db::toEpochSeconds(*filter.from));
        }
        if (filter.to) {
            bounds << QStringLiteral("upd_dttm <= ?");
            args.emplace_back(db::toEpochSeconds(*filter.to));
        }
        rowsSql += QStringLiteral(" AND ") + bounds.join(QStringLiteral(" AND ")) + QStringLiteral(" UNION ALL ") +
                   columns + where + QStringLiteral(" AND upd_dttm IS NULL");
        // The second branch repeats the shared conditions and needs their values again, after the
        // dates of the first. With three common values and both bounds that makes 3 + 2 + 3 = 8
        // arguments.
        args.insert(args.end(), common.begin(), common.end());
    }

    // Codes " bl7" and "BL7" share the key "BL7", and the row changed last gets rank 1. Rows with
    // a blank code share the key '' but are unrelated, so all of them stay. SQLite sorts NULL
    // lowest, so a dated row beats an undated one, and order_id settles ties to keep the order
    // stable between reads.
    const QString sql =
        QStringLiteral("SELECT order_id FROM (SELECT order_id, order_code, upd_dttm, ") + kPagesCodeKeyExpr +
        QStringLiteral(" AS code_key, row_number() OVER (PARTITION BY ") + kPagesCodeKeyExpr +
        QStringLiteral(" ORDER BY upd_dttm DESC, order_code DESC, order_id DESC) AS code_rank FROM (") + rowsSql +
        QStringLiteral(")) WHERE code_key = '' OR code_rank = 1 "
                       "ORDER BY upd_dttm DESC, order_code DESC, order_id DESC");
    const auto rows = _db.rawSelect(sql, args);
    ids.reserve(rows.size());
    for (const db::ResultRow& row : rows) ids.push_back(row.text(u"order_id").value_or(QString()));
    return ids;
}

std::vector<SaleDocument> LocalOrderPages::documents(const std::vector<QString>& ids) {
    std::vector<SaleDocument> documents;
    if (ids.empty() || _accountId.isEmpty()) return documents;
    const auto rows = _db.rawSelect(QStringLiteral("SELECT order_id, payload FROM orders WHERE ") +
                                        pagesIdCondition(ids.size()),
                                    pagesIdArgs(_accountId, ids));
    // Keyed by id so that the loop below can follow the caller's order; an id given twice yields
    // its document twice.
    QHash<QString, QString> payloads;
    for (const db::ResultRow& row : rows)
        payloads.insert(row.text(u"order_id").value_or(QString()), row.text(u"payload").value_or(QString()));
    documents.reserve(ids.size());
    for (const QString& id : ids) {
        const auto found = payloads.constFind(id);
        if (found == payloads.constEnd()) continue;  // removed since the ids were read
        // The try surrounds a single decode, so an unreadable payload is logged and skipped while
        // the other documents still load.
        try {
            documents.push_back(OrderJsonDto::decode(*found));
        } catch (const std::exception& error) {
            pagesWarnUnreadable(id, QString::fromUtf8(error.what()));
        }
    }
    return documents;
}

std::vector<SaleDocument> LocalOrderPages::summaries(const std::vector<QString>& ids) {
    std::vector<SaleDocument> documents;
    if (ids.empty() || _accountId.isEmpty()) return documents;
    // The inner SELECT sets p to NULL for malformed JSON and for valid JSON that is no object,
    // such as "[1]". The extractions outside then give NULL instead of raising an error that would
    // fail the whole query.
    const auto rows = _db.rawSelect(
        QStringLiteral("SELECT ") + pagesListColumns() +
            QStringLiteral(" FROM (SELECT order_id, CASE WHEN json_valid(payload) AND json_type(payload) = 'object' "
                           "THEN payload END AS p FROM orders WHERE ") +
            pagesIdCondition(ids.size()) + u')',
        pagesIdArgs(_accountId, ids));
    QHash<QString, std::size_t> rowOf;
    for (std::size_t i = 0; i < rows.size(); ++i) rowOf.insert(rows[i].text(u"order_id").value_or(QString()), i);
    documents.reserve(ids.size());
    for (const QString& id : ids) {
        const auto found = rowOf.constFind(id);
        if (found == rowOf.constEnd()) continue;  // removed since the ids were read
        const db::ResultRow& row = rows[*found];
        // Tells a stored row with an unusable payload, which is logged, from a row that has gone,
        // which is passed over silently above.
        if (!row.boolean(u"readable").value_or(false)) {
            pagesWarnUnreadable(id, QStringLiteral("not a JSON object"));
            continue;
        }
        documents.push_back(pagesListRow(row));
    }
    return documents;
}

}  // namespace vyk
