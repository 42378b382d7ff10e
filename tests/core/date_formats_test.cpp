/*
 * Pins the texts that the day, minute and second formatters give for each interface language,
 * first through a table of locale names and then through the raw patterns. The same formatters are
 * fed a UTC value next to its local counterpart, and at last dates older than the Gregorian
 * calendar. The UTC case needs the process to run at UTC+7, because its expected local hour is
 * written out.
 */
#include <gtest/gtest.h>

#include "core/date_formats.h"
#include "domain/date_time.h"

namespace vyk {
namespace {

TEST(DateFormats, ByInterfaceLocale) {
    // 5 March 2026, 14:07:09 on the test machine's clock (Asia/Ho_Chi_Minh).
    const DateTime local = *DateTime::local(2026, 3, 5, 14, 7, 9);
    struct Case {
        const char* locale;
        const char* day;
        const char* dateTime;
        const char* dateTimeSec;
    };
    const Case cases[] = {
        {"vi", "05/03/2026", "05/03/2026 14:07", "05/03/2026 14:07:09"},
        {"VI", "05/03/2026", "05/03/2026 14:07", "05/03/2026 14:07:09"},
        {"vi_VN", "05/03/2026", "05/03/2026 14:07", "05/03/2026 14:07:09"},
        // English writes the month first.
        {"en", "3/5/2026", "3/5/2026 14:07", "3/5/2026 14:07:09"},
        {"fr", "05/03/2026", "05/03/2026 14:07", "05/03/2026 14:07:09"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.locale);
        EXPECT_EQ(dayFormat(name).format(local), QString::fromUtf8(c.day)) << c.locale;
        EXPECT_EQ(dateTimeFormat(name).format(local), QString::fromUtf8(c.dateTime)) << c.locale;
        EXPECT_EQ(dateTimeSecFormat(name).format(local), QString::fromUtf8(c.dateTimeSec)) << c.locale;
    }
    // The table sees only results; this pins the patterns behind them. The single letters in M/d/y
    // are why English shows 3/5/2026 without zero padding.
    EXPECT_EQ(dayFormat(QStringLiteral("vi")).pattern(), "dd/MM/yyyy");
    EXPECT_EQ(dateTimeFormat(QStringLiteral("en")).pattern(), "M/d/y HH:mm");
}

TEST(DateFormats, UtcValuesShowInUtcAndLocalOnesInLocalTime) {
    const DateTime utc = *DateTime::utc(2026, 3, 5, 20, 0, 0);  // 03:00 on the 6th in Ho Chi Minh City
    EXPECT_EQ(dateTimeFormat(QStringLiteral("en")).format(utc), "3/5/2026 20:00");
    // The formatter takes the zone from the value, so toLocal() does the shift: 20:00 plus seven
    // hours is 03:00, which also moves the day from the 5th to the 6th.
    EXPECT_EQ(dateTimeFormat(QStringLiteral("en")).format(utc.toLocal()), "3/6/2026 03:00");
    EXPECT_EQ(dateTimeFormat(QStringLiteral("vi")).format(utc.toLocal()), "06/03/2026 03:00");
}

TEST(DateFormats, EarlyDatesStayGregorianInEveryLanguage) {
    // Year 1 stands for "never"; 1582 is where a Julian calendar would turn.
    const DateTime yearOne = *DateTime::local(1, 1, 1);
    const DateTime beforeTurn = *DateTime::local(1582, 10, 4, 12, 0, 0);
    struct Case {
        const char* locale;
        const char* yearOne;
        const char* beforeTurn;
    };
    const Case cases[] = {
        {"vi", "01/01/0001 00:00:00", "04/10/1582 12:00:00"},
        {"en", "1/1/1 00:00:00", "10/4/1582 12:00:00"},
        {"fr", "01/01/1 00:00:00", "04/10/1582 12:00:00"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.locale);
        EXPECT_EQ(dateTimeSecFormat(name).format(yearOne), QString::fromUtf8(c.yearOne)) << c.locale;
        EXPECT_EQ(dateTimeSecFormat(name).format(beforeTurn), QString::fromUtf8(c.beforeTurn)) << c.locale;
        // In the Julian calendar this day is 3 January, so a 3 in the text would betray a calendar
        // switch inside the formatter.
        EXPECT_EQ(skeletonFormat(name, {QStringLiteral("yMd")}).format(yearOne).contains(QLatin1String("3")), false)
            << c.locale;
    }
}

}  // namespace
}  // namespace vyk
