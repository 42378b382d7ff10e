/*
 * Compares the quick JSON reader with the JSON library, which serves as the reference. quickRead
 * may decline a text, but what it does return must equal the library's tree, and json::parse must
 * accept and refuse the same texts as the library. Two helpers carry that comparison, and a list
 * of samples covers valid, declined and broken input. Further tests require that an encoded order
 * is read without being declined, and that the UTF-8 check agrees with the library on strings.
 */
#include "domain/json_quick_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/json_cursor.h"
#include "domain/sale/sale_document.h"

using vyk::Json;
namespace json = vyk::json;

namespace {

/// What the library alone makes of `text`.
std::optional<Json> libraryRead(const std::string& text) {
    // With exceptions off, bad text comes back as a discarded value. That has to be tested for
    // explicitly, since it is different from a valid JSON null.
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

/// Whatever the quick reader takes is the library's tree; json::parse answers
/// as the library does in every case.
void expectAsLibrary(const std::string& text) {
    SCOPED_TRACE(text);
    const std::optional<Json> library = libraryRead(text);
    // An empty answer is no failure here: it can mean either broken text or valid text that the
    // reader leaves alone.
    if (const std::optional<Json> quick = json::quickRead(text)) {
        // The fatal form returns from the helper, so the missing library value is not dereferenced
        // on the next line.
        ASSERT_TRUE(library.has_value()) << "quick reader took text the library refuses";
        EXPECT_TRUE(json::sameTreeInOrder(*quick, *library));
    }
    const std::optional<Json> parsed = json::parse(std::string_view(text));
    // Acceptance is compared first; after it, a parsed value implies that the library value exists
    // as well.
    ASSERT_EQ(parsed.has_value(), library.has_value());
    if (parsed) {
        EXPECT_TRUE(json::sameTreeInOrder(*parsed, *library));
    }
}

TEST(JsonQuickReader, AnswersAsTheLibraryOnEveryKindOfText) {
    // The groups only explain the samples, since each text goes through the same check: one moving
    // from declined to taken still passes if the trees match. Numbers of 18 digits fit a signed
    // 64-bit integer whatever the digits, while 19 digits may not, as 9223372036854775808 shows.
    // The sample with an embedded NUL passes its length of 5, because a plain C string would end
    // at that byte.
    const std::vector<std::string> texts = {
        // taken
        R"({"a":1,"b":-2,"c":"x","d":true,"e":false,"f":null,"g":[],"h":{}})",
        "  {\n\t\"k\" : [ 1 , 2 ,3 ] }\r\n",
        R"("Cà Phê sữa đá — 𝄞")",
        R"({"esc":"a\"b\\c\/d\b\f\n\r\t","u":"\u00e9\u0000\u20AC\u001f"})",
        R"({"dup":1,"other":2,"dup":3})",
        R"([0,-0,123456789012345678,-123456789012345678])",
        "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]",
        "7",
        "\"\"",
        // left to the library: fractions, exponents, long numbers, surrogates
        "[1.0,2.5e3,-0.0,1E2]",
        "[1234567890123456789,18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]",
        R"("\ud834\udd1e")",
        "[1e400]",
        "\xEF\xBB\xBF{\"bom\":1}",
        std::string(200, '[') + std::string(200, ']'),
        // refused by both
        "",
        "   ",
        "{bad",
        R"({"a":1,})",
        "[1,]",
        "[01]",
        "-",
        "[-]",
        "truex",
        "[true false]",
        "{\"a\" 1}",
        "{1:2}",
        "\"unterminated",
        "\"ctrl\x01char\"",
        "\"bad\\xescape\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\udc00x\"",
        "\"\xC0\xAF\"",             // overlong
        "\"\xED\xA0\x80\"",         // encoded surrogate
        "\"\xF4\x90\x80\x80\"",     // past U+10FFFF
        "\"\xE2\x82\"",             // cut short
        "\"\x80\"",                 // lone continuation byte
        "{} {}",
        "[1] x",
        std::string("[1,\0]", 5),
        "nul",
        "NaN",
        "[+1]",
    };
    for (const std::string& text : texts) expectAsLibrary(text);
}

// Stronger than agreeing with the library: the quick reader must take this text itself. If the
// encoder began to write something the reader declines, results would stay right but this test
// would fail.
TEST(JsonQuickReader, TakesAStoredOrderWhole) {
    vyk::SaleDocument order;
    order.id = QStringLiteral("O-1");
    order.version = 12;
    order.posToken = 7;
    // The quotes and the newline force escapes into the encoded text, next to multi-byte letters.
    order.customerName = QStringLiteral("Nguyễn Văn \"A\"\n");
    order.numOfGuest = 3;
    for (int i = 0; i < 20; ++i) {
        vyk::SaleLine line;
        line.id = QStringLiteral("L%1").arg(i);
        line.productName = QStringLiteral("Phở bò tái %1").arg(i);
        line.quantity = vyk::Decimal(i + 1);
        line.price = vyk::Decimal::parse(std::string_view("25000.5"));
        order.details.push_back(line);
    }
    const QByteArray text = vyk::OrderJsonDto::encode(order);
    // The view does not own its bytes, so text has to stay alive and unchanged while it is read.
    const std::optional<Json> quick = json::quickRead(std::string_view(text.constData(), std::size_t(text.size())));
    ASSERT_TRUE(quick.has_value());
    EXPECT_TRUE(json::sameTreeInOrder(*quick, *libraryRead(text.toStdString())));
    // Decoding must bring back the quotes and newline of the name exactly.
    EXPECT_EQ(vyk::OrderJsonDto::decode(text).customerName, order.customerName);
}

TEST(JsonUtf8, WellFormedIsWhatTheLibraryTakesInAString) {
    const std::string texts[] = {
        "", "plain", "Ph\xe1\xbb\x9f b\xc3\xb2", "\xf0\x9d\x84\x9e", "\xef\xbf\xbf",  // taken
        "\xc0\xaf",          // overlong
        "\xed\xa0\x80",      // a surrogate
        "\xf4\x90\x80\x80",  // past U+10FFFF
        "\xe1\xbb",          // cut short
        "\x80",              // a lone continuation byte
        "a\xff",
    };
    for (const std::string& text : texts) {
        // Quoting turns the bytes into a JSON string, so the library's own UTF-8 check decides.
        // This works because no sample holds a quote, backslash or control character, which would
        // be refused or reread for other reasons.
        const std::string quoted = "\"" + text + "\"";
        const bool library = libraryRead(quoted).has_value();
        // PrintToString escapes bytes that could not be shown as text, so a failing sample can be
        // recognised.
        EXPECT_EQ(json::isWellFormedUtf8(text), library) << testing::PrintToString(text);
    }
}

}  // namespace
