/*
 * Reads the staff bundle for offline unlocking from JSON. The date, salts and iteration count are
 * checked before a bundle is built, and one bad value refuses it whole. The staff entries are read
 * leniently, each on its own.
 */
#include "domain/counter/counter_staff_bundle.h"

#include <nlohmann/json.hpp>

#include "domain/json.h"

namespace vyk {
namespace {

// Three days: 3 * 24 * 60 * 60 = 259200.
constexpr std::int64_t defaultLifetimeSeconds = 259200;
/// A larger count would stall every offline PIN check for minutes: a bundle
/// asking for it is refused rather than trusted.
constexpr std::int64_t maxPinIterations = 10'000'000;

QString trimmedText(const Json& map, std::string_view key) {
    return json::textOr(json::member(map, key)).trimmed();
}

std::optional<QString> hashOf(const Json& map, std::string_view key) {
    const QString hash = trimmedText(map, key).toLower();
    // An empty hash becomes nullopt, so a person without a PIN or card is told apart from one with
    // a hash.
    if (hash.isEmpty()) return std::nullopt;
    return hash;
}

/// A salt that does not decode counts as missing.
std::optional<QByteArray> saltOf(const Json& map, std::string_view key) {
    const Json& value = json::member(map, key);
    // get<std::string> throws on any other type, so this check must come first.
    if (!value.is_string()) return std::nullopt;
    // By default Qt skips invalid characters and would return a different salt without notice;
    // aborting makes the damage visible.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get<std::string>()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return std::nullopt;
    return decoded.decoded;
}

}  // namespace

CounterBundleStaff CounterBundleStaff::fromJson(const Json& map) {
    CounterBundleStaff person;
    person.userId = trimmedText(map, "user_id");
    person.userName = trimmedText(map, "user_name");
    person.fullName = trimmedText(map, "full_name");
    person.roleNames = counterTextList(json::member(map, "role_names"));
    for (const QString& key : counterTextList(json::member(map, "counter"))) person.keys.insert(key);
    const QString status = trimmedText(map, "pin_status");
    // A missing status leaves the default "none" in place.
    if (!status.isEmpty()) person.pinStatus = status;
    person.pinOfflineHash = hashOf(map, "pin_offline_hash");
    person.cardOfflineHash = hashOf(map, "card_offline_hash");
    return person;
}

std::optional<CounterStaffBundle> CounterStaffBundle::fromJson(const Json& map) {
    if (!map.is_object()) return std::nullopt;
    const auto generatedAt = json::dateTime(json::member(map, "generated_at"));
    // Required even when an expiry is given, although it is used only to derive a missing one.
    if (!generatedAt) return std::nullopt;
    auto pinSalt = saltOf(map, "pin_salt");
    auto cardSalt = saltOf(map, "card_salt");
    if (!pinSalt || !cardSalt) return std::nullopt;
    const auto iterations = json::integer(json::member(map, "pin_iterations"));
    // The upper limit also guarantees that the later cast to int loses nothing.
    if (!iterations || *iterations <= 0 || *iterations > maxPinIterations) return std::nullopt;

    CounterStaffBundle bundle;
    const auto expiresAt = json::dateTime(json::member(map, "expires_at"));
    bundle.expiresAt = expiresAt ? *expiresAt : generatedAt->addSeconds(defaultLifetimeSeconds);
    bundle.pinSalt = std::move(*pinSalt);
    bundle.cardSalt = std::move(*cardSalt);
    bundle.pinIterations = static_cast<int>(*iterations);
    const Json& staff = json::member(map, "staff");
    if (staff.is_array()) {
        // Entries that are not objects are skipped without refusing the bundle.
        for (const Json& item : staff)
            if (item.is_object()) bundle.staff.append(CounterBundleStaff::fromJson(item));
    }
    // The whole input is kept, including keys not read here, so the stored text can be parsed
    // again by this function.
    bundle.raw = json::dump(map);
    return bundle;
}

}  // namespace vyk
