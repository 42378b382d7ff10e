#pragma once

// Readers of the intermediate JSON service's replies: exact (case-sensitive)
// keys, and values that must be of the kind a record expects. Heavy: include
// in .cpp files only.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "domain/decimal.h"
#include "domain/json_fwd.h"

namespace vyk {

struct HttpResponse;

/// A reply of the intermediate service holding a value of the wrong JSON kind
/// (a number where a text is expected, a list where an object is). Nothing of
/// the reply is used.
class ModernReplyTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace modern {

/// The decoded reply; a JSON null when there is none (an empty body).
const Json& body(const HttpResponse& response);
/// The reply as a list: null gives an empty list, anything else but a list
/// throws ModernReplyTypeError naming `what`.
const Json& arrayOf(const Json& reply, std::string_view what);
/// The reply as an object: null gives an empty object, anything else but an
/// object throws.
const Json& objectOf(const Json& reply, std::string_view what);
/// Throws unless `element` is an object.
const Json& requireObject(const Json& element, std::string_view what);

/// The member `key`; a JSON null when absent (or when `object` is no object).
const Json& at(const Json& object, std::string_view key);
/// The first of `keys` that is present and not null; a JSON null when none.
const Json& first(const Json& object, std::initializer_list<std::string_view> keys);

/// Absent gives "", a text stays, any other value gives its text form.
QString recordId(const Json& value);
/// The value's text form; `fallback` when absent (null, list or object).
QString textForm(const Json& value, const QString& fallback = {});
/// Absent stays absent, a text is taken, another kind throws.
std::optional<QString> optText(const Json& object, std::string_view key);
QString optTextOr(const Json& object, std::string_view key, const QString& fallback);
/// Absent stays absent, a truth value is taken, another kind throws.
std::optional<bool> optBool(const Json& object, std::string_view key);
/// Absent stays absent, a whole number is taken, another kind throws.
std::optional<std::int64_t> optWhole(const Json& object, std::string_view key);
/// The text form of any value read as a decimal, trimmed; zero when absent or
/// not a decimal.
Decimal amount(const Json& value);

}  // namespace modern
}  // namespace vyk
