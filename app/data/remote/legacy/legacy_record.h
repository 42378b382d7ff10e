#pragma once

// Conversions of values found in a legacy reply record (a JSON object whose
// values are texts when it came from XML). A null pointer or a JSON null
// counts as absent.
#include <QString>
#include <optional>
#include <string_view>

#include "domain/decimal.h"
#include "domain/json_fwd.h"

namespace vyk::legacy {

/// Absent gives "", a text stays unchanged, anything else its text form.
QString idOf(const Json* value);
/// The value's text form, or `fallback` when absent.
QString textOr(const Json* value, const QString& fallback);
/// The value's text form, or nothing when absent.
std::optional<QString> textOrAbsent(const Json* value);
/// The value's text form read as a decimal; zero when absent or unreadable.
Decimal dec(const Json* value);
/// The value of the first key of `keys` that `_ci` finds.
const Json* firstOf(const Json& record, std::initializer_list<std::string_view> keys);

/// Decodes a reply with the large-id-safe decoder; throws std::runtime_error
/// for text that is not JSON.
Json decodeJson(const QString& text);

}  // namespace vyk::legacy
