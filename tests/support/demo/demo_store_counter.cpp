// The demo store's counter lock: unlock by the seed's PINs and cards, PIN
// changes, the forgot-PIN list, the offline staff bundle (hashed as the
// terminal checks it) and the signed-in user's own counter permissions.
#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>

#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

using namespace demo;

namespace {

// The fifth wrong PIN since the last successful unlock or lock closes the terminal. The four
// before it answer with fail_count 1 to 4 and remaining 4 down to 1.
constexpr int pinAttempts = 5;
// Counted in seconds but used against a millisecond clock, so both uses multiply by 1000LL: 300
// becomes 300000 ms.
constexpr int lockSeconds = 300;
constexpr qint64 bundleLifetimeSeconds = 3 * 24 * 3600;

// The seed keeps its salts as base64 text, and the hashes take the decoded bytes. The staff bundle
// sends the same base64 text, so whoever checks a hash has to decode it first as well.
QByteArray saltOf(const Json& counter, const char* key) {
    return QByteArray::fromBase64(textOf(json::member(counter, key)).toLatin1());
}

// Times go out at a fixed offset of seven hours, whatever the machine's own zone is: 17:00 UTC
// reads as 00:00+07:00 on the next day. Qt::ISODate leaves out the milliseconds.
QString serverTime(const QDateTime& time) {
    return time.toOffsetFromUtc(7 * 3600).toString(Qt::ISODate);
}

/// The card as a reader may wrap it, reduced to what is hashed.
QString normalizedCard(QString card) {
    // Each of these characters is removed wherever it stands, not only at the ends, so %ab12?
    // followed by a line break becomes AB12. Unlocking and cardHash both go through here; a change
    // on one side only would make the online and offline checks disagree about the same card.
    for (const char* wrap : {"%", ";", "?", "\\", " ", "\r", "\n"}) card.remove(QLatin1String(wrap));
    return card.toUpper();
}

// PBKDF2 with SHA-256 over the PIN's UTF-8 bytes. The 32-byte key is written as 64 lowercase hex
// digits.
QString pinHash(const QString& pin, const Json& counter) {
    const int iterations = int(json::integerOr(json::member(counter, "pinIterations"), 1000));
    return QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(),
                                                                  saltOf(counter, "pinSalt"), iterations, 32)
                                   .toHex());
}

// HMAC-SHA256 with the decoded card salt as the key and the normalized card as the message, so a
// wrapped and a bare reading of one card give the same hash.
QString cardHash(const QString& card, const Json& counter) {
    return QString::fromLatin1(QMessageAuthenticationCode::hash(normalizedCard(card).toUtf8(),
                                                                saltOf(counter, "cardSalt"), QCryptographicHash::Sha256)
                                   .toHex());
}

}  // namespace

// Joins a counter staff entry with the user of the same user_id. Without such a user the result
// has no user_name or full_name keys at all, so a reader of those fields must allow for their
// absence, as counter/staff does with its default.
Json DemoStore::counterPerson(const Json& entry) const {
    const Json& users = json::member(*_seed, "users");
    const QString id = textOf(json::member(entry, "user_id"));
    Json person = Json::object();
    person["user_id"] = id.toStdString();
    for (const Json& user : users) {
        if (textOf(json::member(user, "user_id")) != id) continue;
        person["user_name"] = user["user_name"];
        person["full_name"] = user["user_full_name"];
    }
    person["role_names"] = json::member(entry, "role_names");
    person["counter"] = json::member(entry, "counter");
    return person;
}

// Answers auth/my-permissions and everything under counter/. Other paths return nullopt, which
// leaves them to another handler, while an unknown counter path ends in the 404 at the bottom.
std::optional<FakeReply> DemoStore::counterRoutes(const RecordedRequest& request, const QStringList& segments) {
    const QString path = segments.join(QLatin1Char('/'));
    // These are references into the live seed, not copies. A PIN changed by set-new-pin is
    // therefore what the next unlock and the next staff bundle see.
    Json& counter = (*_seed)["counter"];
    Json& staff = counter["staff"];
    if (path == u"auth/my-permissions") {
        // checkBearer fills in the index of the signed-in user. It may be used only after the
        // refusal test, because the initial -1 would turn into a huge array index.
        int user = -1;
        if (auto refused = checkBearer(request, &user)) return *refused;
        const Json& me = json::member(*_seed, "users")[std::size_t(user)];
        Json permissions{
            {"is_owner", textOf(me["user_type"]) == u"1"}, {"roles", Json::array()}, {"counter", Json::array()}};
        // Roles from matching staff entries add up, while the counter permissions are replaced by
        // the last match. A user who is not counter staff keeps both lists empty.
        for (const Json& entry : staff) {
            if (textOf(entry["user_id"]) != textOf(me["user_id"])) continue;
            for (const Json& role : entry["role_names"]) permissions["roles"].push_back(Json{{"name", role}});
            permissions["counter"] = entry["counter"];
        }
        return ok(permissions);
    }
    if (segments.value(0) != u"counter") return std::nullopt;
    const Json body = request.method == "POST" ? request.json() : Json::object();
    // A POST names its location in the JSON body, other methods in the query string. The check
    // below covers every counter path, so an unknown one without a location gets 422 rather than
    // 404.
    const QString location = request.method == "POST"
                                 ? textOf(json::member(body, "locationId"))
                                 : request.queryItems().queryItemValue(QStringLiteral("locationId"));
    if (location.isEmpty()) return refuse(QStringLiteral("error_location_required"), 422);

    if (path == u"counter/unlock" && request.method == "POST") {
        const QString serial = textOf(json::member(body, "posSerial"));
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        // Locks are held per terminal serial, as the end time in milliseconds. The default 0 means
        // no lock, and an end time that has passed counts as open without being removed. The test
        // comes before the PIN or card is read, so even a correct one gets 423 while the lock
        // lasts.
        const qint64 lockedUntil = _counterLocks.value(serial, 0);
        if (lockedUntil > nowMs)
            return FakeReply::json(
                Json{{"success", false},
                     {"message", "shift_pin_locked"},
                     {"data",
                      {{"locked_until", serverTime(QDateTime::fromMSecsSinceEpoch(lockedUntil)).toStdString()}}}},
                423);
        // A body that carries both fields is treated as a PIN attempt.
        const bool byPin = body.contains("pin");
        const QString given = textOf(json::member(body, byPin ? "pin" : "card"));
        // This has to come before the loop: an empty PIN would otherwise equal the empty text of a
        // staff entry that has no PIN.
        if (given.isEmpty()) return refuse(QStringLiteral("shift_pin_unavailable"), 422);
        for (const Json& entry : staff) {
            const QString own = textOf(json::member(entry, byPin ? "pin" : "card"));
            // The card side needs its own test for an empty stored card. A reading made only of
            // wrapper characters, such as %?, is not empty here but normalizes to nothing, and
            // would match a person without a card.
            const bool same = byPin ? own == given : !own.isEmpty() && normalizedCard(own) == normalizedCard(given);
            if (!same) continue;
            // A match by PIN or by card clears the terminal's failures, and so does a temporary
            // PIN.
            _counterFailures.remove(serial);
            // A temporary PIN opens nothing and names no operator. The caller is told to choose a
            // new PIN, which counter/set-new-pin stores. A card skips this test.
            if (byPin && textOf(entry["pin_status"]) == u"temporary") return ok(Json{{"result", "temp_pin"}});
            return ok(Json{{"result", "ok"}, {"operator", counterPerson(entry)}});
        }
        // An unknown card is refused without counting towards the lock; only wrong PINs do.
        if (!byPin) return refuse(QStringLiteral("error_counter_card_unassigned"), 404);
        // A serial seen for the first time starts from 0, so its first wrong PIN gives 1.
        const int failures = ++_counterFailures[serial];
        if (failures >= pinAttempts) {
            // The count is dropped as the lock is set, so the terminal has five fresh attempts
            // once the lock runs out.
            _counterFailures.remove(serial);
            _counterLocks.insert(serial, nowMs + lockSeconds * 1000LL);
            return FakeReply::json(
                Json{{"success", false},
                     {"message", "shift_pin_locked"},
                     {"data",
                      {{"locked_until",
                        serverTime(QDateTime::fromMSecsSinceEpoch(nowMs + lockSeconds * 1000LL)).toStdString()}}}},
                423);
        }
        return FakeReply::json(Json{{"success", false},
                                    {"message", "shift_pin_invalid"},
                                    {"data", {{"fail_count", failures}, {"remaining", pinAttempts - failures}}}},
                               422);
    }
    if (path == u"counter/set-new-pin" && request.method == "POST") {
        const QString temporary = textOf(json::member(body, "temp_pin"));
        const QString fresh = textOf(json::member(body, "new_pin"));
        // The checks run in a fixed order: confirmation, then length, then the temporary PIN. Two
        // equal PINs of three characters thus report too short, and two different ones report the
        // mismatch whatever their length.
        if (fresh != textOf(json::member(body, "new_pin_confirm")))
            return refuse(QStringLiteral("shift_pin_confirm_mismatch"), 422);
        if (fresh.size() < 4) return refuse(QStringLiteral("shift_pin_too_short"), 422);
        for (Json& entry : staff) {
            // Only an entry still marked temporary can match, and the change below marks it
            // active, so one temporary PIN serves one change. If two people hold the same one, the
            // first entry in the list takes it.
            if (textOf(entry["pin_status"]) != u"temporary" || textOf(entry["pin"]) != temporary) continue;
            entry["pin"] = fresh.toStdString();
            entry["pin_status"] = "active";
            return ok(Json{{"result", "ok"}, {"operator", counterPerson(entry)}});
        }
        return refuse(QStringLiteral("shift_pin_invalid"), 422);
    }
    if (path == u"counter/forgot-pin" && request.method == "POST") {
        Json managers = Json::array();
        for (const Json& user : json::member(*_seed, "users"))
            if (textOf(user["user_type"]) == u"2") managers.push_back(user["user_full_name"]);
        return ok(Json{{"manager_names", managers}});
    }
    if (path == u"counter/staff") {
        Json list = Json::array();
        for (const Json& entry : staff) {
            const Json person = counterPerson(entry);
            // full_name becomes null when the staff entry has no user record.
            list.push_back(Json{{"user_id", person["user_id"]}, {"full_name", person.value("full_name", Json())}});
        }
        return ok(list);
    }
    if (path == u"counter/staff-bundle") {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Json people = Json::array();
        for (const Json& entry : staff) {
            Json person = counterPerson(entry);
            person["pin_status"] = entry["pin_status"];
            const QString pin = textOf(entry["pin"]);
            const QString card = textOf(entry["card"]);
            // An unset PIN or card is sent as empty text. Hashing it would give an
            // ordinary-looking hash of nothing, which a terminal could not tell from a real one.
            person["pin_offline_hash"] = pin.isEmpty() ? "" : pinHash(pin, counter).toStdString();
            person["card_offline_hash"] = card.isEmpty() ? "" : cardHash(card, counter).toStdString();
            people.push_back(std::move(person));
        }
        // The salts and the iteration count travel with the hashes because a terminal needs them
        // to repeat the calculation offline. Both times come from one clock reading, so the bundle
        // lasts exactly 259200 seconds.
        return ok(Json{{"generated_at", serverTime(now).toStdString()},
                       {"expires_at", serverTime(now.addSecs(bundleLifetimeSeconds)).toStdString()},
                       {"pin_salt", counter["pinSalt"]},
                       {"card_salt", counter["cardSalt"]},
                       {"pin_iterations", counter["pinIterations"]},
                       {"staff", people}});
    }
    if (path == u"counter/offline-report" && request.method == "POST") {
        const Json& events = json::member(body, "events");
        const QString reportId = textOf(json::member(body, "report_id"));
        if (reportId.isEmpty()) return refuse(QStringLiteral("error_report_id_required"), 422);
        // A report sent again under its id is taken once: nothing new is accepted.
        if (_counterReports.contains(reportId)) return ok(Json{{"accepted", 0}});
        // Only the number of events is kept, not their content. Events that are not an array count
        // as 0, yet the report id is still recorded, so sending it again with real events also
        // accepts 0.
        const int taken = events.is_array() ? int(events.size()) : 0;
        _counterReports.insert(reportId, taken);
        return ok(Json{{"accepted", taken}});
    }
    return refuse(QStringLiteral("not_found"), 404);
}

}  // namespace vyk::test
