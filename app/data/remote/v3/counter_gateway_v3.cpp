/*
 * Talks to the counter routes: unlocking with a PIN or card, changing a PIN, listing staff,
 * reporting offline events and reading permissions. Each method builds a request and sends it
 * through one of two shared calls. The lower one separates "no reply" from "a reply" and returns
 * any JSON object, even a refusal; the upper one also turns refusals into exceptions. The two PIN
 * methods use the lower one, because a refusal there is an ordinary result that they translate
 * into a typed outcome.
 */
#include "data/remote/v3/counter_gateway_v3.h"

#include <nlohmann/json.hpp>

#include "data/remote/http_client.h"
#include "data/remote/v3/v3_reply.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {
namespace {

// Used to work out the remaining tries when the server sends only the number of failures.
constexpr int pinAttempts = 5;
// Length of a lock in seconds when the server gives no readable end time.
constexpr std::int64_t defaultLockSeconds = 300;

/// A number's integer part, else the integer written by the value's text, else 0.
int intOf(const Json& value) {
    // The number 3.9 gives 3 and the text " 4 " gives 4, but the text "4.5" is not an integer and
    // gives 0.
    if (value.is_number()) return static_cast<int>(json::truncatedInteger(value).value_or(0));
    bool ok = false;
    const int parsed = json::textOr(value).trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

const Json& dataOf(const Json& body) {
    // Static because the function returns a reference, which must stay valid after the return.
    static const Json empty = Json::object();
    const Json& data = json::member(body, "data");
    return data.is_object() ? data : empty;
}

/// A member of the data, else of the body.
const Json& fromDataOrBody(const Json& body, std::string_view key) {
    const Json& inData = json::member(dataOf(body), key);
    return inData.is_null() ? json::member(body, key) : inData;
}

HttpRequest post(const char* path, Json body) {
    HttpRequest request;
    request.method = "POST";
    request.path = QString::fromLatin1(path);
    request.body = HttpBody::json(std::move(body));
    return request;
}

HttpRequest get(const char* path, QList<std::pair<QString, QString>> query) {
    HttpRequest request;
    request.method = "GET";
    request.path = QString::fromLatin1(path);
    request.query = std::move(query);
    return request;
}

// The members that every POST body of this gateway starts with; the methods add their own to the
// returned object.
Json identity(const QString& locationId, const QString& posSerial) {
    Json body = Json::object();
    body["locationId"] = json::fromQString(locationId);
    body["posSerial"] = json::fromQString(posSerial);
    return body;
}

}  // namespace

CounterGatewayV3::CounterGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// Writes a local time with its offset from UTC, so the moment stays clear to a reader in another
// zone. An offset of 25200 seconds gives "+07:00" and one of -12600 gives "-03:30".
QString CounterGatewayV3::isoWithOffset(const DateTime& time) {
    if (time.isUtc()) return time.toIso8601();
    const int offset = time.offsetFromUtcSeconds();
    // The sign is written separately, so the hours and minutes are taken from the absolute value;
    // a negative remainder would put a second minus sign into the text.
    const int minutes = std::abs(offset) / 60;
    return time.toIso8601() + (offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Returns the body of any reply that is a JSON object, whatever its status. Throws CounterOffline
// only when no reply came, which lets callers tell a lost connection from a refusal.
QCoro::Task<Json> CounterGatewayV3::_call(HttpRequest request) {
    auto client = _client;
    std::optional<HttpResponse> response;
    try {
        response = co_await client->send(std::move(request));
    } catch (const HttpError& error) {
        if (!error.response()) {
            log::warn(QStringLiteral("counter"), QStringLiteral("counter request offline"), error.description());
            throw CounterOffline();
        }
        // An error status still carries a body, and that body may hold the code and counters that
        // unlockResult needs, so it is treated like a normal reply.
        response = *error.response();
    }
    const Json& body = response->data();
    // A body such as a proxy's HTML page has no members to read, so the status becomes the reason,
    // for example "http_502".
    if (!body.is_object()) throw CounterRequestFailed(QStringLiteral("http_") + QString::number(response->statusCode));
    co_return body;
}

// For calls in which a refusal has no details worth keeping: the server's message becomes the
// exception text.
QCoro::Task<Json> CounterGatewayV3::_callData(HttpRequest request) {
    const Json body = co_await _call(std::move(request));
    if (!v3::succeeded(body)) throw CounterRequestFailed(v3::messageOf(body));
    co_return body;
}

// Translates a reply to unlock or set-new-pin into one outcome and never throws for a refusal; an
// unknown code is passed on in CounterRejected.
CounterUnlockResult CounterGatewayV3::unlockResult(const Json& body) {
    if (v3::succeeded(body)) {
        const Json& data = dataOf(body);
        const QString result = json::textOr(json::member(data, "result"));
        const Json& person = json::member(data, "operator");
        // An "ok" without an operator object falls through to "invalid_response", since an
        // unlocked counter has to know who unlocked it.
        if (result == u"ok" && person.is_object()) return CounterUnlocked{CounterOperator::fromJson(person)};
        if (result == u"temp_pin") return CounterTempPin{};
        return CounterRejected{QStringLiteral("invalid_response")};
    }
    const QString code = v3::messageOf(body);
    if (code == u"shift_pin_invalid") {
        const int failCount = intOf(fromDataOrBody(body, "fail_count"));
        const Json& remaining = fromDataOrBody(body, "remaining");
        // The server's own count wins. Without it, a fail_count of 2 gives 5 - 2 = 3 remaining
        // tries.
        return CounterPinInvalid{failCount, remaining.is_null() ? pinAttempts - failCount : intOf(remaining)};
    }
    if (code == u"shift_pin_locked") {
        const auto until = json::dateTime(fromDataOrBody(body, "locked_until"));
        // Without a readable end time the lock is counted from this computer's clock, so the
        // caller always gets a moment to wait for.
        return CounterPinLocked{until ? *until : DateTime::now().addSeconds(defaultLockSeconds)};
    }
    if (code == u"error_counter_card_unassigned") return CounterCardUnassigned{};
    if (code == u"shift_pin_confirm_mismatch") return CounterPinConfirmMismatch{};
    if (code == u"shift_pin_unavailable") return CounterPinUnavailable{};
    return CounterRejected{code.isEmpty() ? QStringLiteral("unknown") : code};
}

QCoro::Task<CounterUnlockResult> CounterGatewayV3::unlock(QString locationId, QString posSerial,
                                                          std::optional<QString> pin, std::optional<QString> card) {
    Json body = identity(locationId, posSerial);
    // Only one credential is sent, and the PIN wins if both are given.
    if (pin)
        body["pin"] = json::fromQString(*pin);
    else if (card)
        body["card"] = json::fromQString(*card);
    HttpRequest request = post("counter/unlock", std::move(body));
    const Json reply = co_await _call(std::move(request));
    co_return unlockResult(reply);
}

// The two entries of the new PIN are not compared here: both are sent, and a mismatch comes back
// from the server as CounterPinConfirmMismatch.
QCoro::Task<CounterUnlockResult> CounterGatewayV3::setNewPin(QString locationId, QString newPin, QString newPinConfirm,
                                                             QString posSerial, QString tempPin) {
    Json body = identity(locationId, posSerial);
    body["temp_pin"] = json::fromQString(tempPin);
    body["new_pin"] = json::fromQString(newPin);
    body["new_pin_confirm"] = json::fromQString(newPinConfirm);
    HttpRequest request = post("counter/set-new-pin", std::move(body));
    const Json reply = co_await _call(std::move(request));
    co_return unlockResult(reply);
}

QCoro::Task<QStringList> CounterGatewayV3::forgotPin(QString locationId, QString posSerial, QString userId) {
    Json body = identity(locationId, posSerial);
    body["userId"] = json::fromQString(userId);
    HttpRequest request = post("counter/forgot-pin", std::move(body));
    const Json reply = co_await _callData(std::move(request));
    QStringList names;
    const Json& list = json::member(dataOf(reply), "manager_names");
    if (list.is_array()) {
        // An item that is not a string is shown as its JSON text, so the number 7 becomes "7" and
        // no entry is lost.
        for (const Json& item : list)
            names.append(item.is_string() ? json::textOr(item) : QString::fromStdString(item.dump()));
    }
    co_return names;
}

QCoro::Task<QList<CounterStaff>> CounterGatewayV3::staff(QString locationId, QString posSerial) {
    HttpRequest request =
        get("counter/staff", {{QStringLiteral("locationId"), locationId}, {QStringLiteral("posSerial"), posSerial}});
    const Json reply = co_await _callData(std::move(request));
    QList<CounterStaff> people;
    // Here "data" is the list itself, so it is read from the reply directly; dataOf accepts only
    // objects and would give an empty one.
    const Json& list = json::member(reply, "data");
    if (list.is_array()) {
        for (const Json& item : list) {
            if (!item.is_object()) continue;
            people.append(CounterStaff{json::textOr(json::member(item, "user_id")),
                                       json::textOr(json::member(item, "full_name"))});
        }
    }
    co_return people;
}

QCoro::Task<CounterStaffBundle> CounterGatewayV3::staffBundle(QString locationId, QString posSerial) {
    HttpRequest request = get("counter/staff-bundle",
                              {{QStringLiteral("locationId"), locationId}, {QStringLiteral("posSerial"), posSerial}});
    // The bundle holds the staff's hashes: no request log line at all.
    request.extra.insert(http_extra::logQuiet, true);
    const Json reply = co_await _callData(std::move(request));
    auto bundle = CounterStaffBundle::fromJson(dataOf(reply));
    // A bundle that cannot be read is an error rather than an empty staff list, so a caller cannot
    // mistake it for a store without staff.
    if (!bundle) throw CounterRequestFailed(QStringLiteral("invalid_response"));
    co_return std::move(*bundle);
}

// Sends the events in the order given, under the caller's report id, and returns how many the
// server accepted; a missing count reads as 0.
QCoro::Task<int> CounterGatewayV3::offlineReport(QList<CounterOfflineEvent> events, QString locationId,
                                                 QString posSerial, QString reportId) {
    Json body = identity(locationId, posSerial);
    body["report_id"] = json::fromQString(reportId);
    Json list = Json::array();
    for (const CounterOfflineEvent& event : events) {
        Json item = Json::object();
        item["kind"] = json::fromQString(event.kind);
        item["at"] = json::fromQString(isoWithOffset(event.at));
        list.push_back(std::move(item));
    }
    body["events"] = std::move(list);
    HttpRequest request = post("counter/offline-report", std::move(body));
    const Json reply = co_await _callData(std::move(request));
    co_return intOf(json::member(dataOf(reply), "accepted"));
}

QCoro::Task<CounterPermissionSet> CounterGatewayV3::myPermissions(QString locationId) {
    HttpRequest request = get("auth/my-permissions", {{QStringLiteral("locationId"), locationId}});
    const Json reply = co_await _callData(std::move(request));
    // If the reply has no data object, the permission set is built from an empty object.
    co_return CounterPermissionSet::fromJson(dataOf(reply));
}

}  // namespace vyk
