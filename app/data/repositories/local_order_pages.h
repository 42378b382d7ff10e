#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace db {
class SqlDatabase;
}

/// Which stored documents the orders lists show.
struct LocalOrderFilter {
    /// How a stored code tells an invoice from an order: the browser takes
    /// "BL…" for invoices and the rest for orders; the lookup takes "DH…" for
    /// orders and the rest (no code included) for invoices.
    enum class KindSplit { invoicePrefix, orderPrefix };

    QString locationId{};  ///< the session's store; another store's documents never show
    std::optional<DateTime> from{};
    std::optional<DateTime> to{};  ///< both ends included; undated documents always pass
    QString search{};              ///< as typed: trimmed and lower-cased here
    KindSplit split = KindSplit::invoicePrefix;
    bool invoices = true;
    bool orders = true;
    bool invoicesOwnOnly = false;
    bool ordersOwnOnly = false;
    /// The seller's user id and user name an own-only kind must match.
    QStringList ownUsers{};
    QString customerId{};  ///< "" for any
    QString status{};      ///< "" for any
};

/// The stored documents of one account as pages for the orders lists: the
/// filter runs in SQL (dates and store by index, the search with a Unicode
/// lower-case and instr, never a LIKE pattern), one document per code is
/// kept (the newest, as latestPerCode), and only the payloads of a page are
/// decoded.
class LocalOrderPages {
public:
    /// `createIndexes`: create the indexes the queries use (off for a reader
    /// connection on another thread).
    LocalOrderPages(db::SqlDatabase& database, QString accountId, bool createIndexes = true);

    /// Creates the indexes the page queries use (idempotent).
    static void ensureIndexes(db::SqlDatabase& database);

    /// The ids of the matching documents, newest first (a missing date last,
    /// then code and id descending), one per trimmed upper-cased code.
    std::vector<QString> matchingIds(const LocalOrderFilter& filter);
    /// The same on a read-only connection of its own to the file at
    /// `databasePath`, for a worker thread (the indexes must exist already:
    /// construct a LocalOrderPages on the main connection first).
    static std::vector<QString> matchingIdsOnReader(const QString& databasePath, const QString& accountId,
                                                    const LocalOrderFilter& filter);
    /// The documents of `ids` in that order; a payload that does not decode is
    /// left out with a warning.
    std::vector<SaleDocument> documents(const std::vector<QString>& ids);
    /// What a list row shows: the ids, code, store, customer, seller, date,
    /// status and amounts, read out of the payload by SQLite, so no document
    /// is parsed here (every other field stays at its default, the lines
    /// empty); a payload that is not a JSON object is left out with a
    /// warning. Read the whole document with `documents`.
    std::vector<SaleDocument> summaries(const std::vector<QString>& ids);

private:
    db::SqlDatabase& _db;
    QString _accountId;
};

}  // namespace vyk
