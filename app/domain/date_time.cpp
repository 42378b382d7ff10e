#include "domain/date_time.h"

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <optional>
#include <string_view>

namespace vyk {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool validFields(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 &&
           minute >= 0 && minute <= 59 && second >= 0 && second <= 59 && ms >= 0 && ms <= 999 && us >= 0 && us <= 999 &&
           year >= -271820 && year <= 275759;
}

// Microseconds since the epoch of wall-clock fields read as UTC.
std::int64_t utcMicros(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    const std::int64_t days = daysFromCivil(year, month, day);
    return days * kMicrosPerDay + ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * kMicrosPerSecond +
           static_cast<std::int64_t>(ms) * 1000 + us;
}

// Offset of local time from UTC at the given UTC instant, in seconds, as the
// C library's local time gives it.
int lookUpLocalOffset(std::int64_t millis) {
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime).offsetFromUtc();
}

// Offset of local time from UTC at the given UTC instant, in seconds. The
// look-up costs far more than the rest of a date's reading, so the offsets of
// the last few hours are kept: an hour whose first and last millisecond have
// the same offset has it throughout (the zone never changes and changes back
// within one hour); an hour with a change in it is always looked up.
int localOffsetAt(std::int64_t micros) {
    constexpr std::int64_t kHourMillis = 3600000;
    struct KeptHour {
        std::int64_t hour = std::numeric_limits<std::int64_t>::min();
        int offset = 0;
    };
    thread_local std::array<KeptHour, 8> kept{};
    thread_local std::size_t nextSlot = 0;
    const std::int64_t millis = floorDiv(micros, 1000);
    const std::int64_t hour = floorDiv(millis, kHourMillis);
    for (const KeptHour& entry : kept) {
        if (entry.hour == hour) return entry.offset;
    }
    const int offset = lookUpLocalOffset(millis);
    if (lookUpLocalOffset(hour * kHourMillis) != offset || lookUpLocalOffset((hour + 1) * kHourMillis - 1) != offset) {
        return offset;
    }
    kept[nextSlot] = KeptHour{.hour = hour, .offset = offset};
    nextSlot = (nextSlot + 1) % kept.size();
    return offset;
}

std::int64_t localMicros(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    // Guess with the offset at the wall time read as UTC, then correct once:
    // enough for every zone whose offset changes at most once around a date.
    const std::int64_t wall = utcMicros(year, month, day, hour, minute, second, ms, us);
    std::int64_t guess = wall - static_cast<std::int64_t>(localOffsetAt(wall)) * kMicrosPerSecond;
    guess = wall - static_cast<std::int64_t>(localOffsetAt(guess)) * kMicrosPerSecond;
    return guess;
}

/// The fields of an ISO-8601 text, as read before any range check.
struct IsoFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0, us = 0;
    bool zoned = false;
    int offsetSign = 0;  // 0 without offset ("Z" or none), else +1 or -1
    int offsetHours = 0, offsetMinutes = 0;
};

/// Reads the text through `at` while it follows the forms below.
class IsoCursor {
public:
    IsoCursor(std::string_view text, std::size_t at = 0) : _text(text), _at(at) {}

    bool atEnd() const { return _at == _text.size(); }
    std::size_t position() const { return _at; }
    bool digitAt(std::size_t offset) const {
        return _at + offset < _text.size() && _text[_at + offset] >= '0' && _text[_at + offset] <= '9';
    }
    bool take(char c) {
        if (_at >= _text.size() || _text[_at] != c) return false;
        ++_at;
        return true;
    }
    /// Exactly `count` digits as a number, or nothing taken.
    std::optional<int> digits(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!digitAt(i)) return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) value = value * 10 + (_text[_at + i] - '0');
        _at += count;
        return value;
    }
    /// One or more digits; gives the first six, padded with zeros to six.
    std::optional<int> fractionMicros() {
        if (!digitAt(0)) return std::nullopt;
        int value = 0;
        int used = 0;
        while (digitAt(0)) {
            if (used < 6) {
                value = value * 10 + (_text[_at] - '0');
                ++used;
            }
            ++_at;
        }
        for (; used < 6; ++used) value *= 10;
        return value;
    }

private:
    std::string_view _text;
    std::size_t _at;
};

/// The time and zone after the date: [(" "|"T") hh [":"? mm [":"? ss
/// [("."|",") digits]]] [" "? ("Z"|"z") | " "? ("+"|"-") hh [":"? mm]]], then
/// the end. Each part is taken whenever it can be: nothing that follows it
/// could start with what it takes.
bool readTimeAndZone(IsoCursor& in, IsoFields& f) {
    if (in.atEnd()) return true;
    if (!in.take(' ') && !in.take('T')) return false;
    const auto hour = in.digits(2);
    if (!hour) return false;
    f.hour = *hour;
    IsoCursor afterHour = in;
    in.take(':');
    if (const auto minute = in.digits(2)) {
        f.minute = *minute;
        IsoCursor afterMinute = in;
        in.take(':');
        if (const auto second = in.digits(2)) {
            f.second = *second;
            IsoCursor afterSecond = in;
            if (in.take('.') || in.take(',')) {
                const auto micros = in.fractionMicros();
                if (!micros) return false;
                f.ms = *micros / 1000;
                f.us = *micros % 1000;
            } else {
                in = afterSecond;
            }
        } else {
            in = afterMinute;
        }
    } else {
        in = afterHour;
    }
    if (in.atEnd()) return true;
    in.take(' ');
    f.zoned = true;
    if (in.take('Z') || in.take('z')) return in.atEnd();
    if (in.take('+')) {
        f.offsetSign = 1;
    } else if (in.take('-')) {
        f.offsetSign = -1;
    } else {
        return false;
    }
    const auto offsetHours = in.digits(2);
    if (!offsetHours) return false;
    f.offsetHours = *offsetHours;
    if (in.atEnd()) return true;
    in.take(':');
    const auto offsetMinutes = in.digits(2);
    if (!offsetMinutes) return false;
    f.offsetMinutes = *offsetMinutes;
    return in.atEnd();
}

/// Reads ["+"|"-"] yyyy[yy] "-"? MM "-"? dd and what readTimeAndZone takes.
/// The year takes as many of its four to six digits as lets the rest read
/// (most first), so "2026011512" is year 202601 (and then out of range).
std::optional<IsoFields> readIso(std::string_view text) {
    IsoCursor start(text);
    int sign = 1;
    if (start.take('-')) {
        sign = -1;
    } else {
        start.take('+');
    }
    for (std::size_t yearDigits = 6; yearDigits >= 4; --yearDigits) {
        IsoCursor in = start;
        IsoFields f;
        const auto year = in.digits(yearDigits);
        if (!year) continue;
        in.take('-');
        const auto month = in.digits(2);
        if (!month) continue;
        in.take('-');
        const auto day = in.digits(2);
        if (!day) continue;
        f.year = sign * *year;
        f.month = *month;
        f.day = *day;
        if (readTimeAndZone(in, f)) return f;
    }
    return std::nullopt;
}

QString pad(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

}  // namespace

DateTime DateTime::now() {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime(micros, false);
}

DateTime DateTime::nowUtc() {
    return now().toUtc();
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool utc) {
    return DateTime(micros, utc);
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t millis, bool utc) {
    return DateTime(millis * 1000, utc);
}

std::int64_t DateTime::millisecondsSinceEpoch() const {
    return floorDiv(_micros, 1000);
}

std::optional<DateTime> DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                                        int microsecond) {
    if (!validFields(year, month, day, hour, minute, second, millisecond, microsecond)) return std::nullopt;
    return DateTime(localMicros(year, month, day, hour, minute, second, millisecond, microsecond), false);
}

std::optional<DateTime> DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                                      int microsecond) {
    if (!validFields(year, month, day, hour, minute, second, millisecond, microsecond)) return std::nullopt;
    return DateTime(utcMicros(year, month, day, hour, minute, second, millisecond, microsecond), true);
}

std::optional<DateTime> DateTime::tryParse(const QString& text) {
    return tryParse(text.toStdString());
}

std::optional<DateTime> DateTime::tryParse(std::string_view text) {
    if (text.size() > 64) return std::nullopt;
    const std::optional<IsoFields> f = readIso(text);
    if (!f) return std::nullopt;
    if (!validFields(f->year, f->month, f->day, f->hour, f->minute, f->second, f->ms, f->us)) return std::nullopt;
    if (!f->zoned)
        return DateTime(localMicros(f->year, f->month, f->day, f->hour, f->minute, f->second, f->ms, f->us), false);

    std::int64_t micros = utcMicros(f->year, f->month, f->day, f->hour, f->minute, f->second, f->ms, f->us);
    if (f->offsetSign != 0) {
        if (f->offsetHours > 23 || f->offsetMinutes > 59) return std::nullopt;
        const std::int64_t offset =
            (static_cast<std::int64_t>(f->offsetHours) * 60 + f->offsetMinutes) * 60 * kMicrosPerSecond;
        micros -= f->offsetSign * offset;
    }
    return DateTime(micros, true);
}

DateTime DateTime::fromQDateTime(const QDateTime& value) {
    const bool utc =
        value.timeSpec() == Qt::UTC || value.timeSpec() == Qt::OffsetFromUTC || value.timeSpec() == Qt::TimeZone;
    return DateTime(value.toMSecsSinceEpoch() * 1000, utc);
}

QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), _utc ? Qt::UTC : Qt::LocalTime);
}

int DateTime::offsetFromUtcSeconds() const {
    return _utc ? 0 : localOffsetAt(_micros);
}

DateTime::Fields DateTime::fields() const {
    const std::int64_t wall = _micros + static_cast<std::int64_t>(offsetFromUtcSeconds()) * kMicrosPerSecond;
    const std::int64_t days = floorDiv(wall, kMicrosPerDay);
    std::int64_t rest = wall - days * kMicrosPerDay;
    Fields f;
    civilFromDays(days, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / (3600 * kMicrosPerSecond));
    rest %= 3600 * kMicrosPerSecond;
    f.minute = static_cast<int>(rest / (60 * kMicrosPerSecond));
    rest %= 60 * kMicrosPerSecond;
    f.second = static_cast<int>(rest / kMicrosPerSecond);
    rest %= kMicrosPerSecond;
    f.millisecond = static_cast<int>(rest / 1000);
    f.microsecond = static_cast<int>(rest % 1000);
    // 1970-01-01 was a Thursday (4).
    f.weekday = static_cast<int>(((days % 7) + 7 + 3) % 7) + 1;
    return f;
}

QString DateTime::toIso8601() const {
    const Fields f = fields();
    QString year = f.year >= 0 && f.year <= 9999
                       ? pad(f.year, 4)
                       : (f.year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(std::abs(f.year), 6);
    QString text = year + u'-' + pad(f.month, 2) + u'-' + pad(f.day, 2) + u'T' + pad(f.hour, 2) + u':' +
                   pad(f.minute, 2) + u':' + pad(f.second, 2) + u'.' + pad(f.millisecond, 3);
    if (f.microsecond != 0) text += pad(f.microsecond, 3);
    if (_utc) text += u'Z';
    return text;
}

}  // namespace vyk
