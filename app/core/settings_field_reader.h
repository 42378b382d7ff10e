#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "domain/json_fwd.h"

namespace vyk {

/// Reads the fields of one stored settings object one by one. A missing or
/// null key gives the field's default; a value of the wrong JSON type gives
/// the default too, and its key (with the reader's prefix) is noted as a
/// problem, so one damaged field never costs the others.
class SettingsFieldReader {
public:
    /// `object` must outlive the reader. `prefix` names the object in problem
    /// keys ("receiptLayout." ...); `problems` collects them (may be null).
    SettingsFieldReader(const Json& object, QString prefix, QStringList* problems);

    QString text(const char* key, const QString& fallback = {}) const;
    bool boolean(const char* key, bool fallback) const;
    /// An integer, or a number without a fraction; anything else is a problem.
    std::int64_t integer(const char* key, std::int64_t fallback) const;
    /// A value name read by `byName`; a text naming no value gives the default
    /// quietly, any other JSON type is a problem.
    template <typename E, typename ByName>
    E enumeration(const char* key, E fallback, ByName byName) const {
        const std::optional<QString> name = enumText(key);
        if (!name) return fallback;
        return byName(*name).value_or(fallback);
    }
    /// Like enumeration(), but tells a missing or unknown name from a known one.
    template <typename E, typename ByName>
    std::optional<E> optionalEnumeration(const char* key, ByName byName) const {
        const std::optional<QString> name = enumText(key);
        if (!name) return std::nullopt;
        return byName(*name);
    }

    /// The member, or a null value when missing.
    const Json& value(const char* key) const;
    /// Notes `key` as a problem (used by callers with rules of their own).
    void problem(const char* key) const;
    QString keyPath(const char* key) const { return _prefix + QLatin1String(key); }

private:
    std::optional<QString> enumText(const char* key) const;

    const Json& _object;
    QString _prefix;
    QStringList* _problems;
};

}  // namespace vyk
