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
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double v = std::trunc(value.get<double>());
        if (std::isnan(v)) return 0;
        if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
        if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(v);
    }
    const QString text = _strOrNull(value).value_or(QString()).trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok, 10);
    return ok ? number : 0;
}

std::optional<std::int64_t> _intOrNull(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return _int(value);
}

std::optional<DateTime> parseServerDateTime(const Json& value) {
    const auto text = _strOrNull(value);
    if (!text || text->isEmpty()) return std::nullopt;
    return DateTime::tryParse(*text);
}

}  // namespace vyk::payment_qr
