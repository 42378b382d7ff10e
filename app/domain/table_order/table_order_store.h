#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/observable.h"
#include "domain/sale/sale_document.h"
#include "domain/table_order/open_table_summary.h"

namespace vyk {

/// What paying part of a table's bill stored: the invoice of the paid part,
/// and the table's order with the rest (none when nothing was left).
struct PaidPart {
    SaleDocument invoice;
    std::optional<SaleDocument> rest;
};

/// What splitting lines off to another table stored: the new order, and the
/// rest of the old one (none when it had no lines left and was removed).
struct SplitOrders {
    SaleDocument moved;
    std::optional<SaleDocument> rest;
};

/// The one place where the restaurant's open table orders live. Every write
/// carries the version its writer last read; a write over a newer version is
/// refused with OrderConflict. Writes take the caller's document by value and
/// give back the stored one, so a refused or failed write changes nothing the
/// caller holds.
class TableOrderStore {
public:
    virtual ~TableOrderStore() = default;

    /// The table's open order, or none.
    virtual QCoro::Task<std::optional<SaleDocument>> findOpenByTable(QString tableId) = 0;
    /// Stores an open order; gives it with its new version (and its code,
    /// POS token and remote id where they were filled in).
    virtual QCoro::Task<SaleDocument> saveOpen(SaleDocument order) = 0;
    /// Turns a paid order into an invoice (status "1"); gives the invoice.
    virtual QCoro::Task<SaleDocument> finalizePaid(SaleDocument order) = 0;
    /// Pays part of a table's bill in one step: turns `paid` into an invoice
    /// and stores `rest` (the table's order without the paid lines), or
    /// removes it when it has no lines left. Either both happen or neither:
    /// a refusal or failure of one leaves the stored order as it was and
    /// makes no invoice.
    virtual QCoro::Task<PaidPart> finalizePart(SaleDocument paid, SaleDocument rest) = 0;
    /// Joins two tables in one step: stores `order` (now holding the other
    /// order's lines) and removes the open order `sourceId` read at
    /// `sourceVersion`. Either both happen or neither: the joined lines are
    /// never on both tables, nor on none. A source changed, paid or removed
    /// meanwhile is refused (OrderConflict) and nothing is written.
    virtual QCoro::Task<SaleDocument> saveJoined(SaleDocument order, QString sourceId, std::int64_t sourceVersion) = 0;
    /// Splits a table in one step: stores `moved` (a new order on another
    /// table) and `rest` (the old order without the moved lines), or removes
    /// the old order when it has no lines left. Either both happen or
    /// neither: the moved lines are never on both tables, nor on none.
    virtual QCoro::Task<SplitOrders> saveSplit(SaleDocument moved, SaleDocument rest) = 0;
    /// Removes an open order. With `version`, a stored order of another
    /// version is refused as stale; a paid one stays and is refused as
    /// finalized. No stored order: nothing happens.
    virtual QCoro::Task<void> remove(QString orderId, std::optional<std::int64_t> version = std::nullopt) = 0;

    virtual Observable<std::set<QString>> occupiedTables() = 0;
    virtual Observable<std::set<QString>> reservedTables() = 0;
    virtual Observable<std::set<QString>> printedTables() = 0;
    virtual Observable<std::map<QString, OpenTableSummary>> openTableSummaries() = 0;
};

}  // namespace vyk
