#pragma once

// JSON helpers shared by every reader and writer. Heavy: include in .cpp files.
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/json_fwd.h"

namespace vyk::json {

/// Parses JSON text; nullopt for malformed text. Never throws.
std::optional<Json> parse(const QByteArray& text);
std::optional<Json> parse(const QString& text);
std::optional<Json> parse(std::string_view text);

/// Compact text (no white space between tokens), UTF-8. Invalid UTF-8 in
/// strings is replaced rather than thrown on.
QByteArray dump(const Json& value);
QString dumpString(const Json& value);

/// The member `key` of an object, or null when the value is not an object or
/// lacks it.
const Json& member(const Json& object, std::string_view key);

/// Text form of a scalar: a string as it is, a number or bool as written in
/// JSON ("12", "1.5", "true"); null, absent, arrays and objects give nullopt.
std::optional<QString> text(const Json& value);
/// Like text(), with a fallback for null and non-scalars.
QString textOr(const Json& value, const QString& fallback = {});

/// A decimal from a number or a numeric text; nullopt otherwise.
std::optional<Decimal> decimal(const Json& value);
Decimal decimalOr(const Json& value, const Decimal& fallback = Decimal());

/// A whole number from an integer, an integral float or a numeric text.
std::optional<std::int64_t> integer(const Json& value);
std::int64_t integerOr(const Json& value, std::int64_t fallback = 0);

/// Any JSON number as a whole number: floats cut toward zero, values beyond
/// the 64-bit range saturated at its ends. Non-numbers give nullopt.
std::optional<std::int64_t> truncatedInteger(const Json& value);
/// A real number cut toward zero and saturated at the 64-bit ends; NaN gives 0.
std::int64_t truncatedInteger(double value);

/// Server flags are texts or numbers and count as true only when exactly "1".
bool flag(const Json& value);

/// A date-time from ISO-8601 text; nullopt otherwise.
std::optional<DateTime> dateTime(const Json& value);

/// JSON string from a QString, and back.
Json fromQString(const QString& value);
/// Decimal written as JSON text ("12.5").
Json decimalText(const Decimal& value);
/// Optional text: null when absent.
Json optionalText(const std::optional<QString>& value);

}  // namespace vyk::json
