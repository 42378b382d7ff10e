/*
 * Narrows the orders in SQLite by the invoice reference inside their JSON payload, then decodes
 * the matching rows and keeps those with a negative amount, using one SQL expression for both the
 * index and the query.
 */
#include "data/repositories/stored_invoice_returns.h"

#include "data/local/result_row.h"
#include "data/local/sql_database.h"
#include "data/remote/order_json_dto.h"
#include "domain/log.h"

namespace vyk {

namespace {

// The payload's reference as the lookup compares it; the index is built on
// exactly this expression so that the query below can use it.
const QString kStoredReturnReference =
    QStringLiteral("upper(trim(json_extract(payload, '$.refTransactionCode')))");

// The index is partial because json_extract raises an error on malformed JSON. The lookup repeats
// json_valid(payload), since SQLite uses a partial index only when the query implies its
// condition.
void ensureStoredReturnIndex(db::SqlDatabase& database) {
    database.runOnce(QStringLiteral("orders return reference index"), [&database] {
        database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS orders_return_reference ON orders (") +
                         kStoredReturnReference + QStringLiteral(") WHERE json_valid(payload)"));
    });
}

}  // namespace

std::vector<SaleDocument> storedReturnsOf(db::SqlDatabase& database, const QString& accountId,
                                          const QString& invoiceCode) {
    // A code given as " hd01 " becomes "HD01", the form the SQL expression gives the stored side;
    // a blank code returns before the database is touched.
    const QString key = invoiceCode.trimmed().toUpper();
    if (key.isEmpty()) return {};
    ensureStoredReturnIndex(database);
    const auto rows = database.rawSelect(QStringLiteral("SELECT payload FROM orders WHERE json_valid(payload) AND ") +
                                             kStoredReturnReference +
                                             QStringLiteral(" = ? AND account_id = ?"),
                                         {key, accountId});
    std::vector<SaleDocument> returns;
    for (const db::ResultRow& row : rows) {
        try {
            SaleDocument document = OrderJsonDto::decode(row.text(u"payload").value_or(QString()));
            // The test is strict: a document of amount 0 is not a return.
            if (document.amount < Decimal()) returns.push_back(std::move(document));
        } catch (const std::exception& error) {
            log::warn(log::tag::sale, QStringLiteral("stored return unreadable"), QString::fromUtf8(error.what()));
        }
    }
    return returns;
}

}  // namespace vyk
