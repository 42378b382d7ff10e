/*
 * Reads single fields of a stored JSON object, each getter fetching the member through value() and
 * falling back when it cannot be used. Null and missing members fall back silently, while a wrong
 * type goes through problem().
 */
#include "core/settings_field_reader.h"

#include <cmath>

#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

SettingsFieldReader::SettingsFieldReader(const Json& object, QString prefix, QStringList* problems)
    : _object(object), _prefix(std::move(prefix)), _problems(problems) {}

const Json& SettingsFieldReader::value(const char* key) const {
    return json::member(_object, key);
}

// The full path is logged even when no list was given to collect it.
void SettingsFieldReader::problem(const char* key) const {
    const QString path = keyPath(key);
    log::warn(QStringLiteral("core"), QStringLiteral("settings field %1 has the wrong type, default used").arg(path));
    if (_problems) _problems->append(path);
}

QString SettingsFieldReader::text(const char* key, const QString& fallback) const {
    const Json& v = value(key);
    if (v.is_null()) return fallback;
    if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>());
    problem(key);
    return fallback;
}

bool SettingsFieldReader::boolean(const char* key, bool fallback) const {
    const Json& v = value(key);
    if (v.is_null()) return fallback;
    if (v.is_boolean()) return v.get<bool>();
    problem(key);
    return fallback;
}

std::int64_t SettingsFieldReader::integer(const char* key, std::int64_t fallback) const {
    const Json& v = value(key);
    if (v.is_null()) return fallback;
    if (v.is_number_integer()) {
        // Values above INT64_MAX are caught before the conversion, which would turn
        // 18446744073709551615 into -1.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
            problem(key);
            return fallback;
        }
        return v.get<std::int64_t>();
    }
    if (v.is_number_float()) {
        // 9100.0 loses nothing as 9100; 9100.5 has no integer reading.
        const double d = v.get<double>();
        // The limit lies below 2^53 (9007199254740992), up to which a double holds each integer
        // exactly. Infinity, NaN and 1e16 are noted as problems.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9.0e15) return static_cast<std::int64_t>(d);
    }
    problem(key);
    return fallback;
}

// Returns the raw name; matching it to a value is left to the calling template.
std::optional<QString> SettingsFieldReader::enumText(const char* key) const {
    const Json& v = value(key);
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return QString::fromStdString(v.get_ref<const std::string&>());
    problem(key);
    return std::nullopt;
}

}  // namespace vyk
