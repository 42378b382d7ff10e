/*
 * Turns loosely typed JSON values into text, integers and date-times. The other readers fall back
 * on _strOrNull(), so an integer sent as a string is still read.
 */
#include "domain/qr/payment_qr_json.h"

#include <cmath>
#include <limits>

#include "domain/json.h"

namespace vyk::payment_qr {

std::optional<QString> _strOrNull(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (const auto text = json::text(value)) return text;
    return json::dumpString(value);
}

std::int64_t _int(const Json& value) {
    if (const auto number = json::truncatedInteger(value)) return *number;
    // The text " 42 " gives 42; null becomes an empty text, which does not parse and gives 0.
    const QString text = _strOrNull(value).value_or(QString()).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    return ok ? number : 0;
}

std::optional<std::int64_t> _intOrNull(const Json& value) {
    if (value.is_null()) return std::nullopt;
    // Unreadable text gives 0 here, not nullopt.
    return _int(value);
}

std::optional<DateTime> parseServerDateTime(const Json& value) {
    const auto text = _strOrNull(value);
    if (!text || text->isEmpty()) return std::nullopt;
    return DateTime::tryParse(*text);
}

}  // namespace vyk::payment_qr
