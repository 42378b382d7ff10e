/*
 * Checks the helpers that translate between loosely typed server JSON and the application's own
 * values. Small readers turn a single JSON value into text, flags, dates or numbers; envelope
 * readers take rows or an object out of a reply; and the search helpers build request bodies and
 * collect pages. Further tests cover the server clock, the store scope, media addresses, large ids
 * and the codes of permanent refusals. Most are plain input and output pairs, while the paging
 * tests run against a fake service and count its requests.
 */
#include <gtest/gtest.h>

#include "data/remote/http_client.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk {
namespace {

using namespace v3;
using test::awaitTask;
using test::FakeReply;
using test::FakeWebService;

// A parse failure is recorded and the test goes on with a null value, since the ASSERT macros
// cannot be used in a function that returns something.
Json wireJson(const char* text) {
    auto value = json::parse(std::string_view(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(Json());
}

// The result is dereferenced unchecked, so the arguments must form a valid local date and time.
DateTime localWire(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::local(y, mo, d, h, mi, s);
}

TEST(V3ReadersTest, TextReaders) {
    // str() keeps spaces and turns null into an empty text, while optStr() trims and gives nothing
    // for null or blank: " a b " stays as it is in the first and becomes "a b" in the second. The
    // 17-digit number must come out digit for digit, which a detour through a double would not
    // give.
    const struct {
        const char* json;
        const char* str;
        std::optional<const char*> optStr;
    } cases[] = {
        {"null", "", std::nullopt},
        {"\" a b \"", " a b ", "a b"},
        {"\"  \"", "  ", std::nullopt},
        {"12", "12", "12"},
        {"1.5", "1.5", "1.5"},
        {"true", "true", "true"},
        {"12345678901234567", "12345678901234567", "12345678901234567"},
    };
    for (const auto& c : cases) {
        const Json value = wireJson(c.json);
        EXPECT_EQ(str(value), QString::fromUtf8(c.str)) << c.json;
        EXPECT_EQ(optStr(value), c.optStr ? std::optional<QString>(QString::fromUtf8(*c.optStr)) : std::nullopt)
            << c.json;
    }
    EXPECT_EQ(id(wireJson("\" 42 \"")), QStringLiteral("42"));
    EXPECT_EQ(id(wireJson("7")), QStringLiteral("7"));
    // A blank text counts as missing and takes the fallback, while " 2 " is trimmed and kept.
    EXPECT_EQ(strOr(wireJson("\" \""), "0"), QStringLiteral("0"));
    EXPECT_EQ(strOr(wireJson("\" 2 \""), "0"), QStringLiteral("2"));
    // Entries are trimmed, null and empty ones are dropped and numbers become text, so four
    // entries shrink to "pos" and "3".
    EXPECT_EQ(optStrList(wireJson(R"({"feature_groups":[" pos ", null, "", 3]})")), (QStringList{"pos", "3"}));
    // A value that is not a list and a missing key both give no list at all, which callers can
    // tell apart from an empty one.
    EXPECT_FALSE(optStrList(wireJson(R"({"feature_groups":"pos"})")));
    EXPECT_FALSE(optStrList(wireJson("{}")));
}

TEST(V3ReadersTest, FlagsDatesNumbers) {
    for (const char* yes : {"true", "1", "\"1\"", "\" 1 \""}) EXPECT_TRUE(flag(wireJson(yes))) << yes;
    // The text "true" and the fraction 1.0 are refused on purpose: besides the boolean, the whole
    // number 1 or the text "1" counts as yes.
    for (const char* no : {"\"true\"", "0", "null", "1.0", "false", "\"yes\""}) EXPECT_FALSE(flag(wireJson(no))) << no;

    // A time without a zone is read as local time, while a trailing Z makes it UTC.
    EXPECT_EQ(dateOf(wireJson("\"2024-03-05 08:09:10\"")), localWire(2024, 3, 5, 8, 9, 10));
    EXPECT_EQ(dateOf(wireJson("\"2024-03-05T08:09:10Z\"")), DateTime::utc(2024, 3, 5, 8, 9, 10));
    EXPECT_FALSE(dateOf(wireJson("\"\"")));
    EXPECT_FALSE(dateOf(wireJson("\"yesterday\"")));
    EXPECT_FALSE(dateOf(wireJson("null")));

    EXPECT_EQ(v3::dec(wireJson("\"12.50\"")), Decimal::parse(std::string_view("12.5")));
    EXPECT_EQ(v3::dec(wireJson("3")), Decimal(3));
    // Unreadable text and null give the default Decimal rather than an error, so a caller cannot
    // tell them from a value that was sent as such.
    EXPECT_EQ(v3::dec(wireJson("\"abc\"")), Decimal());
    EXPECT_EQ(v3::dec(wireJson("null")), Decimal());
    EXPECT_EQ(wholeNumber(wireJson("12")), 12);
    // A fraction is not rounded or cut to 12; it gives 0.
    EXPECT_EQ(wholeNumber(wireJson("12.5")), 0);
    EXPECT_EQ(wholeNumber(wireJson("\"7\"")), 7);

    EXPECT_EQ(dt(localWire(2024, 3, 5, 8, 9, 10)), QStringLiteral("2024-03-05 08:09:10"));
    EXPECT_EQ(dt(localWire(2025, 1, 1, 0, 0, 5)), QStringLiteral("2025-01-01 00:00:05"));
}

// A null under the first key is skipped in favour of the next key, so store_id gives way to
// storeId. A row that is not an object is treated like a missing key and gives null.
TEST(V3ReadersTest, PickTakesTheFirstPresentValue) {
    const Json row = wireJson(R"({"store_id":null,"storeId":7,"name":"","alias":"x"})");
    EXPECT_EQ(pick(row, {"store_id", "storeId"}), Json(7));
    EXPECT_EQ(id(pick(row, {"store_id", "storeId"})), QStringLiteral("7"));
    EXPECT_EQ(pick(row, {"name", "alias"}), Json(""));  // a present empty text counts
    EXPECT_TRUE(pick(row, {"missing"}).is_null());
    EXPECT_TRUE(pick(wireJson("[1]"), {"a"}).is_null());
}

TEST(V3ReadersTest, Envelopes) {
    EXPECT_EQ(dataList(wireJson(R"({"success":true,"data":[{"a":1},{"a":2}]})")).size(), 2u);
    // A null or an object under data, and a reply that is null as a whole, count as no rows.
    EXPECT_EQ(dataList(wireJson(R"({"data":null,"x":1})")).size(), 0u);
    EXPECT_EQ(dataList(wireJson(R"({"data":{"a":1}})")).size(), 0u);
    EXPECT_EQ(dataList(wireJson("null")).size(), 0u);
    // A list holding something other than objects is an error, and so is a reply that is itself a
    // list or a text; reading these as empty would hide a broken reply.
    EXPECT_THROW(dataList(wireJson(R"({"data":[1]})")), V3ReplyFormatError);
    EXPECT_THROW(dataList(wireJson(R"([{"a":1}])")), V3ReplyFormatError);
    EXPECT_THROW(dataList(wireJson("\"text\"")), V3ReplyFormatError);

    EXPECT_EQ(dataMap(wireJson(R"({"data":{"a":1}})")), wireJson(R"({"a":1})"));
    // When data is not an object the whole reply is returned, data included, so fields at the top
    // level remain readable.
    EXPECT_EQ(dataMap(wireJson(R"({"data":[1],"b":2})")), wireJson(R"({"data":[1],"b":2})"));
    EXPECT_EQ(dataMap(wireJson("null")), Json::object());
    EXPECT_THROW(dataMap(wireJson("[1]")), V3ReplyFormatError);
}

TEST(V3WireTest, SearchBody) {
    PosIdentity identity{"A1", "ACC", "L9", "POS-1"};
    // The extra filter repeats the key user, which the call also fills from " bob ". The extra
    // value wins but keeps the key's earlier place, and the new key status goes to the end.
    Json extra = wireJson(R"({"user":{"equal":"override"},"status":{"in":["1","4"]}})");
    const Json body = searchBody(identity, " C7 ", "invoice_date", localWire(2024, 3, 1), 2, " milk ",
                                 localWire(2024, 3, 31, 23, 59, 59), " bob ", extra);
    // Comparing the written text instead of the parsed value also fixes the order of the keys.
    EXPECT_EQ(
        json::dump(body),
        QByteArray(R"({"locationId":"L9","params":{"filter":{"invoice_date":{"greaterEqual":"2024-03-01 00:00:00",)"
                   R"("lessEqual":"2024-03-31 23:59:59"},"user":{"equal":"override"},"customer_id":{"equal":"C7"},)"
                   R"("status":{"in":["1","4"]}},"searchText":"milk","sort":{"invoice_date":"desc"},)"
                   R"("paging":{"pageSize":500,"pageNumber":2}}})"));
    // Blank customer, search text and user must leave their keys out, because an empty filter
    // would still be sent to the server as a condition.
    const Json plain = searchBody(identity, "", "order_date", localWire(2024, 3, 1), 1, "  ", localWire(2024, 3, 2), "");
    EXPECT_EQ(
        json::dump(plain["params"]),
        QByteArray(
            R"({"filter":{"order_date":{"greaterEqual":"2024-03-01 00:00:00","lessEqual":"2024-03-02 00:00:00"}},)"
            R"("sort":{"order_date":"desc"},"paging":{"pageSize":500,"pageNumber":1}})"));
}

class SearchAllPagesTest : public ::testing::Test {
protected:
    std::shared_ptr<HttpClient> client() {
        HttpClientOptions options;
        options.baseUrl = service.url();
        return HttpClient::create(options);
    }
    // Makes rows with consecutive ids, so page(1000, 200, 1200) holds 1000 to 1199. Without a
    // total the count key is left out entirely.
    static Json page(int first, int count, std::optional<int> total) {
        Json rows = Json::array();
        for (int i = 0; i < count; ++i) rows.push_back(Json{{"id", first + i}});
        Json body{{"success", true}, {"data", rows}};
        if (total) body["count"] = *total;
        return body;
    }
    // Passed as the body builder, which is given the number of the page to fetch; the page number
    // is all these tests need in a body.
    static Json bodyOf(int page) { return Json{{"paging", Json{{"pageNumber", page}}}}; }

    FakeWebService service;
};

TEST_F(SearchAllPagesTest, StopsByCountMissingCountOrEmptyPage) {
    // 500, 500 and 200 rows add up to the announced 1200, so no fourth request is sent.
    service.enqueue("POST", "/api/invoice/search", FakeReply::json(page(0, 500, 1200)));
    service.enqueue("POST", "/api/invoice/search", FakeReply::json(page(500, 500, 1200)));
    service.enqueue("POST", "/api/invoice/search", FakeReply::json(page(1000, 200, 1200)));
    auto rows = awaitTask(searchAllPages(client(), "invoice/search", bodyOf)).value;
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1200u);
    EXPECT_EQ(service.count("POST", "/api/invoice/search"), 3);
    // Index 2 is the third request and asks for page 3, so numbering starts at 1.
    EXPECT_EQ(service.requests()[2].json()["paging"]["pageNumber"], 3);

    service.clearRequests();
    // A standing route would answer a second request too, so the single recorded one proves that a
    // missing count ends the search, even after a full page of 500.
    service.route("POST", "/api/order/search", FakeReply::json(page(0, 500, std::nullopt)));
    rows = awaitTask(searchAllPages(client(), "order/search", bodyOf)).value;
    EXPECT_EQ(rows->size(), 500u);
    EXPECT_EQ(service.requests().size(), 1);

    service.clearRequests();
    // Ten rows are announced but the second page is empty. The search stops with the 3 rows it has
    // instead of asking on for the missing seven.
    service.enqueue("POST", "/api/x/search", FakeReply::json(page(0, 3, 10)));
    service.enqueue("POST", "/api/x/search", FakeReply::json(page(0, 0, 10)));
    rows = awaitTask(searchAllPages(client(), "x/search", bodyOf)).value;
    EXPECT_EQ(rows->size(), 3u);
    EXPECT_EQ(service.requests().size(), 2);
}

TEST_F(SearchAllPagesTest, AServerIgnoringThePageNumberIsCaught) {
    // The route returns the same three rows whatever page is asked for. The second request shows
    // the repetition and ends the search; the rows of both replies are kept, which gives 6.
    service.route("POST", "/api/invoice/search", FakeReply::json(page(0, 3, 100)));
    auto rows = awaitTask(searchAllPages(client(), "invoice/search", bodyOf)).value;
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 6u);
    EXPECT_EQ(service.requests().size(), 2);
}

TEST_F(SearchAllPagesTest, NeverMoreThanFortyPages) {
    int next = 0;
    service.route("POST", "/api/invoice/search", [&](const test::RecordedRequest&) {
        // Moving the ids on by two makes every page different; otherwise the check for repeated
        // pages would end the search before the limit. Forty pages of two rows give 80.
        next += 2;
        return FakeReply::json(page(next, 2, 1000000));
    });
    auto rows = awaitTask(searchAllPages(client(), "invoice/search", bodyOf)).value;
    ASSERT_TRUE(rows);
    EXPECT_EQ(service.requests().size(), 40);
    EXPECT_EQ(rows->size(), 80u);
}

TEST_F(SearchAllPagesTest, UnreadableRepliesFail) {
    // A count sent as text is refused like a wrongly shaped data field, although its list is valid
    // and empty.
    for (const char* body : {R"({"data":{"a":1}})", R"({"data":[1]})", R"({"data":[],"count":"5"})", R"([1,2])"}) {
        service.route("POST", "/api/s", FakeReply::jsonText(body));
        auto result = awaitTask(searchAllPages(client(), "s", bodyOf));
        EXPECT_TRUE(result.errorAs<V3ReplyFormatError>()) << body;
    }
}

TEST(V3WireTest, ServerWallClock) {
    // The result is the wall clock seven hours ahead of GMT: 17:30 on 5 March becomes 00:30 on 6
    // March. The second example shows that a day with one digit is accepted.
    EXPECT_EQ(serverWallClock(QStringLiteral("Tue, 05 Mar 2024 17:30:00 GMT")), localWire(2024, 3, 6, 0, 30, 0));
    EXPECT_EQ(serverWallClock(QStringLiteral("Sun, 6 Nov 1994 08:49:37 GMT")), localWire(1994, 11, 6, 15, 49, 37));
    // Month names must be the English ones of the HTTP date format, and an ISO date is not
    // accepted either; such input gives no time instead of a guess.
    EXPECT_FALSE(serverWallClock(QStringLiteral("Tue, 05 Mär 2024 17:30:00 GMT")));
    EXPECT_FALSE(serverWallClock(QStringLiteral("Tue, 05 Mrz 2024 17:30:00 GMT")));
    EXPECT_FALSE(serverWallClock(QStringLiteral("2024-03-05T17:30:00Z")));
    EXPECT_FALSE(serverWallClock(std::nullopt));
}

TEST(V3WireTest, StoreScope) {
    // The text "0" means no store just as a blank does, with or without spaces around it.
    for (const char* none : {"0", " 0 ", "", "  "}) {
        EXPECT_EQ(storeScopeOf(none), QString()) << none;
        // Caught by hand because the wording is compared as well, including the path of the call
        // that was held back.
        try {
            requireStoreScope(none, "order/search");
            ADD_FAILURE() << "no exception for " << none;
        } catch (const StoreScopeMissing& missing) {
            EXPECT_EQ(
                missing.toString(),
                QStringLiteral("StoreScopeMissing(order/search): no store selected, store-scoped API not called"));
        }
    }
    EXPECT_EQ(requireStoreScope(" 12 ", "order/search"), QStringLiteral("12"));
}

TEST(V3WireTest, MediaAddresses) {
    const struct {
        const char* path;
        const char* base;
        const char* url;
    } cases[] = {
        {"  https://cdn.other.com/x/y.jpg  ", "https://h/api//", "https://h/api/x/y.jpg"},
        {"/img/a.png", "", "img/a.png"},
        {"DATA:image/png;base64,AAA", "https://h/api/", "DATA:image/png;base64,AAA"},
        {"blob:abc", "https://h/", "blob:abc"},
        {"img/a.png", "https://h/api/", "https://h/api/img/a.png"},
        {"HTTP://other:8080", "https://h/api", ""},
        {"   ", "https://h/api", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(resolveMediaUrl(c.path, c.base), QString::fromUtf8(c.url)) << c.path;
}

// Long whole numbers under id keys become text before parsing, because a double cannot hold them
// exactly. Here product_id and orderId change, the latter with its minus sign. A price, a 15-digit
// id, a number with a fraction, entries of a list and the keys ID and item2Id stay numbers, and
// digits inside the text of note are left alone.
TEST(V3WireTest, LargeIdsSurviveDecoding) {
    const auto value = safeJsonDecode(
        R"({"product_id": 1234567890123456789, "price":12345678901234567,"id":123456789012345,)"
        R"("orderId" :-12345678901234567 ,"ID":1234567890123456789,"item2Id":1234567890123456789,)"
        R"("note":"\"userId\": 1234567890123456789}","unitId":1234567890123456.5,"ids":[1234567890123456789]})");
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["product_id"], "1234567890123456789");
    EXPECT_TRUE((*value)["price"].is_number());
    EXPECT_TRUE((*value)["id"].is_number());
    EXPECT_EQ((*value)["orderId"], "-12345678901234567");
    EXPECT_TRUE((*value)["ID"].is_number());
    EXPECT_TRUE((*value)["item2Id"].is_number());
    EXPECT_EQ((*value)["note"], "\"userId\": 1234567890123456789}");
    EXPECT_TRUE((*value)["unitId"].is_number_float());
    EXPECT_TRUE((*value)["ids"][0].is_number());

    // The rewritten pair loses the spaces around its colon, while the space before the closing
    // brace stays.
    EXPECT_EQ(sanitizeBigIds(R"({"a_id" : 1234567890123456 })"), QByteArray(R"({"a_id":"1234567890123456" })"));
    EXPECT_FALSE(safeJsonDecode("{not json"));
    // The byte E9 is a Latin-1 letter but not valid UTF-8 here. It becomes the replacement
    // character, and the rest of the reply can still be read.
    const auto latin = safeJsonDecode("{\"n\":\"caf\xE9\"}");
    ASSERT_TRUE(latin);
    EXPECT_EQ(QString::fromStdString((*latin)["n"].get<std::string>()), QStringLiteral("caf\uFFFD"));
}

// Builds a bad-response error with either a parsed JSON body or a plain text one. The parse result
// is dereferenced unchecked, so with isJson set the body must be valid JSON.
HttpError errorWith(int status, const char* body, bool isJson = true) {
    HttpRequest request;
    HttpResponse reply;
    reply.statusCode = status;
    if (isJson) {
        reply.dataKind = HttpResponse::DataKind::json;
        reply.json = std::make_shared<const Json>(*json::parse(std::string_view(body)));
    } else {
        reply.dataKind = HttpResponse::DataKind::text;
        reply.text = QString::fromUtf8(body);
    }
    return HttpError(HttpErrorKind::badResponse, "x", request, reply);
}

TEST(V3WireTest, PermanentRefusals) {
    EXPECT_EQ(serverRejectionCode(errorWith(409, R"({"message":"  error_duplicate_code "})")),
              QStringLiteral("error_duplicate_code"));
    EXPECT_EQ(serverRejectionCode(errorWith(422, R"({"message":12})")), QStringLiteral("12"));
    // These statuses give no code even though the body has a message: waiting, signing in again or
    // a later attempt may change the outcome, so the refusal is not final.
    for (int status : {429, 401, 408, 425, 500, 302})
        EXPECT_FALSE(serverRejectionCode(errorWith(status, R"({"message":"error_x"})"))) << status;
    // With a status that does count, a text body, an empty message or a missing one still gives no
    // code, and neither does an error without a reply.
    EXPECT_FALSE(serverRejectionCode(errorWith(404, "not found", false)));
    EXPECT_FALSE(serverRejectionCode(errorWith(400, R"({"message":""})")));
    EXPECT_FALSE(serverRejectionCode(errorWith(400, R"({"success":false})")));
    EXPECT_FALSE(serverRejectionCode(HttpError(HttpErrorKind::connectionError, "refused", HttpRequest{})));
    // The overload for exception pointers looks inside: an HttpError is judged as above, and any
    // other exception gives no code.
    EXPECT_EQ(serverRejectionCode(std::make_exception_ptr(errorWith(409, R"({"message":"e"})"))), QStringLiteral("e"));
    EXPECT_FALSE(serverRejectionCode(std::make_exception_ptr(std::runtime_error("x"))));
}

TEST(V3WireTest, NotImplementedYet) {
    try {
        todo();
        FAIL();
    } catch (const V3NotImplemented& error) {
        // The message contains Vietnamese letters, so the bytes from what() are decoded as UTF-8
        // before comparing.
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("V3 getOrderByCode chưa được triển khai (Pha 2/3). Xem docs/migrate-api-v3.md"));
    }
}

}  // namespace
}  // namespace vyk
