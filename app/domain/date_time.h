#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

class QDateTime;
class QString;

namespace vyk {

/// An instant with microsecond precision and a flag that says whether it is
/// shown in UTC or in the process's local time zone. Two values are equal when
/// both the instant and the flag match; ordering compares instants only.
class DateTime {
public:
    struct Fields {
        int year = 1970;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
        int microsecond = 0;
        int weekday = 4;  ///< 1 = Monday … 7 = Sunday
    };

    /// The epoch, in UTC.
    DateTime() = default;

    static DateTime now();
    static DateTime nowUtc();
    static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc = false);
    static DateTime fromMillisecondsSinceEpoch(std::int64_t millis, bool utc = false);
    /// Local wall time; nullopt when a field is out of range.
    static std::optional<DateTime> local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                         int millisecond = 0, int microsecond = 0);
    static std::optional<DateTime> utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                       int millisecond = 0, int microsecond = 0);

    /// ISO-8601: "2024-03-05", "2024-03-05 14:30", "2024-03-05T14:30:00.123456",
    /// with "Z" or an offset ("+07:00", "+0700", "+07") giving a UTC value and
    /// no zone giving local time. Compact forms ("20240305T143000") are read too.
    static std::optional<DateTime> tryParse(std::string_view text);
    static std::optional<DateTime> tryParse(const QString& text);

    static DateTime fromQDateTime(const QDateTime& value);
    QDateTime toQDateTime() const;

    std::int64_t microsecondsSinceEpoch() const { return _micros; }
    std::int64_t millisecondsSinceEpoch() const;
    bool isUtc() const { return _utc; }
    DateTime toUtc() const { return fromMicrosecondsSinceEpoch(_micros, true); }
    DateTime toLocal() const { return fromMicrosecondsSinceEpoch(_micros, false); }

    DateTime addMicroseconds(std::int64_t micros) const { return fromMicrosecondsSinceEpoch(_micros + micros, _utc); }
    DateTime addMilliseconds(std::int64_t millis) const { return addMicroseconds(millis * 1000); }
    DateTime addSeconds(std::int64_t seconds) const { return addMicroseconds(seconds * 1000000); }
    /// Microseconds from `other` to this instant.
    std::int64_t microsecondsSince(const DateTime& other) const { return _micros - other._micros; }

    /// Calendar fields in this value's own zone (UTC or local).
    Fields fields() const;
    /// Offset of this value's zone from UTC at this instant, in seconds.
    int offsetFromUtcSeconds() const;

    /// "2024-03-05T14:30:00.000" (local), "2024-03-05T07:30:00.000Z" (UTC);
    /// microseconds are written only when not zero: "…:00.000123".
    QString toIso8601() const;

    bool isAtSameMomentAs(const DateTime& other) const { return _micros == other._micros; }
    bool operator==(const DateTime& other) const = default;
    std::weak_ordering operator<=>(const DateTime& other) const { return _micros <=> other._micros; }

private:
    DateTime(std::int64_t micros, bool utc) : _micros(micros), _utc(utc) {}

    std::int64_t _micros = 0;
    bool _utc = true;
};

}  // namespace vyk
