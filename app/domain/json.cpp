/*
 * Converts between JSON text, the Json tree and the program's own value types. Text goes to the
 * quick reader first and, if that gives up, to the library's parser. The readers build on one
 * another: flag and textOr use text, while integer passes floats and strings through decimal. A
 * value of an unsuitable kind gives nullopt or the caller's fallback, so a lookup of an absent
 * member can be passed straight to a reader.
 */
#include "domain/json.h"

#include <cmath>
#include <limits>

#include "domain/json_quick_reader.h"

namespace vyk::json {

namespace {
// One null that lives as long as the process, so member can return a reference even when it finds
// nothing.
const Json& nullJson() {
    static const Json value;
    return value;
}
}  // namespace

std::optional<Json> parse(std::string_view text) {
    // Most text read here is this system's own: the quick reader takes it.
    if (std::optional<Json> quick = quickRead(text)) return quick;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<Json> parse(const QByteArray& text) {
    return parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

std::optional<Json> parse(const QString& text) {
    return parse(text.toUtf8());
}

QByteArray dump(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString dumpString(const Json& value) {
    return QString::fromUtf8(dump(value));
}

// The result refers into the object itself when the key is found, so it must not outlive that
// object.
const Json& member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullJson();
    const auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

std::optional<QString> text(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_number() || value.is_boolean()) return QString::fromStdString(value.dump());
    return std::nullopt;
}

QString textOr(const Json& value, const QString& fallback) {
    return text(value).value_or(fallback);
}

std::optional<Decimal> decimal(const Json& value) {
    // Goes through the digits rather than a double, which could not hold every 64-bit integer
    // exactly.
    if (value.is_number_integer()) return Decimal::parse(value.dump());
    if (value.is_number_float()) return Decimal::fromDouble(value.get<double>());
    if (value.is_string())
        return Decimal::tryParse(QString::fromStdString(value.get_ref<const std::string&>()).trimmed());
    return std::nullopt;
}

Decimal decimalOr(const Json& value, const Decimal& fallback) {
    return decimal(value).value_or(fallback);
}

std::optional<std::int64_t> integer(const Json& value) {
    // Tested first because is_number_integer is also true for unsigned values, and reading one
    // above INT64_MAX as signed would change it.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float() || value.is_string()) {
        const auto d = decimal(value);
        // "12.0" passes as 12, while "12.5" gives nullopt instead of being cut.
        if (!d || !d->isInteger()) return std::nullopt;
        return d->toInt64();
    }
    return std::nullopt;
}

std::int64_t integerOr(const Json& value, std::int64_t fallback) {
    return integer(value).value_or(fallback);
}

std::int64_t truncatedInteger(double value) {
    const double whole = std::trunc(value);
    if (std::isnan(whole)) return 0;
    constexpr double limit = 9.2233720368547758e18;  // 2^63
    // INT64_MAX has no exact double and would round up to 2^63, so the test is against 2^63
    // itself. Casting a double outside the range is undefined.
    if (whole >= limit) return std::numeric_limits<std::int64_t>::max();
    if (whole <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(whole);
}

std::optional<std::int64_t> truncatedInteger(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return truncatedInteger(value.get<double>());
    return std::nullopt;
}

bool flag(const Json& value) {
    // The number 1 and the string "1" count; true reads as "true" and 1.0 as "1.0", so neither
    // does.
    return text(value) == QStringLiteral("1");
}

std::optional<DateTime> dateTime(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return DateTime::tryParse(std::string_view(value.get_ref<const std::string&>()));
}

Json fromQString(const QString& value) {
    return Json(value.toStdString());
}

Json decimalText(const Decimal& value) {
    return Json(value.toStdString());
}

Json optionalText(const std::optional<QString>& value) {
    return value ? fromQString(*value) : Json(nullptr);
}

}  // namespace vyk::json
