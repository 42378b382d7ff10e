/*
 * Compares v3::parseKeepingBigIds with a slower reference that first rewrites the text with
 * sanitizeBigIds and then reads it with the JSON library. Both must refuse the same texts and
 * otherwise give the same types, values and key order. Hand-picked cases and thousands of randomly
 * edited documents go through the same comparison, expectSame. Very deep nesting is tested apart,
 * where the parser only has to accept or refuse.
 */
#include <gtest/gtest.h>

#include <random>

#include "data/remote/v3/safe_json_parser.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace vyk {
namespace {

/// Same JSON types (integer, unsigned, float told apart), values and key order.
bool identical(const Json& a, const Json& b) {
    // Types are compared first because the library's == takes the integer 1 and the float 1.0 as
    // equal.
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        // With equal sizes the second iterator needs no end check of its own. Walking both in step
        // also compares the key order.
        if (a.size() != b.size()) return false;
        auto i = a.begin();
        auto k = b.begin();
        for (; i != a.end(); ++i, ++k)
            if (i.key() != k.key() || !identical(i.value(), k.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!identical(a[i], b[i])) return false;
        return true;
    }
    // The written form tells -0.0 from 0.0, which == would call equal.
    if (a.is_number_float()) return a.dump() == b.dump();
    return a == b;
}

/// The reference: the text rewritten by sanitizeBigIds, read by the JSON library.
std::optional<Json> reference(const QByteArray& text) {
    return json::parse(v3::sanitizeBigIds(text));
}

void expectSame(const QByteArray& text) {
    const auto ours = v3::parseKeepingBigIds(text);
    const auto theirs = reference(text);
    // An ASSERT, because the lines below read both values and one of them would be empty if only
    // one side had refused the text.
    ASSERT_EQ(ours.has_value(), theirs.has_value()) << text.toStdString();
    if (ours) {
        EXPECT_TRUE(identical(*ours, *theirs))
            << text.toStdString() << "\n ours:   " << ours->dump() << "\n theirs: " << theirs->dump();
    }
}

TEST(SafeJsonParserTest, ReadsLikeTheLibraryWithTheLargeIdRule) {
    // The table mixes valid and malformed texts, as refusals have to agree too.
    // 18446744073709551615 is the largest unsigned 64-bit integer and -9223372036854775808 the
    // smallest signed one; each stands beside its neighbour just out of range.
    const char* cases[] = {
        R"({"product_id":1234567890123456789,"price":12345678901234567,"id":123456789012345})",
        R"({"orderId" : -12345678901234567 , "ID":1234567890123456789,"item2Id":1234567890123456789})",
        R"({"unitId":1234567890123456.5,"userId":12345678901234567e2,"ids":[1234567890123456789]})",
        R"({"a\u0069d":1234567890123456789,"_id":1234567890123456789,"id":-0})",
        R"({"x":18446744073709551615,"y":18446744073709551616,"z":-9223372036854775808,"w":-9223372036854775809})",
        R"({"f":1.5,"g":-0.0,"h":1e-400,"i":5e-324,"j":1E+2,"k":0.1,"l":123456789.123456789})",
        R"({"s":"tab\t nl\n quote\" slash\/ back\\ \u00e9 \ud83d\ude00 \u0000","t":"Cà phê"})",
        R"({"dup":1,"other":2,"dup":3})",
        R"( [ true , false , null , [] , {} , "" ] )",
        "\xEF\xBB\xBF{\"bom\":1}",
        R"("just text")",
        "12",
        R"({"n":1e400})",
        R"({"n":01})",
        R"({"n":1.})",
        R"({"n":.5})",
        R"({"n":-})",
        R"({"n":+1})",
        R"({"a":1,})",
        R"([1,2,])",
        R"({"a" 1})",
        R"({a:1})",
        R"({"s":"bad \x escape"})",
        R"({"s":"\ud800"})",
        R"({"s":"\udc00x"})",
        R"({"s":"\u12"})",
        "{\"s\":\"raw\nbreak\"}",
        R"({"a":1} x)",
        R"({"a":tru})",
        R"(nul)",
        "",
        "   ",
        R"({"a":[1,2)",
        R"({"id":1234567890123456789)",
    };
    for (const char* text : cases) expectSame(QByteArray(text));
}

TEST(SafeJsonParserTest, MutatedDocumentsReadAlike) {
    const QByteArray seeds[] = {
        R"({"success":true,"count":2,"data":[{"invoice_id":1234567890123456789,"amount":"58320","rows":[1,2.5,-3],)"
        R"("customer":{"name":"Lan","phone":null},"flags":[true,false],"note":"a\"b\\c"}]})",
        R"([{"productId":9000000000000000001,"unit_id":-12345678901234567,"price":1e3,"x":{"y":{"z":[[]]}}}])",
    };
    // The fixed seed gives the same edits on every run, so a mismatch can be reproduced.
    std::mt19937 random(20240305);
    const char inserts[] = "{}[]\":,-+.eE0123456789 tfnul\\abcId_";
    int compared = 0;
    for (const QByteArray& seed : seeds) {
        for (int round = 0; round < 4000; ++round) {
            QByteArray text = seed;
            const int edits = 1 + static_cast<int>(random() % 3);
            // An edit may remove the last byte, and the size is the divisor below, so an empty
            // text ends the edits.
            for (int e = 0; e < edits && !text.isEmpty(); ++e) {
                const qsizetype at = static_cast<qsizetype>(random() % static_cast<unsigned>(text.size()));
                switch (random() % 3) {
                    case 0:
                        text.remove(at, 1);
                        break;
                    case 1:
                        // sizeof counts the literal's closing zero, which the -1 keeps out of the
                        // choice.
                        text.insert(at, inserts[random() % (sizeof(inserts) - 1)]);
                        break;
                    default:
                        // Repeats up to seven bytes found at this place, which doubles brackets,
                        // quotes or digits. A length of 0 leaves the text as it was.
                        text.insert(at, text.mid(at, static_cast<qsizetype>(random() % 8)));
                        break;
                }
            }
            if (!QByteArrayView(text).isValidUtf8()) continue;  // repaired before parsing
            expectSame(text);
            ++compared;
        }
    }
    // Two seeds of 4000 rounds make at most 8000 comparisons; the floor catches a change that
    // would make the loop skip many of them.
    EXPECT_GT(compared, 7000);
}

TEST(SafeJsonParserTest, DeepNestingIsRefusedNotCrashed) {
    // 900 levels must be read and 200000 refused, so the depth limit has to lie between the two.
    const QByteArray fine = QByteArray(900, '[') + QByteArray(900, ']');
    EXPECT_TRUE(v3::parseKeepingBigIds(fine));
    // Well-formed JSON, so depth is the only reason to refuse it. A parser that recursed once per
    // bracket without a limit could run out of stack here.
    const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
    EXPECT_FALSE(v3::parseKeepingBigIds(deep));
    EXPECT_FALSE(v3::safeJsonDecode(QByteArray(200000, '{')));
}

}  // namespace
}  // namespace vyk
