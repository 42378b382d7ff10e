#pragma once

#include <optional>
#include <stdexcept>

#include <QString>

#include "domain/sale/sale_document.h"

namespace vyk {

/// Why the table-order store refused a write.
enum class OrderConflictKind {
    stale,      ///< the order was changed elsewhere since the writer read it
    finalized,  ///< the order has left "OPEN": it was paid
    tableTaken  ///< a new order names a table that already has another open order
};

/// "stale", "finalized" or "tableTaken".
QString orderConflictKindName(OrderConflictKind kind);
/// The kind named exactly so (case matters), or none.
std::optional<OrderConflictKind> orderConflictKindNamed(const QString& name);

/// A refused table-order write, with the stored order that caused it so the
/// writer can adopt it.
class OrderConflict : public std::runtime_error {
public:
    explicit OrderConflict(OrderConflictKind kind, std::optional<SaleDocument> order = std::nullopt);

    OrderConflictKind kind() const { return _kind; }
    const std::optional<SaleDocument>& order() const { return _order; }
    /// "OrderConflict(stale)" or "OrderConflict(stale, table=T1, version=3)".
    QString text() const;

private:
    OrderConflictKind _kind;
    std::optional<SaleDocument> _order;
};

}  // namespace vyk
