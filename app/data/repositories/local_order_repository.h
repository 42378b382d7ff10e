#pragma once

#include <vector>

#include <QString>

#include "domain/date_time.h"
#include "domain/observable.h"
#include "domain/repository/order_repository.h"
#include "domain/sale/sale_document.h"
#include "domain/shift/order_summary.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The sale documents kept on the terminal (table orders), seen by one
/// signed-in account: the lists and the shift queries give only documents of
/// that account, since one file on a shared terminal holds several accounts.
/// Holds no cache of its own beyond the state of a running watch.
class LocalOrderRepository : public OrderRepository {
public:
    /// `accountId`: the signed-in account ("" when nobody is signed in: the
    /// lists are then empty).
    LocalOrderRepository(db::PosDatabase& database, QString accountId);

    /// Stores the document in one transaction (a savepoint inside the
    /// caller's): first adopts a stored twin of a server copy (taking its
    /// local id and work session, and removing the copy stored under the
    /// server id) and a server id and code already known for the document,
    /// changing `document` in place; then inserts or updates its row. A row
    /// keeps the table id a table-order store gave it.
    void save(SaleDocument& document) override;
    /// Removes the document with the trimmed id; a blank id does nothing.
    void remove(const QString& documentId) override;

    /// The account's documents in descending text order of their ids, now and
    /// after every change of the table. A change re-reads only the rows it
    /// touched. End the subscription before the database object goes.
    Observable<std::vector<OrderSummary>> watchOrders() override;

    /// Paused invoices (code beginning "BL", any letter case) of the account
    /// and location, most recently changed first. Empty for another account.
    std::vector<SaleDocument> pausedInvoices(const QString& accountId, const QString& locationId) override;
    /// Waiting bookings of the account and location, cut in SQL by status,
    /// table and check-in day; a payload that is not JSON reaches the decoder,
    /// which skips it with a warning. Empty for another account.
    std::vector<SaleDocument> waitingBookings(const QString& accountId, const QString& locationId,
                                              const QDate& firstDay, const QDate& lastDay) override;
    /// Completed documents of the work session changed at or after `openedAt`.
    std::vector<SaleDocument> paidOrdersOfSession(const QString& sessionId, const DateTime& openedAt) override;
    /// Open orders with a deposit of the work session changed at or after `openedAt`.
    std::vector<SaleDocument> depositOrdersOfSession(const QString& sessionId, const DateTime& openedAt) override;
    /// Reads the summed fields out of the payloads in SQLite, over the rows
    /// of the session's index only, in rowid order: no document is decoded.
    SessionFiguresPage sessionFiguresPage(const QString& sessionId, const DateTime& openedAt, std::int64_t afterKey,
                                          int limit) override;

    /// Creates the indexes the orders queries need.
    static void ensureIndexes(db::PosDatabase& database);

private:
    void adoptLocalTwin(SaleDocument& document);
    std::vector<SaleDocument> documentsOfSession(const QString& where, const QString& sessionId,
                                                 const DateTime& openedAt);

    db::PosDatabase& _db;
    QString _accountId;
};

}  // namespace vyk
