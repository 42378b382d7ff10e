#include "domain/date_time.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <regex>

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

// Offset of local time from UTC at the given UTC instant, in seconds.
int localOffsetAt(std::int64_t micros) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(floorDiv(micros, 1000), Qt::LocalTime);
    return at.offsetFromUtc();
}

std::int64_t localMicros(int year, int month, int day, int hour, int minute, int second, int ms, int us) {
    // Guess with the offset at the wall time read as UTC, then correct once:
    // enough for every zone whose offset changes at most once around a date.
    const std::int64_t wall = utcMicros(year, month, day, hour, minute, second, ms, us);
    std::int64_t guess = wall - static_cast<std::int64_t>(localOffsetAt(wall)) * kMicrosPerSecond;
    guess = wall - static_cast<std::int64_t>(localOffsetAt(guess)) * kMicrosPerSecond;
    return guess;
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
    // date [sep time [fraction]] [zone]; separators inside date and time optional.
    static const std::regex pattern(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
    if (text.size() > 64) return std::nullopt;
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(text.begin(), text.end(), m, pattern)) return std::nullopt;
    auto number = [&](int group) { return m[group].matched ? std::stoi(m[group].str()) : 0; };
    const int year = number(1);
    const int month = number(2);
    const int day = number(3);
    const int hour = number(4);
    const int minute = number(5);
    const int second = number(6);
    int ms = 0;
    int us = 0;
    if (m[7].matched) {
        std::string fraction = m[7].str().substr(0, 6);
        fraction.append(6 - fraction.size(), '0');
        const int micros = std::stoi(fraction);
        ms = micros / 1000;
        us = micros % 1000;
    }
    if (!validFields(year, month, day, hour, minute, second, ms, us)) return std::nullopt;
    if (!m[8].matched) return DateTime(localMicros(year, month, day, hour, minute, second, ms, us), false);

    std::int64_t micros = utcMicros(year, month, day, hour, minute, second, ms, us);
    if (m[9].matched) {
        const int offsetHours = number(10);
        const int offsetMinutes = number(11);
        if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        const std::int64_t offset =
            (static_cast<std::int64_t>(offsetHours) * 60 + offsetMinutes) * 60 * kMicrosPerSecond;
        micros += m[9].str() == "-" ? offset : -offset;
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
