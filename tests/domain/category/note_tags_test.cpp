/*
 * Checks how a note setting is split into single tags, and how a category is read from JSON with
 * defaults and written back.
 */
#include "domain/category/note_tags.h"

#include <gtest/gtest.h>

#include "domain/category/product_category.h"
#include "domain/json.h"
#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

TEST(NoteTags, SplitsAtCommasAndLineBreaks) {
    // Tags are trimmed but keep their inner spaces, and the comma followed by a line break leaves
    // no empty tag between them.
    EXPECT_EQ(vyk::parseNoteTags(u"ít đá, không đường,\r\nthêm sữa\nmang về"_s),
              (QStringList{u"ít đá"_s, u"không đường"_s, u"thêm sữa"_s, u"mang về"_s}));
    EXPECT_EQ(vyk::parseNoteTags(u"a,a , a"_s), (QStringList{u"a"_s, u"a"_s, u"a"_s}));  // duplicates stay
    EXPECT_TRUE(vyk::parseNoteTags(u" , ,, "_s).isEmpty());
    EXPECT_TRUE(vyk::parseNoteTags(QString()).isEmpty());
    EXPECT_TRUE(vyk::parseNoteTags(std::nullopt).isEmpty());
    EXPECT_EQ(vyk::parseNoteTags(u"one"_s), QStringList{u"one"_s});
}

TEST(ProductCategoryJson, DefaultsAndStoredForm) {
    // A numeric id becomes text and a null name becomes empty, while the absent parent and status
    // take "0" and "1".
    const auto category = vyk::ProductCategory::fromJson(vyk::Json::parse(R"({"id": 12, "name": null})"));
    EXPECT_EQ(category.id, u"12"_s);
    EXPECT_EQ(category.name, QString());
    EXPECT_EQ(category.parent, u"0"_s);
    EXPECT_EQ(category.status, u"1"_s);
    // Parent and status differ from those defaults, so a field lost on the way through JSON would
    // show up below.
    const vyk::ProductCategory written{.id = u"7"_s, .parent = u"3"_s, .name = u"Đồ uống"_s, .status = u"0"_s};
    // Compares the exact text, which pins the key order and keeps the Vietnamese letters
    // unescaped.
    EXPECT_EQ(vyk::json::dumpString(written.toJson()),
              u"{\"id\":\"7\",\"parent\":\"3\",\"name\":\"Đồ uống\",\"status\":\"0\"}"_s);
    const auto back = vyk::ProductCategory::fromJson(written.toJson());
    EXPECT_EQ(back.parent, u"3"_s);
    EXPECT_EQ(back.status, u"0"_s);
}

}  // namespace
