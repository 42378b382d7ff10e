// The document-code counters of PosDatabase.
#include <algorithm>

#include "data/local/pos_database.h"
#include "data/local/transaction_code_row.h"

namespace vyk::db {

namespace {

// nullopt when the pair has no row yet; both callers then count from 0.
std::optional<TransactionCode> counterRow(PosDatabase& database, const QString& locationId, const QString& prefix) {
    const auto& codes = database.transactionCodes();
    return database.selectSingleOrNone<TransactionCode>(
        codes, {.where = codes.column(u"location_id").equals(locationId) && codes.column(u"prefix").equals(prefix)});
}

}  // namespace

// Reading and storing share one transaction, so a failed write uses up no number. A highest code
// of 7 with skip 2 gives 10, which is stored and returned; with no row and no skip it is 1. A
// negative skip counts as 0.
std::int64_t PosDatabase::nextTransactionCode(const QString& locationId, const QString& prefix, std::int64_t skip) {
    return transaction([&] {
        const std::optional<TransactionCode> row = counterRow(*this, locationId, prefix);
        const std::int64_t next = (row ? row->maxCode : 0) + std::max<std::int64_t>(skip, 0) + 1;
        insertOrUpdate(transactionCodes(), TransactionCode{prefix, locationId, next});
        return next;
    });
}

// Reserves nothing: a later nextTransactionCode may give another number.
std::int64_t PosDatabase::peekTransactionCode(const QString& locationId, const QString& prefix) {
    const std::optional<TransactionCode> row = counterRow(*this, locationId, prefix);
    return row ? row->maxCode + 1 : 1;
}

}  // namespace vyk::db
