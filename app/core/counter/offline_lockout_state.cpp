/*
 * Turns the lockout state into JSON and back, so that it can be stored. toJson() passes times
 * through the gateway's own formatter, and fromJson() puts an empty value in place of a part it
 * cannot read instead of failing. The pending list and the outbox go through the same event
 * helpers, so an event has one form in both places.
 */
#include "core/counter/offline_lockout_state.h"

#include <nlohmann/json.hpp>

#include "data/remote/v3/counter_gateway_v3.h"
#include "domain/json.h"

namespace vyk {
namespace {

/// 1970-01-01 00:00 local time: the time of an event stored without one.
DateTime epochLocal() {
    return *DateTime::local(1970, 1, 1);
}

// An event whose time cannot be read is kept and dated 1970, so its kind is not lost.
CounterOfflineEvent eventFrom(const Json& map) {
    const auto at = json::dateTime(json::member(map, "at"));
    return CounterOfflineEvent{json::textOr(json::member(map, "kind")), at ? *at : epochLocal()};
}

QList<CounterOfflineEvent> eventsFrom(const Json& list) {
    QList<CounterOfflineEvent> events;
    if (!list.is_array()) return events;
    for (const Json& item : list)
        if (item.is_object()) events.append(eventFrom(item));
    return events;
}

Json eventsJson(const QList<CounterOfflineEvent>& events) {
    Json list = Json::array();
    for (const CounterOfflineEvent& event : events) list.push_back(counterEventJson(event));
    return list;
}

// A default-built Json is null, so the key is still written when there is no time.
Json timeOrNull(const std::optional<DateTime>& time) {
    return time ? json::fromQString(CounterGatewayV3::isoWithOffset(*time)) : Json();
}

int wholeNumber(const Json& value) {
    // Clamped before the cast, so a huge number cannot overflow int: -4 reads as 0 and 2000000 as
    // 1048576.
    if (value.is_number()) return int(std::clamp<std::int64_t>(*json::truncatedInteger(value), 0, 1 << 20));
    if (value.is_string()) return int(std::clamp<std::int64_t>(json::integerOr(value, 0), 0, 1 << 20));
    return 0;
}

}  // namespace

Json counterEventJson(const CounterOfflineEvent& event) {
    Json map = Json::object();
    map["kind"] = json::fromQString(event.kind);
    map["at"] = json::fromQString(CounterGatewayV3::isoWithOffset(event.at));
    return map;
}

Json OfflineLockoutState::toJson() const {
    Json map = Json::object();
    map["fail_count"] = failCount;
    map["locked_until"] = timeOrNull(lockedUntil);
    map["pending"] = eventsJson(pending);
    if (outbox)
        map["outbox"] = Json{{"report_id", outbox->reportId.toStdString()}, {"events", eventsJson(outbox->events)}};
    map["lock_streak"] = lockStreak;
    map["last_lock_end"] = timeOrNull(lastLockEnd);
    return map;
}

OfflineLockoutState OfflineLockoutState::fromJson(const Json& map) {
    OfflineLockoutState state;
    state.failCount = wholeNumber(json::member(map, "fail_count"));
    state.lockedUntil = json::dateTime(json::member(map, "locked_until"));
    state.pending = eventsFrom(json::member(map, "pending"));
    const Json& outbox = json::member(map, "outbox");
    // A report without an id is dropped with its events, because the server needs the id to count
    // it once.
    const QString reportId = json::textOr(json::member(outbox, "report_id"));
    if (outbox.is_object() && !reportId.isEmpty())
        state.outbox = OfflineCounterReport{reportId, eventsFrom(json::member(outbox, "events"))};
    state.lockStreak = wholeNumber(json::member(map, "lock_streak"));
    state.lastLockEnd = json::dateTime(json::member(map, "last_lock_end"));
    return state;
}

}  // namespace vyk
