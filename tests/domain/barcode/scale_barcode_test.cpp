/*
 * Checks the parsing of 13-digit scale labels, where the two-digit prefix decides whether the
 * value is a price or a weight. Text that breaks a rule on length, characters, prefix or check
 * digit gives an empty result.
 */
#include "domain/barcode/scale_barcode.h"

#include <gtest/gtest.h>

#include "domain/search/qstring_printer.h"
#include "support/test_values.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::Decimal;
using vyk::ScaleBarcode;

using vyk::test::dec;

TEST(ScaleBarcode, PriceLabels) {
    // Counting digits from 0, the price is digits 8 to 11 times 100: 1250 gives 125000. Prefixes
    // 02 and 20 both mark a price.
    const struct {
        QString text;
        const char* price;
    } cases[] = {
        {u"0200123012502"_s, "125000"},     // digits 7-11 "01250"
        {u"2000123912509"_s, "125000"},     // digit 7 is not read
        {u"  0200123012502 "_s, "125000"},  // trimmed first
        {u"0200123000004"_s, "0"},
    };
    for (const auto& c : cases) {
        const auto label = ScaleBarcode::parse(c.text);
        // Stops the test here on a failed parse, since the lines below dereference the label.
        ASSERT_TRUE(label) << c.text.toStdString();
        EXPECT_EQ(label->itemCode, u"00123"_s);
        EXPECT_EQ(label->price, dec(c.price));
        EXPECT_FALSE(label->weight);
    }
}

TEST(ScaleBarcode, WeightLabelsRoundHalvesUpToTwoPlaces) {
    // The five value digits are thousandths, rounded to two places: 0.005 becomes 0.01, 1.235
    // becomes 1.24, and 99.999 carries over to 100.
    const struct {
        QString text;
        const char* weight;
    } cases[] = {
        {u"2300123012347"_s, "1.23"},  // 01234
        {u"2600123000055"_s, "0.01"},  // 00005
        {u"2900123012356"_s, "1.24"},  // 01235
        {u"2300123999990"_s, "100"},   // 99.999
    };
    for (const auto& c : cases) {
        const auto label = ScaleBarcode::parse(c.text);
        ASSERT_TRUE(label) << c.text.toStdString();
        EXPECT_EQ(label->itemCode, u"00123"_s);
        EXPECT_EQ(label->weight, dec(c.weight));
        EXPECT_FALSE(label->price);
    }
}

TEST(ScaleBarcode, WhatIsNoLabel) {
    // The entries with a letter, a plus sign or a foreign digit are 13 characters long, so length
    // alone cannot reject them. Lenient number parsing could accept the sign or the foreign digit.
    const QString texts[] = {
        u"2100123012503"_s,  // unknown prefixes with correct check digits
        u"2400123012504"_s,  u"2500123012501"_s,
        u"0200123012503"_s,  // wrong check digit
        u"2300123012340"_s,
        u"020012301250"_s,    // 12 digits
        u"02001230125020"_s,  // 14 digits
        u"02001230125a2"_s,   // a letter
        u"+200123012509"_s,
        u"٠200123012502"_s,  // a non-ASCII digit
        QString(),
    };
    for (const QString& text : texts) EXPECT_FALSE(ScaleBarcode::parse(text)) << text.toStdString();
}

}  // namespace
