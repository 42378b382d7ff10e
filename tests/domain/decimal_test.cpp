/*
 * Checks the public behaviour of Decimal: parsing, exact arithmetic, division, comparison,
 * rounding and conversion to machine numbers. Operands are built from text by dec, and most
 * results are compared as text again. The text drops trailing zeros and the sign of zero, so these
 * expectations pin the value and its canonical spelling together.
 */
#include "domain/decimal.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

using vyk::Decimal;

namespace {

using vyk::test::dec;

struct DecimalParseCase {
    const char* input;
    const char* expected;  // null: refused
};

// The exponent may go up to 64, so "1e64" is read while "1e65" and "1e-65" are refused. Nothing is
// trimmed and a comma is no separator, yet a missing digit on one side of the dot is allowed: ".5"
// and "5." both parse.
const DecimalParseCase kParseCases[] = {
    {"0", "0"},
    {"-0", "0"},
    {"0.000", "0"},
    {"12.50", "12.5"},
    {"1200", "1200"},
    {"+7", "7"},
    {".5", "0.5"},
    {"5.", "5"},
    {"-0.01", "-0.01"},
    {"1e3", "1000"},
    {"1.25E-2", "0.0125"},
    {"-12e+2", "-1200"},
    {"123456789012345678901234567890.123456789", "123456789012345678901234567890.123456789"},
    {"1e64", "10000000000000000000000000000000000000000000000000000000000000000"},
    {"1e65", nullptr},
    {"1e999999999999", nullptr},
    {"1e-65", nullptr},
    {"", nullptr},
    {"-", nullptr},
    {".", nullptr},
    {"1e", nullptr},
    {"1.2.3", nullptr},
    {" 1", nullptr},
    {"1 ", nullptr},
    {"abc", nullptr},
    {"1,5", nullptr},
    {"NaN", nullptr},
    {"0x10", nullptr},
};

TEST(Decimal, ParsesPlainAndExponentFormsAndRefusesTheRest) {
    for (const auto& c : kParseCases) {
        const auto value = Decimal::tryParse(std::string_view(c.input));
        if (!c.expected) {
            // Both entry points must refuse the same texts, tryParse with an empty optional and
            // parse by throwing.
            EXPECT_FALSE(value.has_value()) << c.input;
            EXPECT_THROW(Decimal::parse(std::string_view(c.input)), vyk::DecimalParseError);
        } else {
            ASSERT_TRUE(value.has_value()) << c.input;
            EXPECT_EQ(value->toStdString(), c.expected) << c.input;
        }
    }
}

TEST(Decimal, ArithmeticIsExact) {
    EXPECT_EQ((dec("0.1") + dec("0.2")).toStdString(), "0.3");
    EXPECT_EQ((dec("1.10") - dec("0.1")).toStdString(), "1");
    EXPECT_EQ((dec("-2.5") * dec("4")).toStdString(), "-10");
    // Two factors of twenty digits give a product of forty, more than a 128-bit integer can hold,
    // and no digit may be lost.
    EXPECT_EQ((dec("99999999999999999999") * dec("99999999999999999999")).toStdString(),
              "9999999999999999999800000000000000000001");
    EXPECT_EQ((-dec("3.5")).toStdString(), "-3.5");
    EXPECT_EQ(dec("-3.5").abs(), dec("3.5"));
}

TEST(Decimal, DivisionIsExactWhenTerminatingElseCutAtTwentyPlaces) {
    EXPECT_EQ((dec("1") / dec("8")).toStdString(), "0.125");
    EXPECT_EQ((dec("1") / dec("0.8")).toStdString(), "1.25");
    EXPECT_EQ((dec("10") / dec("3")).toStdString(), "3.33333333333333333333");
    EXPECT_EQ((dec("-10") / dec("3")).toStdString(), "-3.33333333333333333333");
    // The last digit stays 6 because the quotient is cut, not rounded. The cut goes towards zero,
    // which is why -10 / 3 has the same digits as 10 / 3.
    EXPECT_EQ((dec("2") / dec("3")).toStdString(), "0.66666666666666666666");
    EXPECT_EQ((dec("10") / dec("-4")).toStdString(), "-2.5");
    EXPECT_EQ((dec("1") / dec("1024")).toStdString(), "0.0009765625");
    EXPECT_EQ((dec("0") / dec("7")).toStdString(), "0");
    EXPECT_THROW(dec("1") / dec("0"), vyk::DecimalDivisionByZero);
    // Zero divided by zero is refused as well, and a divisor written "0.000" counts as zero.
    EXPECT_THROW(dec("0") / dec("0.000"), vyk::DecimalDivisionByZero);
}

TEST(Decimal, ComparesByValueWhateverTheWrittenScale) {
    EXPECT_EQ(dec("1.50"), dec("1.5"));
    EXPECT_LT(dec("-1"), dec("-0.5"));
    EXPECT_GT(dec("0.0001"), dec("0"));
    EXPECT_LE(dec("2"), dec("2.000"));
    EXPECT_TRUE(dec("-0.00").isZero());
}

struct RoundCase {
    const char* input;
    int places;
    const char* floor;
    const char* ceil;
    const char* truncate;
    const char* round;
};

TEST(Decimal, RoundsInEachDirection) {
    // For negative input floor moves away from zero and ceil towards it, so -1.231 gives -1.24 and
    // -1.23. Ties in round go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Places of -1
    // round to tens, which takes 155 to 160.
    const RoundCase cases[] = {
        {"1.239", 2, "1.23", "1.24", "1.23", "1.24"},
        {"-1.231", 2, "-1.24", "-1.23", "-1.23", "-1.23"},
        {"2.5", 0, "2", "3", "2", "3"},
        {"-2.5", 0, "-3", "-2", "-2", "-3"},
        {"19.999", 0, "19", "20", "19", "20"},
        {"7", 2, "7", "7", "7", "7"},
        {"0.005", 2, "0", "0.01", "0", "0.01"},
        {"155", -1, "150", "160", "150", "160"},
    };
    for (const auto& c : cases) {
        const Decimal x = dec(c.input);
        EXPECT_EQ(x.floor(c.places).toStdString(), c.floor) << c.input;
        EXPECT_EQ(x.ceil(c.places).toStdString(), c.ceil) << c.input;
        EXPECT_EQ(x.truncate(c.places).toStdString(), c.truncate) << c.input;
        EXPECT_EQ(x.round(c.places).toStdString(), c.round) << c.input;
    }
}

TEST(Decimal, ConvertsToAndFromMachineNumbers) {
    EXPECT_EQ(Decimal::fromInt64(INT64_MIN).toStdString(), "-9223372036854775808");
    EXPECT_EQ(Decimal(1234567890123LL).toInt64(), 1234567890123);
    EXPECT_EQ(dec("-12.9").toInt64(), -12);
    // A value too large for the type is clamped to the limit instead of wrapping around.
    EXPECT_EQ(dec("1e30").toInt64(), INT64_MAX);
    // The result is the short decimal 0.1, not the longer exact expansion of the binary double.
    EXPECT_EQ(Decimal::fromDouble(0.1)->toStdString(), "0.1");
    // A scale of 300 shows that the exponent limit of the parser does not apply to doubles.
    EXPECT_EQ(Decimal::fromDouble(1e-300)->scale(), 300);
    EXPECT_EQ(Decimal::fromDouble(59.0)->toStdString(), "59");
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::infinity()).has_value());
    EXPECT_DOUBLE_EQ(dec("12.5").toDouble(), 12.5);
    EXPECT_EQ(dec("12.5").toString(), QStringLiteral("12.5"));
}

}  // namespace
