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
    EXPECT_EQ(dayFormat(QStringLiteral("vi")).pattern(), "dd/MM/yyyy");
    EXPECT_EQ(dateTimeFormat(QStringLiteral("en")).pattern(), "M/d/y HH:mm");
}

TEST(DateFormats, UtcValuesShowInUtcAndLocalOnesInLocalTime) {
    const DateTime utc = *DateTime::utc(2026, 3, 5, 20, 0, 0);  // 03:00 on the 6th in Ho Chi Minh City
    EXPECT_EQ(dateTimeFormat(QStringLiteral("en")).format(utc), "3/5/2026 20:00");
    EXPECT_EQ(dateTimeFormat(QStringLiteral("en")).format(utc.toLocal()), "3/6/2026 03:00");
    EXPECT_EQ(dateTimeFormat(QStringLiteral("vi")).format(utc.toLocal()), "06/03/2026 03:00");
}

}  // namespace
}  // namespace vyk
