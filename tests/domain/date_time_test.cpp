#include "domain/date_time.h"

#include <gtest/gtest.h>

#include <QDateTime>

using vyk::DateTime;

namespace {

// Tests run with TZ=Asia/Ho_Chi_Minh (UTC+7, no daylight saving).

struct ParseCase {
    const char* input;
    const char* iso;  // toIso8601 of the result; null: refused
};

TEST(DateTime, ParsesTheIsoFormsTheServerAndFilesUse) {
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
        if (!c.iso) {
            EXPECT_FALSE(parsed.has_value()) << c.input;
            continue;
        }
        ASSERT_TRUE(parsed.has_value()) << c.input;
        EXPECT_EQ(parsed->toIso8601().toStdString(), c.iso) << c.input;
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
    EXPECT_TRUE((*local <=> *DateTime::utc(2024, 1, 1)) == 0);
}

TEST(DateTime, FieldsAndArithmetic) {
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
    EXPECT_EQ(DateTime::fromQDateTime(q).millisecondsSinceEpoch(), t.millisecondsSinceEpoch());
    EXPECT_TRUE(DateTime::fromQDateTime(q.toUTC()).isUtc());
}

TEST(DateTime, NowIsLocalAndNowUtcIsUtc) {
    EXPECT_FALSE(DateTime::now().isUtc());
    EXPECT_TRUE(DateTime::nowUtc().isUtc());
    EXPECT_LE(DateTime::now().microsecondsSince(DateTime::nowUtc()), 1000000);
}

}  // namespace
