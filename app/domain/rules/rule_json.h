#pragma once

// Readers shared by the rule bundle's JSON forms. Include in .cpp files only.
#include <cstdint>
#include <string_view>
#include <vector>

#include <QString>

#include "domain/errors/rule_bundle_format_error.h"
#include "domain/json.h"

namespace vyk::rule_json {

/// Text of a member: its plain text form, `fallback` when missing or null.
inline QString text(const Json& object, std::string_view key, const QString& fallback = {}) {
    return json::textOr(json::member(object, key), fallback);
}

/// Text of `key`, or of `alternative` when `key` is missing or null, trimmed.
inline QString idText(const Json& object, std::string_view key, std::string_view alternative) {
    const Json& value = json::member(object, key);
    return json::textOr(value.is_null() ? json::member(object, alternative) : value).trimmed();
}

/// The elements of an array member that are objects; empty when missing or
/// null; throws when present with another type.
inline std::vector<const Json*> objects(const Json& object, std::string_view key) {
    const Json& value = json::member(object, key);
    std::vector<const Json*> result{};
    if (value.is_null()) return result;
    if (!value.is_array()) throw RuleBundleFormatError("\"" + std::string(key) + "\" is not an array");
    for (const Json& element : value)
        if (element.is_object()) result.push_back(&element);
    return result;
}

/// Ids of an array member: each element's text trimmed, empty ones dropped;
/// empty when the value is no array.
inline QStringList ids(const Json& object, std::string_view key) {
    const Json& value = json::member(object, key);
    QStringList result{};
    if (!value.is_array()) return result;
    for (const Json& element : value) {
        const QString id = json::textOr(element).trimmed();
        if (!id.isEmpty()) result.push_back(id);
    }
    return result;
}

/// JSON true, or a value whose text is "1".
inline bool truthy(const Json& value) {
    return (value.is_boolean() && value.get<bool>()) || json::text(value) == QStringLiteral("1");
}

/// A whole number written in plain digits (with an optional sign); 0 for
/// anything else, so 3 and "3" give 3 while 3.0 gives 0.
inline std::int64_t wholeNumber(const QString& text) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'-' || c == u'+'))) return 0;
    }
    const qlonglong value = trimmed.toLongLong(&ok);
    return ok ? value : 0;
}

inline Json idArray(const QStringList& ids) {
    Json array = Json::array();
    for (const QString& id : ids) array.push_back(json::fromQString(id));
    return array;
}

}  // namespace vyk::rule_json
