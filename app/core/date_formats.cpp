/*
 * Builds date formats for a locale and formats wall-clock times with them. The day and date-time
 * formats share one cache and skeletonFormat() keeps another; both hand out formatters around a
 * shared, read-only Impl built on first request. An Impl holds either an ICU formatter or just a
 * pattern for Qt. The fixed day-first pattern is the fallback at the steps where ICU can fail, so
 * a caller still gets a working formatter.
 */
#include "core/date_formats.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <limits>
#include <mutex>

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "domain/date_time.h"

namespace vyk {

struct DateFormatter::Impl {
    QString pattern;
    /// Set when ICU built the pattern; the fixed patterns are formatted by Qt,
    /// whose syntax agrees with CLDR for them.
    std::unique_ptr<icu::SimpleDateFormat> icu;
    /// ICU formatters are not safe to share between threads formatting at once.
    mutable std::mutex formatting;
};

namespace {

enum class Kind { day, dateTime, dateTimeSec };

QString fixedPattern(Kind kind) {
    switch (kind) {
        case Kind::day:
            return QStringLiteral("dd/MM/yyyy");
        case Kind::dateTime:
            return QStringLiteral("dd/MM/yyyy HH:mm");
        case Kind::dateTimeSec:
            return QStringLiteral("dd/MM/yyyy HH:mm:ss");
    }
    // Reached only by a value outside the enum.
    return QStringLiteral("dd/MM/yyyy");
}

/// ICU's calendar turns Julian before October 1582; our dates (and Qt's)
/// are Gregorian all the way back, so year 1 reads 1 January and not 3.
void useProlepticGregorian(icu::SimpleDateFormat& formatter, const icu::Locale& locale) {
    // The new calendar copies the formatter's time zone, so the zone must be set before this is
    // called. If ICU reports an error, the formatter keeps the calendar it had.
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(formatter.getTimeZone().clone(), locale, status);
    if (U_FAILURE(status)) return;
    // With the changeover at the most negative double, the dates to be formatted all fall on the
    // Gregorian side.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    if (U_FAILURE(status)) return;
    // The formatter takes ownership, hence release().
    formatter.adoptCalendar(calendar.release());
}

// Both types hold UTF-16, so the units are copied without conversion. The length is passed because
// the buffer need not end in a null.
QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

/// The best pattern for a skeleton in the locale; empty when ICU gives none.
QString generated(icu::DateTimePatternGenerator& generator, const char16_t* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator.getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status)) return {};
    return fromIcu(pattern);
}

std::shared_ptr<const DateFormatter::Impl> build(const QString& localeName, Kind kind) {
    auto fixed = std::make_shared<DateFormatter::Impl>();
    fixed->pattern = fixedPattern(kind);
    // Names such as vi or vi_VN, in any letter case, use the fixed pattern and never reach ICU.
    if (localeName.toLower().startsWith(QLatin1String("vi"))) return fixed;

    const icu::Locale locale(localeName.toUtf8().constData());
    if (locale.isBogus()) return fixed;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return fixed;

    QString pattern = generated(*generator, u"yMd");
    if (pattern.isEmpty()) return fixed;
    if (kind != Kind::day) {
        // Date and time are generated apart and joined with a blank, so the date comes first in
        // every locale. One combined skeleton would leave the order and the separator to the
        // locale.
        const QString time = generated(*generator, kind == Kind::dateTime ? u"Hm" : u"Hms");
        if (time.isEmpty()) return fixed;
        pattern += QLatin1Char(' ') + time;
    }
    const icu::UnicodeString icuPattern(reinterpret_cast<const char16_t*>(pattern.utf16()),
                                        static_cast<int32_t>(pattern.size()));
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icuPattern, locale, status);
    if (U_FAILURE(status)) return fixed;
    // Wall times are computed by us and handed over as if they were UTC, so
    // ICU and Qt never disagree about the local zone.
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    useProlepticGregorian(*formatter, locale);

    // A second Impl, so that the early returns above hand out the plain fallback and never one
    // that is half filled.
    auto impl = std::make_shared<DateFormatter::Impl>();
    impl->pattern = pattern;
    impl->icu = std::move(formatter);
    return impl;
}

/// A formatter of ICU's pattern for `pattern` in the locale; null when ICU refuses it.
std::shared_ptr<const DateFormatter::Impl> icuFormatter(const icu::Locale& locale, const QString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString icuPattern(reinterpret_cast<const char16_t*>(pattern.utf16()),
                                        static_cast<int32_t>(pattern.size()));
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icuPattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    useProlepticGregorian(*formatter, locale);
    auto impl = std::make_shared<DateFormatter::Impl>();
    impl->pattern = pattern;
    impl->icu = std::move(formatter);
    return impl;
}

// Has no exception for Vietnamese, unlike build(). The skeletons keep the caller's order and are
// joined with blanks.
std::shared_ptr<const DateFormatter::Impl> buildFromSkeletons(const QString& localeName, const QStringList& skeletons) {
    auto fixed = std::make_shared<DateFormatter::Impl>();
    fixed->pattern = fixedPattern(Kind::dateTimeSec);
    const icu::Locale locale(localeName.toUtf8().constData());
    if (locale.isBogus()) return fixed;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return fixed;
    QStringList parts;
    for (const QString& skeleton : skeletons) {
        // utf16() ends in a null, which UnicodeString relies on when it is given no length.
        const QString part = generated(*generator, reinterpret_cast<const char16_t*>(skeleton.utf16()));
        // One skeleton without a pattern gives up the whole format for the fixed one, rather than
        // showing a date with a part missing.
        if (part.isEmpty()) return fixed;
        parts << part;
    }
    auto impl = icuFormatter(locale, parts.join(QLatin1Char(' ')));
    return impl ? impl : fixed;
}

DateFormatter cached(const QString& localeName, Kind kind) {
    // Building a generator costs milliseconds; screens ask on every repaint.
    static QHash<QString, std::shared_ptr<const DateFormatter::Impl>> cache;
    static std::mutex guard;
    // Held during the build as well, so two threads asking for the same new format build it once.
    // Entries are not removed, and each locale stays in memory until exit.
    const std::lock_guard lock(guard);
    // The kind goes in as its number: the date-time format for en has the key 1|en.
    const QString key = QString::number(static_cast<int>(kind)) + QLatin1Char('|') + localeName;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, build(localeName, kind));
    return DateFormatter(*it);
}

}  // namespace

QString DateFormatter::pattern() const {
    return _impl->pattern;
}

QString DateFormatter::format(const DateTime& value) const {
    if (!_impl->icu) return value.toQDateTime().toString(_impl->pattern);
    // Adds the offset, because the formatter's zone is UTC: 00:30 UTC at an offset of +7 hours
    // gets 25200000 ms more and prints as 07:30.
    const double wallMillis =
        static_cast<double>(value.millisecondsSinceEpoch()) + 1000.0 * value.offsetFromUtcSeconds();
    icu::UnicodeString out;
    // The lock belongs to the shared Impl, so formatters from the same cache entry wait for each
    // other. The Qt path above does not take it.
    const std::lock_guard lock(_impl->formatting);
    _impl->icu->format(wallMillis, out);
    return fromIcu(out);
}

QString DateFormatter::format(const QDateTime& value) const {
    return format(DateTime::fromQDateTime(value));
}

DateFormatter skeletonFormat(const QString& localeName, const QStringList& skeletons) {
    static QHash<QString, std::shared_ptr<const DateFormatter::Impl>> cache;
    static std::mutex guard;
    const std::lock_guard lock(guard);
    // The order of the skeletons is part of the key, since it decides the output: yMd,Hm|en and
    // Hm,yMd|en are separate entries.
    const QString key = skeletons.join(QLatin1Char(',')) + QLatin1Char('|') + localeName;
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.insert(key, buildFromSkeletons(localeName, skeletons));
    return DateFormatter(*it);
}

DateFormatter dayFormat(const QString& localeName) {
    return cached(localeName, Kind::day);
}

DateFormatter dateTimeFormat(const QString& localeName) {
    return cached(localeName, Kind::dateTime);
}

DateFormatter dateTimeSecFormat(const QString& localeName) {
    return cached(localeName, Kind::dateTimeSec);
}

}  // namespace vyk
