/*
 * Pins down, with tables of input and expected output, how Vietnamese text and phone numbers are
 * reduced to plain keys. The search key lowers case and drops accents, the ASCII form drops
 * accents but keeps case, and the phone key keeps digits alone. The tests share no state.
 */
#include "domain/search/vn_search_key.h"

#include <gtest/gtest.h>

#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::vnAscii;
using vyk::vnPhoneKey;
using vyk::vnSearchKey;

TEST(VnSearchKey, FoldsVietnameseToLowerAscii) {
    const struct {
        QString text;
        QString key;
    } cases[] = {
        {u"Cà Phê Sữa Đá"_s, u"ca phe sua da"_s},
        {u"ĐỒNG"_s, u"dong"_s},
        {u"đ"_s, u"d"_s},
        {u"Đ"_s, u"d"_s},
        {u"e\u0301"_s, u"e"_s},                        // decomposed: the combining mark is dropped
        {u"Tru\u031Bo\u031B\u0300ng"_s, u"truong"_s},  // horns and grave, decomposed
        {u"Bánh mì 25k!"_s, u"banh mi 25k!"_s},
        {u"ỲÝỶỸỴ ỳýỷỹỵ"_s, u"yyyyy yyyyy"_s},
        {u"Ưu Đãi Ơn"_s, u"uu dai on"_s},
        {u"日本 Straße"_s, u"日本 straße"_s},  // other scripts pass unchanged
        {QString(), QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(vnSearchKey(c.text), c.key) << c.text.toStdString();
}

// The 67 letters are 17 forms each of a and o, 11 each of e and u, 5 each of i and y, and đ. The
// size check fails if the literal loses a letter or is saved in decomposed form.
TEST(VnSearchKey, FoldTableCoversEveryLetterInBothCases) {
    const QString lower = u"àáảãạăằắẳẵặâầấẩẫậèéẻẽẹêềếểễệìíỉĩịòóỏõọôồốổỗộơờớởỡợùúủũụưừứửữựỳýỷỹỵđ"_s;
    ASSERT_EQ(lower.size(), 67);
    const QString folded = vnSearchKey(lower);
    EXPECT_EQ(folded, vnSearchKey(lower.toUpper()));
    for (QChar c : folded) EXPECT_TRUE(QStringLiteral("aeiouyd").contains(c));
}

// Only composed letters are replaced here, so the decomposed é that vnSearchKey folds to "e" comes
// back untouched.
TEST(VnAscii, KeepsCaseAndEverythingElse) {
    EXPECT_EQ(vnAscii(u"Cà Phê Sữa Đá"_s), u"Ca Phe Sua Da"_s);
    EXPECT_EQ(vnAscii(u"ĐỒNG đồng"_s), u"DONG dong"_s);
    EXPECT_EQ(vnAscii(u"Giá: 12.500đ (x2) #1"_s), u"Gia: 12.500d (x2) #1"_s);
    EXPECT_EQ(vnAscii(u"e\u0301"_s), u"e\u0301"_s);  // combining marks stay
}

// The country code goes only when the length fits: 84987654321 has 11 digits and loses its 84,
// while 849876543 has 9 and keeps it.
TEST(VnPhoneKey, NormalisesTheUsualForms) {
    const struct {
        QString text;
        QString key;
    } cases[] = {
        {u"0987 654 321"_s, u"987654321"_s},
        {u"+84 987-654-321"_s, u"987654321"_s},
        {u"84987654321"_s, u"987654321"_s},  // 84 + nine digits: 11 characters
        {u"(098) 765.4321"_s, u"987654321"_s},
        {u"849876543"_s, u"849876543"_s},   // 84 + seven digits keeps its 84
        {u"+1 555 0100"_s, u"15550100"_s},  // a lone "+" is dropped
        {u"0028"_s, u"28"_s},
        {u"0\u00A0987"_s, u"987"_s},  // no-break space counts as white space
        {u"98a7"_s, QString()},       // letters: no phone key
        {u"98+7"_s, QString()},
        {u"+"_s, QString()},
        {u" - "_s, QString()},
        {u"000"_s, QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(vnPhoneKey(c.text), c.key) << c.text.toStdString();
}

}  // namespace
