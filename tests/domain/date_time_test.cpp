/*
 * Checks DateTime as an instant with microsecond precision and a flag that tells local from UTC.
 * Parsing is tested twice, by a table of texts with their ISO output and by comparing tryParse
 * with the regular expression in byPattern over many combined forms. Local offsets and conversions
 * are held against Qt's own date classes. Expectations with fixed local times need the process
 * zone to be UTC+7.
 */
#include "domain/date_time.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using vyk::DateTime;

namespace {

// Tests run with TZ=Asia/Ho_Chi_Minh (UTC+7, no daylight saving).

struct ParseCase {
    const char* input;
    const char* iso;  // toIso8601 of the result; null: refused
};

TEST(DateTime, ParsesTheIsoFormsTheServerAndFilesUse) {
    // Text without a zone stays local and prints without a suffix, while text with a zone is
    // turned into UTC: 00:15 at +01:00 becomes 23:15Z on the day before. Output has three fraction
    // digits, or six when there are microseconds, and a seventh input digit is cut, not rounded.
    const ParseCase cases[] = {
        {"2024-03-05", "2024-03-05T00:00:00.000"},
        {"2024-03-05 14:30", "2024-03-05T14:30:00.000"},
        {"2024-03-05T14:30:15", "2024-03-05T14:30:15.000"},
        {"2024-03-05T14:30:15.5", "2024-03-05T14:30:15.500"},
        {"2024-03-05T14:30:15.123456", "2024-03-05T14:30:15.123456"},
        {"2024-03-05T14:30:15.1234567", "2024-03-05T14:30:15.123456"},
        {"2024-03-05T14:30:15Z", "2024-03-05T14:30:15.000Z"},
        {"2024-03-05T14:30:15z", "2024-03-05T14:30:15.000Z"},
        {"2024-03-05T14:30:15+07:00", "2024-03-05T07:30:15.000Z"},
        {"2024-03-05T14:30:15+0700", "2024-03-05T07:30:15.000Z"},
        {"2024-03-05T01:30:15-02", "2024-03-05T03:30:15.000Z"},
        {"2024-03-05 00:15:00 +01:00", "2024-03-04T23:15:00.000Z"},
        {"20240305T143015", "2024-03-05T14:30:15.000"},
        {"2024-02-29", "2024-02-29T00:00:00.000"},
        {"2023-02-29", nullptr},
        {"2024-13-01", nullptr},
        {"2024-03-05T24:00:00", nullptr},
        {"2024-03-05T12:60", nullptr},
        {"2024-03-05T", nullptr},
        {"05/03/2024", nullptr},
        {"", nullptr},
        {"2024-03-05T14:30:15+25:00", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = DateTime::tryParse(std::string_view(c.input));
        // A null iso has to be handled before the comparison below, which would otherwise read
        // through the null pointer.
        if (!c.iso) {
            EXPECT_FALSE(parsed.has_value()) << c.input;
            continue;
        }
        // ASSERT leaves the test here, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << c.input;
        EXPECT_EQ(parsed->toIso8601().toStdString(), c.iso) << c.input;
    }
}

/// The grammar of the reader as one pattern (how it was once written): a
/// slow but plain statement of which texts parse to which fields.
std::optional<DateTime> byPattern(const std::string& text) {
    // Static, so the expression is compiled once for the 2940 texts of the test below. Groups 1 to
    // 7 are year to fraction, 8 is the whole zone, and 9 to 11 are its sign, hours and minutes.
    // The year takes four to six digits, so "202601151" splits into year 20260, month 11 and day
    // 51.
    static const std::regex pattern(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)");
    std::smatch m;
    if (text.size() > 64 || !std::regex_match(text, m, pattern)) return std::nullopt;
    // A group that did not take part counts as 0, which makes a date without a time midnight and
    // "+07" an offset with zero minutes.
    auto number = [&](int group) { return m[group].matched ? std::stoi(m[group].str()) : 0; };
    int micros = 0;
    if (m[7].matched) {
        // The fraction is cut to six digits and then padded on the right, so "25" becomes 250000
        // microseconds and "1234567890" becomes 123456. Without the padding "25" would read as 25
        // microseconds.
        std::string fraction = m[7].str().substr(0, 6);
        fraction.append(6 - fraction.size(), '0');
        micros = std::stoi(fraction);
    }
    const int fields[] = {number(1), number(2), number(3), number(4), number(5), number(6)};
    if (!m[8].matched) {
        return DateTime::local(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], micros / 1000,
                               micros % 1000);
    }
    const auto utc =
        DateTime::utc(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], micros / 1000, micros % 1000);
    // "Z" fills group 8 but not the sign group, so the fields already are the answer. An empty
    // result for impossible fields leaves here too, before it could be dereferenced.
    if (!utc || !m[9].matched) return utc;
    if (number(10) > 23 || number(11) > 59) return std::nullopt;
    const std::int64_t offset = (number(10) * 60LL + number(11)) * 60;
    // A zone ahead of UTC shows a later clock, so its offset is taken away: "+07" subtracts 25200
    // seconds and "-0230" adds 9000.
    return utc->addSeconds(m[9].str() == "-" ? offset : -offset);
}

TEST(DateTime, ReadsExactlyWhatThePatternOfItsFormsAccepts) {
    const std::vector<std::string> dates = {"2024-03-05",   "20240305",      "2024-0305", "202403-05",  "-2024-03-05",
                                            "+2024-03-05",  "12024-03-05",   "202601151", "2026011512", "2026011",
                                            "123456-01-02", "1234567-01-02", "024-03-05", "2024-3-05"};
    const std::vector<std::string> times = {"",         "T14",        " 14",          "T1430",
                                            "T14:30",   "T14:3",      "T14:30:15",    "T143015",
                                            "T14:3015", "T14:30:15.", "T14:30:15,25", "T14:30:15.1234567890",
                                            "T",        "t14",        "T14:30:15.5x"};
    const std::vector<std::string> zones = {
        "", "Z", " z", "+07", "-0230", " +07:30", "+07:", "+7", "+07:3", "+24:00", "+23:60", "  Z", "Zx", "+07:00:00"};
    int compared = 0;
    for (const auto& date : dates) {
        for (const auto& time : times) {
            for (const auto& zone : zones) {
                const std::string text = date + time + zone;
                const auto expected = byPattern(text);
                const auto parsed = DateTime::tryParse(std::string_view(text));
                // The two readers must agree on refusals as well as on values, so this is checked
                // before either optional is dereferenced.
                ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
                if (expected) {
                    EXPECT_EQ(*parsed, *expected) << text;
                    ++compared;
                }
            }
        }
    }
    // Guards against an empty success: if both readers refused every text, the checks in the loop
    // would all hold without one value compared.
    EXPECT_GT(compared, 100);
}

// Local offsets are kept per hour: instants on both sides of the zone's
// transitions (and in whole years around them), read in an order that jumps
// back and forth, keep the offsets the system gives.
TEST(DateTime, LocalOffsetsAcrossTheZonesTransitions) {
    std::vector<std::int64_t> millis;
    for (const std::int64_t year : {1900, 1942, 1945, 1947, 1954, 1959, 1975, 2024}) {
        const std::int64_t start =
            QDateTime(QDate(static_cast<int>(year), 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // One sample a week, each moved by day % 24 hours, so that the samples fall at different
        // hours of the day: day 7 is read at 07:00 and day 28 at 04:00.
        for (std::int64_t day = 0; day < 366; day += 7) millis.push_back(start + day * 86400000 + 3600000 * (day % 24));
    }
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (const auto& transition : zone.transitions(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC),
                                                   QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC))) {
        const std::int64_t at = transition.atUtc.toMSecsSinceEpoch();
        // The last millisecond before a transition, the transition itself and the one after it; an
        // offset kept for the whole hour would be wrong on one side if the change falls inside
        // that hour.
        for (const std::int64_t delta : {-1, 0, 1}) millis.push_back(at + delta);
    }
    for (std::size_t i = 0; i < millis.size(); ++i) {
        // 7919 is prime, so the stride reaches each entry once unless the list size is a multiple
        // of it, and neighbouring reads come from distant times.
        const std::int64_t ms = millis[(i * 7919) % millis.size()];
        const DateTime at = DateTime::fromMillisecondsSinceEpoch(ms, false);
        EXPECT_EQ(at.offsetFromUtcSeconds(), QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc()) << ms;
    }
}

TEST(DateTime, LocalWallTimeFollowsTheProcessZone) {
    const auto local = DateTime::local(2024, 1, 1, 7, 0);
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->isUtc());
    EXPECT_EQ(local->toUtc().toIso8601(), QStringLiteral("2024-01-01T00:00:00.000Z"));
    EXPECT_EQ(local->offsetFromUtcSeconds(), 7 * 3600);
    EXPECT_TRUE(local->isAtSameMomentAs(*DateTime::utc(2024, 1, 1)));
    EXPECT_NE(*local, *DateTime::utc(2024, 1, 1));  // same instant, other zone flag
    // Ordering looks at the instant alone while == also looks at the zone flag, so a zero from <=>
    // does not mean that two values are equal.
    EXPECT_TRUE((*local <=> *DateTime::utc(2024, 1, 1)) == 0);
}

TEST(DateTime, FieldsAndArithmetic) {
    // The last microsecond of the year, so adding one has to carry through every field up to the
    // year.
    const auto t = *DateTime::local(2024, 12, 31, 23, 59, 59, 999, 999);
    const auto f = t.fields();
    EXPECT_EQ(f.year, 2024);
    EXPECT_EQ(f.month, 12);
    EXPECT_EQ(f.microsecond, 999);
    EXPECT_EQ(f.weekday, 2);  // a Tuesday
    const auto next = t.addMicroseconds(1).fields();
    EXPECT_EQ(next.year, 2025);
    EXPECT_EQ(next.month, 1);
    EXPECT_EQ(next.day, 1);
    EXPECT_EQ(next.hour, 0);
    EXPECT_EQ(t.addSeconds(10).microsecondsSince(t), 10000000);
    const auto before1970 = DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 500);
    EXPECT_EQ(before1970->microsecondsSinceEpoch(), -500);
    // Milliseconds are rounded down, not towards zero: -500 microseconds lie in millisecond -1,
    // which matches the printed .999500 of the second before the epoch.
    EXPECT_EQ(before1970->millisecondsSinceEpoch(), -1);
    EXPECT_EQ(before1970->toIso8601(), QStringLiteral("1969-12-31T23:59:59.999500Z"));
}

TEST(DateTime, RoundTripsThroughTextAndQDateTime) {
    const auto t = *DateTime::local(2025, 6, 7, 8, 9, 10, 11, 12);
    EXPECT_EQ(DateTime::tryParse(t.toIso8601()), t);
    EXPECT_EQ(DateTime::tryParse(t.toUtc().toIso8601()), t.toUtc());
    const QDateTime q = t.toQDateTime();
    EXPECT_EQ(q.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(q.time().hour(), 8);
    // QDateTime holds milliseconds only, so the 12 microseconds of t are lost on the way and the
    // comparison stops at milliseconds.
    EXPECT_EQ(DateTime::fromQDateTime(q).millisecondsSinceEpoch(), t.millisecondsSinceEpoch());
    EXPECT_TRUE(DateTime::fromQDateTime(q.toUTC()).isUtc());
}

TEST(DateTime, NowIsLocalAndNowUtcIsUtc) {
    EXPECT_FALSE(DateTime::now().isUtc());
    EXPECT_TRUE(DateTime::nowUtc().isUtc());
    // The difference is taken between instants; if the local clock reading were counted as UTC, it
    // would come out seven hours too large.
    EXPECT_LE(DateTime::now().microsecondsSince(DateTime::nowUtc()), 1000000);
}

}  // namespace
