/*
 * Checks how custom field values become text: one summary string for a sale line, a list of lines
 * for a customer, and a message for an error code. The first two take labels, types and order from
 * a small rule bundle built here, so a raw 1990-04-30 reads 30/04/1990.
 */
#include "application/invoice_rules/custom_field_texts.h"

#include <gtest/gtest.h>

#include "domain/custom_fields/custom_field_def.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/sale_document.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// The name goes through fromUtf8 because a label such as "Ngày sinh" is not Latin-1; the other
// strings are plain ASCII.
CustomFieldDef textsField(const char* id, const char* target, const char* name, const char* type, int sort) {
    CustomFieldDef field;
    field.customFieldId = QString::fromLatin1(id);
    field.targetType = QString::fromLatin1(target);
    field.fieldName = QString::fromUtf8(name);
    field.fieldType = QString::fromLatin1(type);
    field.sortOrder = sort;
    return field;
}

RuleBundle textsBundle() {
    RuleBundle bundle;
    bundle.version = QStringLiteral("v7");
    // Server order differs from the sort order on purpose.
    bundle.fields = {textsField("B", "invoice_line", "B", "text", 2), textsField("A", "invoice_line", "A", "number", 1),
                     textsField("birthday", "customer", "Ngày sinh", "date", 1),
                     textsField("tax", "customer", "MST", "text", 2)};
    return bundle;
}

TEST(CustomFieldTexts, LineSummaryInSortOrderSkippingEmptyValues) {
    SaleLine line;
    EXPECT_EQ(lineCustomFieldSummary(textsBundle(), line), QString());
    // The key "gone" has no definition in the bundle, so its value is left out of the summary.
    line.customFields = {{QStringLiteral("B"), QStringLiteral("y")},
                         {QStringLiteral("A"), QStringLiteral("1234.5")},
                         {QStringLiteral("gone"), QStringLiteral("z")}};
    // The number 1234.5 is written with a dot for thousands and a comma for decimals. A sorts at 1
    // and B at 2, so A leads.
    EXPECT_EQ(lineCustomFieldSummary(textsBundle(), line), QStringLiteral("A: 1.234,5 · B: y"));
    line.customFields.insert(QStringLiteral("A"), QString());
    EXPECT_EQ(lineCustomFieldSummary(textsBundle(), line), QStringLiteral("B: y"));
    EXPECT_EQ(lineCustomFieldSummary(std::nullopt, line), QString());
}

TEST(CustomFieldTexts, CustomerLinesLetTheDocumentsOwnValuesWin) {
    SaleDocument document;
    document.customerId = QStringLiteral("c9");
    const QStringList stored{QStringLiteral("Ngày sinh: 01/01/1980"), QStringLiteral("MST: 0301")};
    // A document without values of its own leaves the stored lines untouched, order included.
    EXPECT_EQ(customerFieldsLines(true, textsBundle(), document, stored), stored);
    document.customerFields = {{QStringLiteral("birthday"), QStringLiteral("1990-04-30")}};
    // The stored birthday line gives way to the document's own, which goes after the stored lines
    // that remain. MST therefore comes first, although birthday sorts before tax.
    EXPECT_EQ(customerFieldsLines(true, textsBundle(), document, stored),
              (QStringList{QStringLiteral("MST: 0301"), QStringLiteral("Ngày sinh: 30/04/1990")}));
    // Walk-in customer, feature off, no bundle, no customer: nothing.
    EXPECT_TRUE(customerFieldsLines(false, textsBundle(), document, stored).isEmpty());
    EXPECT_TRUE(customerFieldsLines(true, std::nullopt, document, stored).isEmpty());
    // The birthday value is still set, so the empty results below come from the customer checks
    // and not from a lack of values.
    document.isDefaultCustomer = true;
    EXPECT_TRUE(customerFieldsLines(true, textsBundle(), document, stored).isEmpty());
    document.isDefaultCustomer = false;
    // An id made only of spaces counts as no customer.
    document.customerId = QStringLiteral("  ");
    EXPECT_TRUE(customerFieldsLines(true, textsBundle(), document, stored).isEmpty());
}

TEST(CustomFieldTexts, ErrorTexts) {
    test::LanguageScope english{QStringLiteral("en")};
    EXPECT_FALSE(customFieldErrorText(std::nullopt));
    // The code "empty" gives no message, the same as no code at all.
    EXPECT_FALSE(customFieldErrorText(QStringLiteral("empty")));
    EXPECT_EQ(customFieldErrorText(QStringLiteral("too_long")), QStringLiteral("At most 200 characters."));
    for (const char* code : {"not_number", "scale", "out_of_range"}) {
        EXPECT_EQ(customFieldErrorText(QString::fromLatin1(code)),
                  QStringLiteral("Enter a number with at most 4 decimal places."));
    }
    EXPECT_EQ(customFieldErrorText(QStringLiteral("date_invalid")), QStringLiteral("Invalid date."));
    EXPECT_EQ(customFieldErrorText(QStringLiteral("option_unknown")), QStringLiteral("Pick a value from the list."));
    // An unlisted code falls back to the list message instead of giving no text.
    EXPECT_EQ(customFieldErrorText(QStringLiteral("whatever")), QStringLiteral("Pick a value from the list."));
}

}  // namespace
}  // namespace vyk
