/*
 * Checks money rounding, division and percentages on exact decimals. Inputs and expected results
 * are written as text, so no binary floating point error can enter the comparison. The two
 * rounding methods differ in direction: roundUp moves away from zero, roundDown toward negative
 * infinity.
 */
#include "domain/money.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

using vyk::Decimal;
using vyk::Money;

namespace {

using vyk::test::dec;

// 1.231 is 123.1 hundredths, which goes to 124 and gives 1.24; the negative mirrors it. The
// longest case shows that a digit in the twentieth place is enough to push the result up.
TEST(Money, RoundUpGoesAwayFromZeroAtTwoPlaces) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.231", "1.24"}, {"-1.231", "-1.24"}, {"0.001", "0.01"}, {"-0.001", "-0.01"},
        {"2.5", "2.5"},    {"0", "0"},          {"1.24", "1.24"},  {"123456789.00000000000000000001", "123456789.01"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(Money::roundUp(dec(input)).toStdString(), expected) << input;
}

TEST(Money, RoundDownGoesTowardNegativeInfinity) {
    struct Case {
        const char* input;
        int places;
        const char* expected;
    };
    // -1.231 at two places is -123.1 hundredths, whose floor is -124, hence -1.24. A negative
    // place count acts like 0, so 7.77 gives 7.
    const Case cases[] = {
        {"1.239", 2, "1.23"}, {"-1.231", 2, "-1.24"}, {"-0.001", 2, "-0.01"}, {"19.999", 0, "19"},
        {"-19.5", 0, "-20"},  {"7.77", -3, "7"},      {"0.129", 1, "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Money::roundDown(dec(c.input), c.places).toStdString(), c.expected) << c.input << " @" << c.places;
}

TEST(Money, FactorIsAPowerOfTenAndOneForNonPositiveCounts) {
    EXPECT_EQ(Money::_factor(2), Decimal(100));
    EXPECT_EQ(Money::_factor(0), Decimal(1));
    EXPECT_EQ(Money::_factor(-3), Decimal(1));
    EXPECT_EQ(Money::_factor(20).toStdString(), "100000000000000000000");
}

TEST(Money, DivAndPct) {
    EXPECT_EQ(Money::div(dec("1"), dec("8")).toStdString(), "0.125");
    // Quotients are cut after 20 decimal places, not rounded: the last digit stays 6.
    EXPECT_EQ(Money::div(dec("2"), dec("3")).toStdString(), "0.66666666666666666666");
    EXPECT_EQ(Money::div(dec("-10"), dec("3")).toStdString(), "-3.33333333333333333333");
    EXPECT_THROW(Money::div(dec("5"), dec("0")), vyk::DecimalDivisionByZero);
    EXPECT_EQ(vyk::pct(dec("250"), dec("10")).toStdString(), "25");
    // 3 * 33.3333 / 100 is 0.999999, kept in full without rounding to cents.
    EXPECT_EQ(vyk::pct(dec("3"), dec("33.3333")).toStdString(), "0.999999");
    EXPECT_EQ(vyk::pct(dec("-100"), dec("7.5")).toStdString(), "-7.5");
}

}  // namespace
