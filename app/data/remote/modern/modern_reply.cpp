/*
 * Reads values out of decoded JSON replies and throws a ModernReplyTypeError when a value has the
 * wrong kind. Null and missing are treated alike: list and object readers give a shared empty
 * value, the opt readers give no value. Most results are references into the reply or into static
 * values, so the response must outlive them.
 */
#include "data/remote/modern/modern_reply.h"

#include "data/remote/http_response.h"
#include "domain/ids.h"
#include "domain/json.h"

namespace vyk::modern {

namespace {

// Static, so a reference to it stays valid after the call returns.
const Json& modernNullJson() {
    static const Json value;
    return value;
}

// A number 5 under the key "name" read as text gives "name: expected a text, got number".
[[noreturn]] void wrongKind(std::string_view what, std::string_view expected, const Json& value) {
    throw ModernReplyTypeError(std::string(what) + ": expected " + std::string(expected) + ", got " +
                               value.type_name());
}

}  // namespace

const Json& body(const HttpResponse& response) {
    return response.json ? *response.json : modernNullJson();
}

const Json& arrayOf(const Json& reply, std::string_view what) {
    static const Json empty = Json::array();
    if (reply.is_null()) return empty;
    if (!reply.is_array()) wrongKind(what, "a list", reply);
    return reply;
}

const Json& objectOf(const Json& reply, std::string_view what) {
    static const Json empty = Json::object();
    if (reply.is_null()) return empty;
    if (!reply.is_object()) wrongKind(what, "an object", reply);
    return reply;
}

const Json& requireObject(const Json& element, std::string_view what) {
    // Unlike objectOf, null throws here too: a null element in a list is not taken for an empty
    // record.
    if (!element.is_object()) wrongKind(what, "an object", element);
    return element;
}

const Json& at(const Json& object, std::string_view key) {
    return json::member(object, key);
}

const Json& first(const Json& object, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        const Json& value = json::member(object, key);
        // Only null moves on to the next key; an empty text, 0 or false ends the search and is
        // returned.
        if (!value.is_null()) return value;
    }
    return modernNullJson();
}

QString recordId(const Json& value) {
    return asId(value);
}

QString textForm(const Json& value, const QString& fallback) {
    return json::textOr(value, fallback);
}

std::optional<QString> optText(const Json& object, std::string_view key) {
    const Json& value = at(object, key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) wrongKind(key, "a text", value);
    return QString::fromStdString(value.get_ref<const std::string&>());
}

QString optTextOr(const Json& object, std::string_view key, const QString& fallback) {
    // The fallback replaces only an absent or null value; "" is kept and a wrong kind still
    // throws.
    return optText(object, key).value_or(fallback);
}

std::optional<bool> optBool(const Json& object, std::string_view key) {
    const Json& value = at(object, key);
    if (value.is_null()) return std::nullopt;
    if (!value.is_boolean()) wrongKind(key, "a truth value", value);
    return value.get<bool>();
}

std::optional<std::int64_t> optWhole(const Json& object, std::string_view key) {
    const Json& value = at(object, key);
    if (value.is_null()) return std::nullopt;
    // The check is on the JSON kind, so 3.0 throws although its value is whole.
    if (!value.is_number_integer()) wrongKind(key, "a whole number", value);
    auto number = json::integer(value);
    if (!number) wrongKind(key, "a whole number", value);
    return number;
}

Decimal amount(const Json& value) {
    return json::decimalOr(value, Decimal());
}

}  // namespace vyk::modern
