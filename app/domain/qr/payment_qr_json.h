#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "domain/date_time.h"
#include "domain/json_fwd.h"

// Tolerant readers shared by the payment-QR records. They never throw.
namespace vyk::payment_qr {

/// Text form of a value: a string as it is, anything else as written in JSON;
/// nullopt for null or absent.
std::optional<QString> _strOrNull(const Json& value);
/// A number's integer part (cut toward zero); any other value's text form
/// read as a whole number; 0 when unreadable ("12.5" as text gives 0).
std::int64_t _int(const Json& value);
/// nullopt for null or absent, else _int.
std::optional<std::int64_t> _intOrNull(const Json& value);
/// An ISO-8601 date-time as parsed (UTC stays UTC); nullopt for null, empty
/// or unreadable values.
std::optional<DateTime> parseServerDateTime(const Json& value);

}  // namespace vyk::payment_qr
