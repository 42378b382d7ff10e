/*
 * Feeds tables of field type, input and expected text through the validation and display of custom
 * field values. A row's type goes through fieldOfType to build the definition, which is then
 * handed with the input to validateCustomFieldValue or formatCustomFieldValue. Validation results
 * are compared in their toString form, so one string pins the outcome together with the canonical
 * value or error code. Display starts from the stored form, not from what a user may type.
 */
#include "domain/custom_fields/custom_field_value.h"

#include <gtest/gtest.h>

#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::CustomFieldCheck;
using vyk::CustomFieldDef;
using vyk::CustomFieldOption;

// Both options are set whatever the type, so choice rows can use "a" as an active key and "old" as
// an archived one: validation refuses "old", display still finds its label.
CustomFieldDef fieldOfType(const QString& type) {
    CustomFieldDef field;
    field.customFieldId = u"f1"_s;
    field.fieldType = type;
    field.options = {
        {.key = u"a"_s, .label = u"Loại A"_s},
        {.key = u"old"_s, .label = u"Cũ"_s, .archived = true},
    };
    return field;
}

// Shared by both tables; in DisplayTable the expected text is the bare display string, without the
// valid or invalid wrapper.
struct Case {
    QString type;
    QString input;
    QString expected;  ///< "valid(...)" or "invalid(...)"
};

TEST(CustomFieldValue, ValidationTable) {
    const QString longText(200, u'x');
    // The emoji takes a surrogate pair in UTF-16, so a limit checked with QString::size() would
    // refuse this text although it is exactly at the limit.
    const QString astral = QString(199, u'x') + u"\U0001F600"_s;  // 200 code points, 201 code units
    // A lone dot or comma is the decimal separator, so "1.234" and "1,234" both give 1.234; with
    // both present the dot groups, and "1.234,5" gives 1234.5. Trailing zeros go before the
    // four-place limit is applied: "0.1234000" passes, "0.123450000" still has five places.
    // Slashed dates put the day first, so "5/3/2024" is 5 March.
    const Case cases[] = {
        // Empty in every type.
        {u"text"_s, u"   "_s, u"invalid(empty)"_s},
        {u"number"_s, u" \t"_s, u"invalid(empty)"_s},
        {u"choice"_s, QString(), u"invalid(empty)"_s},
        {u"date"_s, u" "_s, u"invalid(empty)"_s},
        // Numbers: both notations, spaces, canonical form.
        {u"number"_s, u" 12 "_s, u"valid(12)"_s},
        {u"number"_s, u"1.234,5"_s, u"valid(1234.5)"_s},
        {u"number"_s, u"1,5"_s, u"valid(1.5)"_s},
        {u"number"_s, u"1.234"_s, u"valid(1.234)"_s},
        {u"number"_s, u"1,234"_s, u"valid(1.234)"_s},
        {u"number"_s, u"12 345"_s, u"valid(12345)"_s},
        {u"number"_s, u"1.500"_s, u"valid(1.5)"_s},
        {u"number"_s, u"007"_s, u"valid(7)"_s},
        {u"number"_s, u"-0.0"_s, u"valid(0)"_s},
        {u"number"_s, u"12.0"_s, u"valid(12)"_s},
        {u"number"_s, u"0.1234000"_s, u"valid(0.1234)"_s},
        {u"number"_s, u"0.12345"_s, u"invalid(scale)"_s},
        {u"number"_s, u"0.123450000"_s, u"invalid(scale)"_s},
        {u"number"_s, u"999999999.9999"_s, u"valid(999999999.9999)"_s},
        {u"number"_s, u"-999999999.9999"_s, u"valid(-999999999.9999)"_s},
        {u"number"_s, u"1000000000"_s, u"invalid(out_of_range)"_s},
        {u"number"_s, u"-1000000000"_s, u"invalid(out_of_range)"_s},
        {u"number"_s, u"+5"_s, u"invalid(not_number)"_s},
        {u"number"_s, u".5"_s, u"invalid(not_number)"_s},
        {u"number"_s, u"5."_s, u"invalid(not_number)"_s},
        {u"number"_s, u"1e3"_s, u"invalid(not_number)"_s},
        {u"number"_s, u"abc"_s, u"invalid(not_number)"_s},
        {u"number"_s, u"1,2,3"_s, u"invalid(not_number)"_s},
        {u"number"_s, u"١٢"_s, u"invalid(not_number)"_s},  // only ASCII digits
        // Dates.
        {u"date"_s, u"2024-02-29"_s, u"valid(2024-02-29)"_s},
        {u"date"_s, u"29/2/2024"_s, u"valid(2024-02-29)"_s},
        {u"date"_s, u"5/3/2024"_s, u"valid(2024-03-05)"_s},
        {u"date"_s, u"5/2/2024"_s, u"valid(2024-02-05)"_s},
        {u"date"_s, u"2024-02-30"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"30/2/2024"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"29/2/2023"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"31/4/2024"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"1899-12-31"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"1/1/2100"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"2024-2-5"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"2024-13-01"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"0/1/2024"_s, u"invalid(date_invalid)"_s},
        {u"date"_s, u"2024-03-05\n1"_s, u"invalid(date_invalid)"_s},
        // Choices: only active keys, exactly.
        {u"choice"_s, u" a "_s, u"valid(a)"_s},
        {u"choice"_s, u"A"_s, u"invalid(option_unknown)"_s},
        {u"choice"_s, u"old"_s, u"invalid(option_unknown)"_s},
        // Text and unknown types: trimmed, at most 200 code points.
        {u"text"_s, u"  Xin chào "_s, u"valid(Xin chào)"_s},
        {u"text"_s, longText, u"valid("_s + longText + u')'},
        {u"text"_s, longText + u'x', u"invalid(too_long)"_s},
        {u"text"_s, astral, u"valid("_s + astral + u')'},
        {u"text"_s, astral + u'x', u"invalid(too_long)"_s},
        {u"colour"_s, longText + u'x', u"invalid(too_long)"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(validateCustomFieldValue(fieldOfType(c.type), c.input).toString(), c.expected)
            << c.type.toStdString() << " " << c.input.toStdString();
    }
}

TEST(CustomFieldValue, ErrorsAreTheSharedInstancesAndHaveNoValue) {
    const CustomFieldCheck check = validateCustomFieldValue(fieldOfType(u"number"_s), u"x"_s);
    EXPECT_EQ(check, CustomFieldCheck::notNumber());
    // A refused check holds an error code and no value, so callers must look at isValid() before
    // they read the value.
    EXPECT_FALSE(check.value.has_value());
    EXPECT_FALSE(check.isValid());
    EXPECT_EQ(CustomFieldCheck::empty().error, u"empty"_s);
    EXPECT_EQ(CustomFieldCheck::tooLong().error, u"too_long"_s);
}

TEST(CustomFieldValue, DisplayTable) {
    // The stored dot is the decimal point and is shown as a comma, with dots between groups of
    // three digits: "-1234567.5" becomes "-1.234.567,5". Written decimals are kept, so "-0.50"
    // shows as "-0,50". Input that is not in stored form, such as "12abc", "5/3/2024" or the
    // unknown key "gone", comes back unchanged.
    const Case cases[] = {
        {u"number"_s, u"-1234567.5"_s, u"-1.234.567,5"_s},
        {u"number"_s, u"1000"_s, u"1.000"_s},
        {u"number"_s, u"12"_s, u"12"_s},
        {u"number"_s, u"123456"_s, u"123.456"_s},
        {u"number"_s, u"-0.50"_s, u"-0,50"_s},
        {u"number"_s, u"12abc"_s, u"12abc"_s},
        {u"number"_s, u" 12"_s, u" 12"_s},  // the stored value is not trimmed
        {u"date"_s, u"2024-03-05"_s, u"05/03/2024"_s},
        {u"date"_s, u"5/3/2024"_s, u"5/3/2024"_s},
        {u"choice"_s, u"a"_s, u"Loại A"_s},
        {u"choice"_s, u"old"_s, u"Cũ"_s},  // archived options still show their label
        {u"choice"_s, u"gone"_s, u"gone"_s},
        {u"text"_s, u"1000"_s, u"1000"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatCustomFieldValue(fieldOfType(c.type), c.input), c.expected) << c.input.toStdString();
}

}  // namespace
