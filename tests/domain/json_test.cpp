/*
 * Fixes the behaviour of the JSON helpers: parsing that reports failure as an empty optional,
 * compact output, and readers that tolerate missing or wrongly typed values. Typical use chains
 * member into a scalar reader, so member has to answer null where there is nothing to find and the
 * readers have to turn null into an empty optional or a fallback. The tests also mark where
 * similar readers differ, such as integer against truncatedInteger.
 */
#include "domain/json.h"

#include <gtest/gtest.h>

using vyk::Json;
namespace json = vyk::json;

namespace {

TEST(JsonHelpers, ParseNeverThrowsAndDumpIsCompactAndOrdered) {
    EXPECT_FALSE(json::parse(QByteArray("{bad")).has_value());
    EXPECT_FALSE(json::parse(QByteArray()).has_value());
    const auto value = json::parse(QByteArray(R"({ "b": 1, "a": [1.0, 2], "c": null })"));
    ASSERT_TRUE(value);
    // Members keep the order b, a, c instead of being sorted, and 1.0 is not shortened to 1.
    EXPECT_EQ(json::dump(*value), QByteArray(R"({"b":1,"a":[1.0,2],"c":null})"));
    EXPECT_TRUE((*value)["a"][0].is_number_float());  // 1.0 stays a float
    EXPECT_EQ(json::dumpString(Json("Cà Phê")), QStringLiteral("\"Cà Phê\""));
}

TEST(JsonHelpers, TolerantScalarReaders) {
    // The value of big is 2^53 + 1, which a double cannot hold, so reading it as a decimal through
    // floating point would end in 2 instead of 3.
    const Json object = Json::parse(R"({"s":"12.50","i":7,"f":2.5,"t":true,"n":null,"o":{},"big":9007199254740993})");
    EXPECT_EQ(json::text(json::member(object, "s")), QStringLiteral("12.50"));
    EXPECT_EQ(json::text(json::member(object, "i")), QStringLiteral("7"));
    EXPECT_EQ(json::text(json::member(object, "t")), QStringLiteral("true"));
    EXPECT_FALSE(json::text(json::member(object, "n")).has_value());
    EXPECT_FALSE(json::text(json::member(object, "missing")).has_value());
    EXPECT_FALSE(json::text(json::member(object, "o")).has_value());
    EXPECT_EQ(json::textOr(json::member(object, "n"), QStringLiteral("x")), QStringLiteral("x"));
    // Asking a number for a member gives null rather than an error, so callers need no type check
    // first.
    EXPECT_TRUE(json::member(Json(3), "s").is_null());

    // The decimal drops the trailing zero of "12.50", while text above returns it as written.
    EXPECT_EQ(json::decimal(json::member(object, "s"))->toStdString(), "12.5");
    EXPECT_EQ(json::decimal(json::member(object, "f"))->toStdString(), "2.5");
    EXPECT_EQ(json::decimal(json::member(object, "big"))->toStdString(), "9007199254740993");
    // A boolean can be read as text, but it does not count as a number.
    EXPECT_FALSE(json::decimal(json::member(object, "t")).has_value());
    EXPECT_EQ(json::decimalOr(json::member(object, "n"), vyk::Decimal(4)), vyk::Decimal(4));

    EXPECT_EQ(json::integer(json::member(object, "i")), 7);
    EXPECT_EQ(json::integer(Json("12")), 12);
    // A float is accepted when it is whole, and 2.5 is refused rather than cut.
    EXPECT_EQ(json::integer(Json(3.0)), 3);
    EXPECT_FALSE(json::integer(Json(2.5)).has_value());
    EXPECT_EQ(json::integerOr(Json("x"), -1), -1);
}

TEST(JsonHelpers, TruncatedIntegerCutsAndSaturatesNumbersOnly) {
    EXPECT_EQ(json::truncatedInteger(Json(12)), 12);
    EXPECT_EQ(json::truncatedInteger(Json(-2.9)), -2);
    // Converting an out-of-range double to an integer is undefined in C++, so values beyond either
    // end stop at the limit.
    EXPECT_EQ(json::truncatedInteger(Json(1e30)), INT64_MAX);
    EXPECT_EQ(json::truncatedInteger(Json(-1e30)), INT64_MIN);
    // 2^64 - 1 fits only an unsigned integer and would turn negative if merely reinterpreted.
    EXPECT_EQ(json::truncatedInteger(Json(18446744073709551615ULL)), INT64_MAX);
    // Text is not parsed here, unlike in json::integer, which reads "12" as 12.
    EXPECT_FALSE(json::truncatedInteger(Json("12")).has_value());
    EXPECT_FALSE(json::truncatedInteger(Json()).has_value());
    // NaN has no nearest limit to stop at, so it gets a fixed answer of 0.
    EXPECT_EQ(json::truncatedInteger(std::nan("")), 0);
}

// Only the text "1" and the integer 1 count. Neither a JSON true nor the float 1.0 does, and text
// is not trimmed.
TEST(JsonHelpers, FlagsAreTrueOnlyForOne) {
    EXPECT_TRUE(json::flag(Json("1")));
    EXPECT_TRUE(json::flag(Json(1)));
    EXPECT_FALSE(json::flag(Json(true)));
    EXPECT_FALSE(json::flag(Json("true")));
    EXPECT_FALSE(json::flag(Json(" 1")));
    EXPECT_FALSE(json::flag(Json(1.0)));
    EXPECT_FALSE(json::flag(Json()));
}

TEST(JsonHelpers, DatesAndWriters) {
    // Milliseconds are written even when the input had none.
    EXPECT_EQ(json::dateTime(Json("2024-03-05T07:00:00Z"))->toIso8601(), QStringLiteral("2024-03-05T07:00:00.000Z"));
    EXPECT_FALSE(json::dateTime(Json(5)).has_value());
    // Decimals are written as JSON strings without trailing zeros, so no reader has to pass them
    // through a double.
    EXPECT_EQ(json::decimalText(vyk::Decimal::parse(std::string_view("1.50"))), Json("1.5"));
    EXPECT_TRUE(json::optionalText(std::nullopt).is_null());
    EXPECT_EQ(json::optionalText(QStringLiteral("a")), Json("a"));
}

}  // namespace
