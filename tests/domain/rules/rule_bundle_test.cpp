/*
 * Checks how a rule bundle is read from the server's JSON, written to its stored form and read
 * back, along with two small records used beside it. Reading is tolerant of single values: ids are
 * trimmed, defaults filled in and entries that are not objects skipped. It throws
 * RuleBundleFormatError when the root, the rules, the fields or a field's options have the wrong
 * container type. The bundle then hands out its fields by target, ordered by sort order.
 */
#include "domain/rules/rule_bundle.h"

#include <gtest/gtest.h>

#include "domain/errors/rule_bundle_format_error.h"
#include "domain/json.h"
#include "domain/rules/customer_field_value_change.h"
#include "domain/rules/unmet_condition.h"
#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::Json;
using vyk::RuleBundle;

Json bundleJson(const char* text) {
    return Json::parse(text);
}

TEST(RuleBundleJson, ReadsTheServerFormWithItsFallbacks) {
    // Ids may come under two keys: rules use invoice_rule_id or rule_id, fields use field_id or
    // custom_field_id.
    const RuleBundle bundle = RuleBundle::fromJson(bundleJson(R"({
        "version": " 7 ", "generated_at": "2024-05-01 10:00:00",
        "rules": [
          {"invoice_rule_id": 12, "rule_name": " Need customer ", "rule_kind": "require_customer"},
          {"rule_id": " r2 ", "rule_kind": "require_field", "custom_field_id": " f1 ", "item_scope": "category",
           "item_ids": [" 5 ", "", 6, null, " "], "expanded_category_ids": "not a list"},
          "skipped", 3,
          {"rule_id": "r3", "rule_kind": "confirm", "question_text": "OK?", "reg_dttm": "2024-01-01", "item_scope": null}
        ],
        "fields": [
          {"field_id": " f1 ", "field_name": "Plate", "sort_order": "3", "target_type": null, "field_type": null,
           "options": [{"key": "a", "label": "A", "archived": "true"}, {"key": 1, "label": "B", "archived": 1},
                       {"key": "c", "archived": "1"}, {"key": "d", "archived": true}, "x"]},
          {"custom_field_id": "f2", "target_type": "customer", "sort_order": 3.0, "field_type": "number"},
          {"custom_field_id": "f3", "target_type": "customer", "sort_order": "-2"},
          {"custom_field_id": "f4", "sort_order": "x"}
        ]})"));

    EXPECT_EQ(bundle.version, u"7"_s);
    EXPECT_FALSE(bundle.isOff());
    EXPECT_EQ(bundle.generatedAt, u"2024-05-01 10:00:00"_s);
    // Five entries were given; the text and the number 3 are skipped without an error.
    ASSERT_EQ(bundle.rules.size(), 3u);
    // The numeric id 12 becomes text.
    EXPECT_EQ(bundle.rules[0].ruleId, u"12"_s);
    EXPECT_EQ(bundle.rules[0].ruleName, u" Need customer "_s);  // names are not trimmed
    EXPECT_EQ(bundle.rules[0].itemScope, u"all"_s);
    EXPECT_EQ(bundle.rules[1].ruleId, u"r2"_s);
    EXPECT_EQ(bundle.rules[1].fieldId, u"f1"_s);
    // " 5 " is trimmed and the number 6 turned into text, while the empty, null and blank entries
    // are dropped.
    EXPECT_EQ(bundle.rules[1].itemIds, (QStringList{u"5"_s, u"6"_s}));
    // Text in place of this list reads as an empty list, whereas rules or fields given as a
    // non-list would throw.
    EXPECT_TRUE(bundle.rules[1].expandedCategoryIds.isEmpty());
    // An explicit null takes the same default as the missing key in the first rule.
    EXPECT_EQ(bundle.rules[2].itemScope, u"all"_s);
    EXPECT_EQ(bundle.rules[2].regDttm, u"2024-01-01"_s);

    ASSERT_EQ(bundle.fields.size(), 4u);
    const auto& f1 = bundle.fields[0];
    EXPECT_EQ(f1.customFieldId, u"f1"_s);
    EXPECT_EQ(f1.targetType, u"invoice_line"_s);
    EXPECT_EQ(f1.fieldType, u"text"_s);
    EXPECT_EQ(f1.sortOrder, 3);
    // The bare text "x" is skipped, leaving four of five options.
    ASSERT_EQ(f1.options.size(), 4u);
    EXPECT_FALSE(f1.options[0].archived);  // the text "true" is not archived
    EXPECT_TRUE(f1.options[1].archived);   // the number 1 is
    EXPECT_EQ(f1.options[1].key, u"1"_s);
    // The text "1" counts as archived, unlike the text "true".
    EXPECT_TRUE(f1.options[2].archived);
    EXPECT_EQ(f1.options[2].label, QString());
    EXPECT_TRUE(f1.options[3].archived);
    // Archived options stay in options, so saved values can still be matched to them; b, c and d
    // being archived, just "a" is offered here.
    ASSERT_EQ(f1.activeOptions().size(), 1u);
    EXPECT_EQ(f1.activeOptions()[0].key, u"a"_s);
    EXPECT_EQ(bundle.fields[1].sortOrder, 0);  // 3.0 is no whole number
    // Text holding a whole number is read, sign included; the "x" of the next field falls back to
    // 0.
    EXPECT_EQ(bundle.fields[2].sortOrder, -2);
    EXPECT_EQ(bundle.fields[3].sortOrder, 0);

    // f3 with -2 comes before f2 with 0, the reverse of their order in the JSON.
    const auto customer = bundle.customerFields();
    ASSERT_EQ(customer.size(), 2u);
    EXPECT_EQ(customer[0].customFieldId, u"f3"_s);
    EXPECT_EQ(customer[1].customFieldId, u"f2"_s);
    // f4 has no target type and so counts as a line field. Its order 0 puts it before f1 with 3.
    const auto lines = bundle.lineFields();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].customFieldId, u"f4"_s);
    EXPECT_EQ(lines[1].customFieldId, u"f1"_s);
}

TEST(RuleBundleJson, RoundTripsThroughTheStoredForm) {
    const RuleBundle original = RuleBundle::fromJson(bundleJson(R"({
        "version": "off", "generated_at": "g",
        "rules": [{"rule_id": "r1", "rule_name": "n", "rule_kind": "confirm", "field_id": "", "question_text": "q",
                   "item_scope": "product", "item_ids": ["p1", "p2"], "expanded_category_ids": ["c1"],
                   "reg_dttm": "t"}],
        "fields": [{"custom_field_id": "f", "target_type": "customer", "field_name": "F", "field_type": "choice",
                    "options": [{"key": "k", "label": "L", "archived": true}], "help_text": "h", "sort_order": 4}]})"));
    EXPECT_TRUE(original.isOff());
    const Json stored = original.toJson();
    // Comparing the dumped bytes fixes the key order and key names of the stored form too, not
    // just the values.
    EXPECT_EQ(vyk::json::dump(stored),
              QByteArray(R"({"version":"off","generated_at":"g","rules":[{"rule_id":"r1","rule_name":"n",)"
                         R"("rule_kind":"confirm","field_id":"","question_text":"q","item_scope":"product",)"
                         R"("item_ids":["p1","p2"],"expanded_category_ids":["c1"],"reg_dttm":"t"}],)"
                         R"("fields":[{"custom_field_id":"f","target_type":"customer","field_name":"F",)"
                         R"("field_type":"choice","options":[{"key":"k","label":"L","archived":true}],)"
                         R"("help_text":"h","sort_order":4}]})"));
    // Reading the stored form must lose nothing, or a bundle would change each time it is saved
    // and loaded.
    EXPECT_EQ(RuleBundle::fromJson(stored).toJson(), stored);
}

TEST(RuleBundleJson, OnlyWrongContainerTypesFailTheRead) {
    // A null list and a missing one both read as empty.
    EXPECT_NO_THROW(RuleBundle::fromJson(bundleJson(R"({"rules": null, "fields": null})")));
    EXPECT_NO_THROW(RuleBundle::fromJson(bundleJson(R"({})")));
    EXPECT_THROW(RuleBundle::fromJson(bundleJson(R"({"rules": {}})")), vyk::RuleBundleFormatError);
    EXPECT_THROW(RuleBundle::fromJson(bundleJson(R"({"fields": "x"})")), vyk::RuleBundleFormatError);
    // The strictness reaches into nested lists: one field with bad options fails the whole bundle.
    EXPECT_THROW(RuleBundle::fromJson(bundleJson(R"({"fields": [{"options": 1}]})")), vyk::RuleBundleFormatError);
    EXPECT_THROW(RuleBundle::fromJson(bundleJson(R"([])")), vyk::RuleBundleFormatError);
}

TEST(CustomerFieldValueChangeJson, TrimsIdsButNotValues) {
    const auto change = vyk::CustomerFieldValueChange::fromJson(
        bundleJson(R"({"customer_id": " c1 ", "custom_field_id": " f1 ", "value": " v ", "deleted": 1, "upd_dttm": "t"})"));
    EXPECT_EQ(change.customerId, u"c1"_s);
    EXPECT_EQ(change.fieldId, u"f1"_s);
    // Spaces in a value may belong to what was typed, so they are kept while both ids are trimmed.
    EXPECT_EQ(change.value, u" v "_s);
    EXPECT_TRUE(change.deleted);
    EXPECT_EQ(change.updDttm, u"t"_s);
    // The flag follows the archived rule above: the number 1 counts, the text "true" does not.
    EXPECT_FALSE(vyk::CustomerFieldValueChange::fromJson(bundleJson(R"({"deleted": "true"})")).deleted);
}

TEST(UnmetCondition, TextFormAndEquality) {
    const vyk::UnmetCondition a{.code = u"field_missing"_s, .ruleId = u"r1"_s, .fieldId = u"f1"_s, .lineIndex = 2};
    EXPECT_EQ(a.toString(), u"UnmetCondition(field_missing, rule=r1, field=f1, line=2)"_s);
    const vyk::UnmetCondition b{.code = u"customer_required"_s, .ruleId = u"r1"_s};
    // A missing line prints as null, whereas an empty field id leaves its place blank.
    EXPECT_EQ(b.toString(), u"UnmetCondition(customer_required, rule=r1, field=, line=null)"_s);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (vyk::UnmetCondition{u"field_missing"_s, u"r1"_s, u"f1"_s, 2}));
}

}  // namespace
