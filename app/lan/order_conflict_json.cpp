/*
 * Turns an order conflict into a JSON reply body and back, as a kind name and the stored order.
 * Reading gives nothing without a known kind, but a missing or unreadable order loses only the
 * order, not the conflict.
 */
#include "lan/order_conflict_json.h"

#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

Json orderConflictToJson(const OrderConflict& conflict) {
    Json body = Json::object();
    body["conflict"] = json::fromQString(orderConflictKindName(conflict.kind()));
    // Without an order this is null, which parsing reads back as the kind alone.
    body["order"] = conflict.order() ? OrderJsonDto::toJson(*conflict.order()) : Json();
    return body;
}

std::optional<OrderConflict> tryParseOrderConflict(const Json& body) {
    if (!body.is_object()) return std::nullopt;
    const Json& name = json::member(body, "conflict");
    if (!name.is_string()) return std::nullopt;
    const auto kind = orderConflictKindNamed(QString::fromStdString(name.get<std::string>()));
    if (!kind) return std::nullopt;
    const Json& order = json::member(body, "order");
    if (!order.is_object()) return OrderConflict(*kind);
    try {
        return OrderConflict(*kind, OrderJsonDto::fromJson(order));
    } catch (const std::exception&) {
        return OrderConflict(*kind);
    }
}

std::optional<OrderConflict> tryParseOrderConflict(const QString& body) {
    const auto decoded = json::parse(body);
    if (!decoded) {
        log::warn(QStringLiteral("lan"), QStringLiteral("conflict body not json"));
        return std::nullopt;
    }
    // Valid JSON that holds no conflict gives nothing without a warning.
    return tryParseOrderConflict(*decoded);
}

}  // namespace vyk
