/*
 * Turns the snapshot into its JSON form and back. Reading insists on the token and a valid
 * session, without which nobody could be signed in again, and is lenient about the other fields.
 */
#include "core/counter/counter_device_snapshot.h"

#include <nlohmann/json.hpp>

#include "domain/json.h"

namespace vyk {

Json CounterDeviceSnapshot::toJson() const {
    Json map = Json::object();
    map["token"] = json::fromQString(token);
    map["api_base"] = json::fromQString(apiBase);
    map["invoice_rules"] = invoiceRules;
    map["session"] = session.toJson();
    return map;
}

std::optional<CounterDeviceSnapshot> CounterDeviceSnapshot::fromJson(const Json& map) {
    if (!map.is_object()) return std::nullopt;
    CounterDeviceSnapshot snapshot;
    snapshot.token = json::textOr(json::member(map, "token"));
    if (snapshot.token.isEmpty()) return std::nullopt;
    const Json& session = json::member(map, "session");
    if (!session.is_object()) return std::nullopt;
    auto read = Session::fromJson(session);
    if (!read) return std::nullopt;
    snapshot.session = std::move(*read);
    snapshot.apiBase = json::textOr(json::member(map, "api_base"));
    const Json& rules = json::member(map, "invoice_rules");
    // A missing value, 1 or "true" reads as off. The type check has to come first, because
    // get<bool>() throws on anything but a boolean.
    snapshot.invoiceRules = rules.is_boolean() && rules.get<bool>();
    return snapshot;
}

}  // namespace vyk
