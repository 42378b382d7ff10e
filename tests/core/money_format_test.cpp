/*
 * Covers writing and reading money texts in the two number styles, dots for groups with a decimal
 * comma, or the reverse. The style is shared state set by applyNumberFormat() and read by the free
 * functions after it, so each expectation depends on the last call. Formatting starts from
 * decimals, reading goes back from typed text, and keypad text has a stricter reader of its own.
 */
#include <gtest/gtest.h>

#include "core/money_format.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using vyk::test::dec;

/// Every case starts from the store's default money locale.
class MoneyFormat : public ::testing::Test {
protected:
    void SetUp() override { applyNumberFormat(QString()); }
    // Reset afterwards too, so that a style chosen here does not leak into other tests of the same
    // process.
    void TearDown() override { applyNumberFormat(QString()); }
};

TEST_F(MoneyFormat, LocaleFollowsTheStoreParameter) {
    EXPECT_EQ(moneyLocale(), "vi_VN");
    applyNumberFormat(QStringLiteral(" EN "));
    EXPECT_EQ(moneyLocale(), "en_US");
    EXPECT_EQ(decimalSeparator(), QLatin1Char('.'));
    EXPECT_EQ(groupSeparator(), QLatin1Char(','));
    applyNumberFormat(QStringLiteral("VI"));
    EXPECT_EQ(moneyLocale(), "vi_VN");
    // An unknown value falls back to en_US, while an empty one means vi_VN. Case and surrounding
    // blanks do not matter.
    applyNumberFormat(QStringLiteral("de"));
    EXPECT_EQ(moneyLocale(), "en_US");
    applyNumberFormat(QString());
    EXPECT_EQ(moneyLocale(), "vi_VN");
}

TEST_F(MoneyFormat, FormatsInBothLocales) {
    struct Case {
        const char* amount;
        const char* vi;
        const char* en;
    };
    // Whole amounts show no decimals, others show exactly two. The choice is made before rounding:
    // 999999.995 becomes a round million yet keeps its zeros, and -0.001 becomes 0,00 without its
    // minus sign.
    const Case cases[] = {
        {"0", "0", "0"},
        {"1234567", "1.234.567", "1,234,567"},
        {"1234.5", "1.234,50", "1,234.50"},
        {"-1500", "-1.500", "-1,500"},
        {"999", "999", "999"},
        {"1000", "1.000", "1,000"},
        {"-0.5", "-0,50", "-0.50"},
        {"0.07", "0,07", "0.07"},
        // Beyond two places: half away from zero.
        {"1.005", "1,01", "1.01"},
        {"-1.005", "-1,01", "-1.01"},
        {"1.004", "1,00", "1.00"},
        {"-0.001", "0,00", "0.00"},
        {"999999.995", "1.000.000,00", "1,000,000.00"},
        {"123456789012345678901234567890", "123.456.789.012.345.678.901.234.567.890",
         "123,456,789,012,345,678,901,234,567,890"},
    };
    for (const Case& c : cases) {
        applyNumberFormat(QStringLiteral("vi"));
        EXPECT_EQ(fmtMoney(dec(c.amount)), QString::fromUtf8(c.vi)) << c.amount;
        applyNumberFormat(QStringLiteral("en"));
        EXPECT_EQ(fmtMoney(dec(c.amount)), QString::fromUtf8(c.en)) << c.amount;
    }
}

TEST_F(MoneyFormat, IntegersQuantitiesAndPlainAmounts) {
    EXPECT_EQ(fmtInt(-1234567), "-1.234.567");
    // The smallest 64-bit value has no positive counterpart in that type, so negating it before
    // writing the digits would overflow.
    EXPECT_EQ(fmtInt(INT64_MIN), "-9.223.372.036.854.775.808");
    // Quantities take the decimal sign of the style but no group signs and no padding.
    // plainAmount() writes a point in either style.
    EXPECT_EQ(fmtQty(dec("1234.5")), "1234,5");
    EXPECT_EQ(fmtQty(dec("2")), "2");
    EXPECT_EQ(plainAmount(dec("12000.00")), "12000");
    EXPECT_EQ(plainAmount(dec("0.5")), "0.5");
    applyNumberFormat(QStringLiteral("en"));
    EXPECT_EQ(fmtInt(1234), "1,234");
    EXPECT_EQ(fmtQty(dec("1234.5")), "1234.5");
    EXPECT_EQ(plainAmount(dec("1234.5")), "1234.5");
}

TEST_F(MoneyFormat, ReadsTypedAmounts) {
    struct Case {
        const char* locale;
        const char* text;
        const char* expected;  // null: unreadable
    };
    // Characters that are not part of a number are dropped, so 1e5 reads as 15 and not as a power.
    // A decimal sign that occurs twice is taken for grouping, which makes 1,2,3 read as 123. A
    // minus inside the digits makes the text unreadable.
    const Case cases[] = {
        {"vi", "1.234.567 đ", "1234567"}, {"vi", "12,5", "12.5"}, {"vi", "1,2,3", "123"},
        {"vi", "abc", nullptr},           {"vi", "", nullptr},    {"vi", "-1.500", "-1500"},
        {"vi", "1-2", nullptr},           {"vi", "1e5", "15"},    {"en", "1,234.50", "1234.5"},
        {"en", "$ 12.5", "12.5"},         {"en", "1.2.3", "123"},
    };
    for (const Case& c : cases) {
        applyNumberFormat(QString::fromLatin1(c.locale));
        const std::optional<Decimal> read = tryParseMoney(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(read) << c.text;
            // parseMoney() turns unreadable text into zero; only tryParseMoney() lets a caller
            // tell it from a typed 0.
            EXPECT_EQ(parseMoney(QString::fromUtf8(c.text)), Decimal()) << c.text;
        } else {
            ASSERT_TRUE(read) << c.text;
            EXPECT_EQ(*read, dec(c.expected)) << c.text;
        }
    }
}

TEST_F(MoneyFormat, KeypadTexts) {
    // Keypad text uses a point even in the Vietnamese style. A second point gives zero here, where
    // the reader for typed amounts may take repeated signs as grouping.
    EXPECT_EQ(parseRawAmount(QStringLiteral("12.")), dec("12"));
    EXPECT_EQ(parseRawAmount(QString()), Decimal());
    EXPECT_EQ(parseRawAmount(QStringLiteral("1.2.3")), Decimal());
    EXPECT_EQ(parseRawAmount(QStringLiteral("0.25")), dec("0.25"));
    EXPECT_EQ(parseRawAmount(QStringLiteral(".")), Decimal());
}

}  // namespace
}  // namespace vyk
