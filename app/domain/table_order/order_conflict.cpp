/*
 * Builds the conflict error and converts its kinds to and from names. One helper writes the
 * message for both what() and text(), so the two agree.
 */
#include "domain/table_order/order_conflict.h"

namespace vyk {

namespace {

QString textOf(OrderConflictKind kind, const std::optional<SaleDocument>& order) {
    QString text = QStringLiteral("OrderConflict(") + orderConflictKindName(kind);
    if (order) text += QStringLiteral(", table=%1, version=%2").arg(order->tableId).arg(order->version);
    return text + u')';
}

}  // namespace

QString orderConflictKindName(OrderConflictKind kind) {
    switch (kind) {
        case OrderConflictKind::stale:
            return QStringLiteral("stale");
        case OrderConflictKind::finalized:
            return QStringLiteral("finalized");
        case OrderConflictKind::tableTaken:
            return QStringLiteral("tableTaken");
    }
    // Reached only by a value outside the enumerators, which gets a null string.
    return {};
}

std::optional<OrderConflictKind> orderConflictKindNamed(const QString& name) {
    // Searches by the names orderConflictKindName gives, so the spellings live in one place; a new
    // kind must be added to this list to be found.
    for (OrderConflictKind kind :
         {OrderConflictKind::stale, OrderConflictKind::finalized, OrderConflictKind::tableTaken})
        if (orderConflictKindName(kind) == name) return kind;
    return std::nullopt;
}

// The base is initialised before the members, so textOf reads order before it is moved into
// _order.
OrderConflict::OrderConflict(OrderConflictKind kind, std::optional<SaleDocument> order)
    : std::runtime_error(textOf(kind, order).toStdString()), _kind(kind), _order(std::move(order)) {}

QString OrderConflict::text() const {
    return textOf(_kind, _order);
}

}  // namespace vyk
