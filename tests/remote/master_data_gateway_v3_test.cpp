/*
 * Runs the v3 master data and catalog extras gateways against a fake web service and checks both
 * directions of the traffic. A test sets up replies with route, which keeps answering a path, or
 * enqueue, which supplies one reply for one request, and then awaits a gateway call. The result
 * carries either a value or a typed error, and the service records the requests so that bodies and
 * counts can be compared. The fixture's identity stands for store "7" unless a test passes another
 * location. Recorded requests pile up within a test, so clearRequests has to come before a check
 * that reads the first body or counts requests afresh.
 */
#include "data/remote/v3/master_data_gateway_v3.h"

#include "data/remote/v3/catalog_extras_gateway_v3.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/prepaid_card_lookup_exception.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

// Dereferences the result of DateTime::local without a check, so the arguments must form a real
// calendar time.
DateTime localAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *DateTime::local(y, mo, d, h, mi, s);
}

// Calls rowOf with 0 to n - 1 in order. With n = 0 the result is still an array, not null, which
// the paging cases use for an empty page.
Json rows(int n, const std::function<Json(int)>& rowOf) {
    Json list = Json::array();
    for (int i = 0; i < n; ++i) list.push_back(rowOf(i));
    return list;
}

class MasterDataGatewayV3Test : public test::V3GatewayTest {
protected:
    // Builds a new gateway on each call over the fixture's shared client, so a test that makes
    // several calls keeps one in a local.
    MasterDataGatewayV3 gateway() { return MasterDataGatewayV3(client); }
};

// Local midnight on 2000-01-01 means "no date": the body is the same as for nullopt. One second
// later the date becomes a filter and deleted rows are asked for too.
TEST_F(MasterDataGatewayV3Test, ProductPageBodyAroundTheEpoch) {
    auto g = gateway();
    service.route("POST", "/api/product/search", FakeReply::json(j(R"({"data":[]})")));
    awaitTask(g.getProductsByUpdateDate(identity(), localAt(2000, 1, 1), 0));
    // The gateway counts pages from 0 and the server from 1, so index 1 is sent as pageNumber 2.
    // This call differs from the first in both date and page, so the body it checks shows the
    // effect of the two together.
    awaitTask(g.getProductsByUpdateDate(identity(), localAt(2000, 1, 1, 0, 0, 1), 1));
    awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 0));
    const auto sent = bodies("POST", "/api/product/search");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0], j(R"({"params":{"paging":{"pageSize":500,"pageNumber":1}},"locationId":"7"})"));
    EXPECT_EQ(sent[1], j(R"({"params":{"paging":{"pageSize":500,"pageNumber":2},"skipCount":true,
                            "filter":{"upd_dttm":{"greaterEqual":"2000-01-01 00:00:01"}},"includeDeleted":true},
                            "locationId":"7"})"));
    EXPECT_EQ(sent[2], sent[0]);

    // Location "0" counts as no store. The route above would still answer, so the error has to
    // come from the gateway's own check.
    const auto missing = awaitTask(g.getProductsByUpdateDate(identity(QStringLiteral("0")), std::nullopt, 0));
    ASSERT_TRUE(missing.errorAs<v3::StoreScopeMissing>());
    EXPECT_EQ(missing.errorAs<v3::StoreScopeMissing>()->operation(), QStringLiteral("product/search"));
}

TEST_F(MasterDataGatewayV3Test, AFullPageKeepsTheStoresOwnRows) {
    Json reply = Json::object();
    // Rows 7, 207 and 407 satisfy i % 200 == 7 and belong to store 8, so 500 - 3 = 497 products
    // remain.
    reply["data"] = rows(500, [](int i) {
        return Json{{"product_id", std::to_string(1000 + i)}, {"location_id", i % 200 == 7 ? "8" : "7"}};
    });
    service.enqueue("POST", "/api/product/search",
                    FakeReply::json(reply).withHeader("Date", "Tue, 05 Mar 2024 17:30:00 GMT"));
    auto g = gateway();
    const auto page = awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 0)).value;
    ASSERT_TRUE(page);
    EXPECT_EQ(page->products.size(), 497u);
    // fetched counts the rows as received, before other stores' rows are dropped. A caller that
    // compared 497 with the page size of 500 would take this full page for the last one.
    EXPECT_EQ(page->fetched, 500);
    // The reply has no count, and -1 keeps "not told" apart from a real total of 0.
    EXPECT_EQ(page->total, -1);
    // The server time comes from the Date header, converted to local time: 17:30 GMT on 5 March
    // becomes 00:30 on 6 March, so the expected value holds in a zone seven hours ahead of GMT.
    EXPECT_EQ(page->serverTime, localAt(2024, 3, 6, 0, 30, 0));

    // A count sent as text fails the whole reply instead of being converted, although prices and
    // quantities sent as text are accepted.
    service.enqueue("POST", "/api/product/search", FakeReply::json(j(R"({"data":[],"count":"12"})")));
    EXPECT_TRUE(awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 0)).errorAs<v3::V3ReplyFormatError>());
}

TEST_F(MasterDataGatewayV3Test, ProductAndUnitReaders) {
    // Of the six units three survive. The dropped ones have quantity 0, disp_status "0" and no
    // unit id. The third one has its id and name nested under "unit", and they are read from
    // there.
    const Json row = j(R"({"product_id":1234567890123456789,"product_name":"Bia lon","price":"12000",
        "default_unit":{"unit_name":"lon"},"category":{"category_name":"Bia"},
        "product_unit_products":[
          {"product_unit_id":1,"unit_name":"lon","quantity":5,"default_unit":true,"barcode":" 8930000000011 "},
          {"product_unit_id":2,"unit_name":"thùng","quantity":"24","price":"270000"},
          {"unit":{"product_unit_id":3,"unit_name":"lốc"},"quantity":6},
          {"product_unit_id":4,"quantity":0},
          {"product_unit_id":5,"quantity":2,"disp_status":"0"},
          {"quantity":3}]})");
    const Product product = MasterDataGatewayV3::_productOf(row, QStringLiteral("https://api.example.vn/api/"));
    // This id is larger than 2^53, so reading it through a double would change its last digits. It
    // has to go from integer to text directly.
    EXPECT_EQ(product.productId, QStringLiteral("1234567890123456789"));
    // The row has no type, so "1" is the default.
    EXPECT_EQ(product.productType, QStringLiteral("1"));
    EXPECT_EQ(product.priceBigSale, Decimal(12000));
    EXPECT_EQ(product.unitName, QStringLiteral("lon"));
    EXPECT_EQ(product.categoryName, QStringLiteral("Bia"));
    // Without an image in the row, the address is built from the base passed in plus the product
    // id. The base already ends in a slash.
    EXPECT_EQ(product.imageData, QStringLiteral("https://api.example.vn/api/product/1234567890123456789/image"));
    ASSERT_TRUE(product.units);
    ASSERT_EQ(product.units->size(), 3u);
    // The default unit has factor 1 even though its row says quantity 5; the other units keep
    // their own quantity, such as 24.
    EXPECT_EQ((*product.units)[0].factor, Decimal(1));
    EXPECT_EQ((*product.units)[0].barcode, QStringLiteral("8930000000011"));
    EXPECT_EQ((*product.units)[1].factor, Decimal(24));
    EXPECT_EQ((*product.units)[2].unitId, QStringLiteral("3"));
    EXPECT_EQ((*product.units)[2].unitName, QStringLiteral("lốc"));
    EXPECT_EQ((*product.units)[2].productId, product.productId);

    // A row without a unit list leaves units unset, while an empty list gives a set but empty one.
    // Callers can therefore tell "not sent" from "has none".
    EXPECT_FALSE(MasterDataGatewayV3::_productOf(j(R"({"product_id":1})"), {}).units);
    EXPECT_TRUE(MasterDataGatewayV3::_productOf(j(R"({"product_unit_products":[]})"), {}).units->empty());
    // An inline image is passed through unchanged, and its prefix is recognised in upper case as
    // well.
    EXPECT_EQ(MasterDataGatewayV3::_productOf(j(R"({"image":"DATA:image/png;base64,AA"})"), {}).imageData,
              QStringLiteral("DATA:image/png;base64,AA"));
}

TEST_F(MasterDataGatewayV3Test, UnitBarcodeAndRefreshByIds) {
    // Three products carry the barcode in some letter case, but only the third qualifies: the unit
    // of the first has disp_status "0" and the second belongs to store 8.
    service.route("POST", "/api/product/search-by-code", FakeReply::json(j(R"({"data":[
                    {"product_id":"1","product_unit_products":[{"product_unit_id":1,"quantity":1,"barcode":"AB12","disp_status":"0"}]},
                    {"product_id":"2","location_id":"8","product_unit_products":[{"product_unit_id":2,"quantity":1,"barcode":"AB12"}]},
                    {"product_id":"3","product_unit_products":[{"product_unit_id":3,"quantity":1,"barcode":"ab12"}]}]})")));
    auto g = gateway();
    EXPECT_EQ(*awaitTask(g.findProductIdByUnitBarcode(identity(), QStringLiteral("  Ab12 "))).value,
              QStringLiteral("3"));
    // The barcode is trimmed before it is sent but keeps its letter case. Case is ignored only
    // when the reply is matched, which is how "Ab12" finds "ab12".
    EXPECT_EQ(bodies("POST", "/api/product/search-by-code").front()["params"]["barcode"], Json("Ab12"));

    service.clearRequests();
    service.enqueue("POST", "/api/product/search",
                    FakeReply::json(j(R"({"data":[{"product_id":"7"},{"product_id":"9"},{"product_id":"5"}]})")));
    // The blank id and the repeated "5" are removed before the request, so four ids become two and
    // the page size is 2, just enough for one row per id.
    const auto products =
        awaitTask(g.getProductsByIds(identity(), {QStringLiteral("5"), {}, QStringLiteral("5"), QStringLiteral("7")}))
            .value;
    // Product 9 was not asked for and is dropped. The rest stay in the order of the reply, 7
    // before 5, not in the order of the request.
    ASSERT_EQ(products->size(), 2u);
    EXPECT_EQ(products->front().productId, QStringLiteral("7"));
    EXPECT_EQ(bodies("POST", "/api/product/search").front(),
              j(R"({"locationId":"7","params":{"filter":{"product_id":{"in":["5","7"]}},"includeDeleted":true,
                    "paging":{"pageSize":2,"pageNumber":1}}})"));
}

TEST_F(MasterDataGatewayV3Test, CustomersPhonesWalkInAndPageSize) {
    // A mobile made of spaces counts as missing, so the landline also becomes the main phone
    // number. Without that fallback the customer would show a blank phone.
    const Customer blankMobile =
        MasterDataGatewayV3::_customerOf(j(R"({"customer_id":1,"mobile":"  ","phone":"0281"})"));
    EXPECT_EQ(blankMobile.customerPhone, QStringLiteral("0281"));
    EXPECT_EQ(blankMobile.landline, QStringLiteral("0281"));
    EXPECT_EQ(blankMobile.dispStatus, QStringLiteral("1"));
    // contact_phone fills the landline when the row has no phone, and is_close_partner becomes the
    // wholesale flag.
    const Customer both =
        MasterDataGatewayV3::_customerOf(j(R"({"mobile":"0909","contact_phone":"0282","is_close_partner":true})"));
    EXPECT_EQ(both.customerPhone, QStringLiteral("0909"));
    EXPECT_EQ(both.landline, QStringLiteral("0282"));
    EXPECT_TRUE(both.isWholesale);

    auto g = gateway();
    // The store has no walk-in customer of its own: the account's answers.
    service.enqueue("POST", "/api/customer/search", FakeReply::json(j(R"({"data":[]})")));
    service.enqueue("POST", "/api/customer/search",
                    FakeReply::json(j(R"({"data":[{"customer_id":"W1","is_default":"1"}]})")));
    const auto walkIn = awaitTask(g.getDefaultCustomer(identity())).value;
    // Two levels of optional: the outer one says that the call succeeded, the inner one that a
    // walk-in customer exists.
    ASSERT_TRUE(walkIn && *walkIn);
    EXPECT_EQ((*walkIn)->customerId, QStringLiteral("W1"));
    const auto asked = bodies("POST", "/api/customer/search");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0]["locationId"], Json("7"));
    // The second search leaves out locationId altogether, which widens it from the store to the
    // account.
    EXPECT_FALSE(asked[1].contains("locationId"));

    service.clearRequests();
    service.enqueue("POST", "/api/customer/search", FakeReply::json(j(R"({"data":[],"count":0})")));
    awaitTask(g.getCustomersByUpdateDate(identity(), std::nullopt, 3));
    // Customers are paged by 2000, against 500 for products.
    EXPECT_EQ(bodies("POST", "/api/customer/search").front()["params"]["paging"]["pageSize"], Json(2000));
    // A keyword of spaces gives an empty list without a request, so the count below is still the 1
    // from the paging call.
    EXPECT_TRUE(awaitTask(g.searchCustomers(identity(), QStringLiteral("   "))).value->empty());
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(MasterDataGatewayV3Test, SaleTimeLookUps) {
    auto g = gateway();
    // Queues one reply and makes one call. The star removes the outer optional, so what the checks
    // see is the inner one: set when an answer is known, unset when the server refused.
    const auto balance = [&](const char* reply) {
        service.enqueue("GET", "/api/customer/C1/balance", FakeReply::json(j(reply)));
        return *awaitTask(g.getCustomerBalance(identity(), QStringLiteral("C1"))).value;
    };
    // The amount may arrive bare in "data" or as a field of an object; both forms are read.
    EXPECT_EQ(balance(R"({"data":"1500"})")->balanceAmount, Decimal(1500));
    // An unreadable balance becomes zero and does not spoil the loan amount beside it.
    const auto mixed = balance(R"({"data":{"balance":"lots","loan_amount":250}})");
    EXPECT_EQ(mixed->balanceAmount, Decimal());
    EXPECT_EQ(mixed->loanAmount, Decimal(250));
    EXPECT_FALSE(balance(R"({"success":false})"));
    // A refusal is an ordinary unset answer, not a failed look-up, so this log line must not
    // appear.
    EXPECT_EQ(log.count("http", "customer balance lookup failed"), 0);

    const auto points = [&](const char* reply) {
        service.enqueue("GET", "/api/loyalty/customer/C1", FakeReply::json(j(reply)));
        return *awaitTask(g.getLoyaltyPoint(identity(), QStringLiteral("C1"))).value;
    };
    // Null data means zero points, while a refusal leaves the value unset and logs the server's
    // message.
    EXPECT_EQ(points(R"({"data":null})"), 0);
    EXPECT_EQ(points(R"({"data":{"points":"12.5"}})"), 0);
    EXPECT_EQ(points(R"({"data":{"loyalty_point":"40"}})"), 40);
    EXPECT_FALSE(points(R"({"success":false,"message":"locked"})"));
    EXPECT_EQ(log.count("http", "loyalty point lookup rejected: locked"), 1);

    service.enqueue("GET", "/api/config/loyalty/chain",
                    FakeReply::json(j(R"({"data":{"convert_cash":"100000","collection_point":"1","loyalty_objects":[
                        {"customer_category_id":"4","disp_status":"0"},{"customerCategoryId":" 9 "}]}})")));
    // The category with disp_status "0" is left out, and the other is found under its camel-case
    // key and trimmed from " 9 " to "9". exchangeCash comes out as 1, not as the 100000 of
    // convert_cash.
    const auto program = *awaitTask(g.getLoyaltyProgram(identity())).value;
    ASSERT_TRUE(program);
    EXPECT_EQ(program->customerCategoryIds, QStringList{QStringLiteral("9")});
    EXPECT_EQ(program->exchangeCash, Decimal(1));
    service.enqueue("GET", "/api/config/loyalty/chain", FakeReply::json(j(R"({"data":{}})")));
    // An empty object means that there is no program, not a program full of zeros.
    EXPECT_FALSE(*awaitTask(g.getLoyaltyProgram(identity())).value);

    // A card the server does not know is absent; a look-up that fails raises.
    service.enqueue("GET", "/api/customer/prepaid-card/by-number", FakeReply::json(j(R"({"data":{"card_code":"X"}})")));
    // The reply has a card code but no prepaid_card_id, and without that id the card counts as
    // unknown.
    EXPECT_FALSE(*awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral("X"))).value);
    service.enqueue(
        "GET", "/api/customer/prepaid-card/by-number",
        FakeReply::json(j(R"({"data":{"prepaid_card_id":5,"card_code":"X","prepaid_balance_amount":"20000"}})")));
    EXPECT_EQ((*awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral(" X "))).value)->balance, Decimal(20000));
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue("cardNumber"), QStringLiteral("X"));
    service.enqueue("GET", "/api/customer/prepaid-card/by-number", FakeReply::stall());
    // Works on a copy of the options, so the 200 ms limit applies to the second client alone. The
    // stalled reply then ends quickly in the time-out this test needs.
    HttpClientOptions quick = client->options();
    quick.receiveTimeout = std::chrono::milliseconds(200);
    MasterDataGatewayV3 impatient(HttpClient::create(quick));
    const auto timedOut = awaitTask(impatient.getPrepaidCardByNumber(identity(), QStringLiteral("X")));
    EXPECT_TRUE(timedOut.errorAs<PrepaidCardLookupException>());
}

TEST_F(MasterDataGatewayV3Test, CategoryPagingStops) {
    // Makes a reply of n categories with consecutive ids starting at first, so page(5000, 3) holds
    // 5000, 5001 and 5002.
    const auto page = [](int first, int n) {
        Json reply = Json::object();
        reply["data"] = rows(n, [first](int i) { return Json{{"product_category_id", first + i}}; });
        return FakeReply::json(reply);
    };
    auto g = gateway();
    // Each page is a pair of first id and row count. A page of 1000 is full and leads to another
    // request; 3 rows or none end the loop. In the last case the second page brings no new id, so
    // the loop ends after two requests and the repeated rows are not added.
    const struct {
        std::vector<std::pair<int, int>> pages;
        int requests;
        std::size_t categories;
    } cases[] = {
        {{{1, 1000}, {5000, 3}}, 2, 1003},
        {{{1, 1000}, {5000, 0}}, 2, 1000},
        {{{1, 1000}, {1, 1000}, {1, 1000}}, 2, 1000},  // a server repeating its page
    };
    for (const auto& c : cases) {
        service.clearRequests();
        // Page n of the case; past its end, its last page again.
        service.route("POST", "/api/catalog/product-category/search", [&](const test::RecordedRequest& request) {
            const auto n = static_cast<std::size_t>(request.json()["params"]["paging"]["pageNumber"].get<int>());
            // pageNumber starts at 1, hence the - 1. Capping at the number of pages keeps the
            // index in range if the loop asks too often, so such a mistake shows up in the request
            // count.
            const auto& [first, size] = c.pages[std::min(n, c.pages.size()) - 1];
            return page(first, size);
        });
        const auto categories = awaitTask(g.getProductCategories(identity())).value;
        ASSERT_TRUE(categories);
        EXPECT_EQ(categories->size(), c.categories);
        EXPECT_EQ(service.requests().size(), c.requests);
        // The rows hold nothing but an id, so parent and status show their defaults.
        EXPECT_EQ(categories->front().parent, QString());
        EXPECT_EQ(categories->front().status, QStringLiteral("1"));
    }
    // Twenty full pages of new rows: the loop stops there.
    service.clearRequests();
    service.route("POST", "/api/catalog/product-category/search", [&](const test::RecordedRequest& request) {
        // Page 1 starts at id 1000, page 2 at 2000 and so on, so no page is short or repeats an
        // id. Only the limit on requests can end this loop: 20 pages of 1000 rows give 20000.
        return page(request.json()["params"]["paging"]["pageNumber"].get<int>() * 1000, 1000);
    });
    EXPECT_EQ(awaitTask(g.getProductCategories(identity())).value->size(), 20000u);
    EXPECT_EQ(service.requests().size(), 20);
}

TEST_F(MasterDataGatewayV3Test, PromotionsLayoutAndCustomerCategories) {
    service.route("GET", "/api/promotion/active",
                  FakeReply::json(j(R"({"data":[{"promotion_id":"P1","object_ids":"1,2"},
                    {"promotion_id":"P2","objects":[{"customer_category_id":" 4 "},{"customer_category_id":""},
                    {"customer_category_id":9}]},{"promotion_id":"P3","location_id":"8"}]})")));
    auto g = gateway();
    const auto programs = awaitTask(g.getPromotionPrograms(identity())).value;
    ASSERT_EQ(programs->size(), 2u);
    EXPECT_EQ((*programs)[0].objectIds, QStringLiteral("1,2"));
    // The objects list is joined into the same comma-separated form as object_ids: " 4 " is
    // trimmed, the blank id is skipped and the number 9 becomes text. P3 belongs to store 8 and is
    // left out.
    EXPECT_EQ((*programs)[1].objectIds, QStringLiteral("4,9"));
    EXPECT_EQ((*programs)[1].discountType, QStringLiteral("0"));

    service.route("GET", "/api/table", FakeReply::json(j(R"({"data":[{"table_id":1,"capacity":"four"}]})")));
    // A capacity that is not a number becomes 0, and the table itself is kept.
    EXPECT_EQ(awaitTask(g.getTables(identity())).value->front().capacity, 0);

    service.clearRequests();
    // Each lambda has its own type. The unary plus turns them into plain function pointers of one
    // type, which the braced list needs for its element type to be deduced.
    for (auto task :
         {+[](MasterDataGatewayV3& m) { return awaitTask(m.getAreas(identity(QStringLiteral("0")))).error; },
          +[](MasterDataGatewayV3& m) { return awaitTask(m.getTables(identity(QStringLiteral("")))).error; },
          +[](MasterDataGatewayV3& m) { return awaitTask(m.getProductPrinters(identity(QStringLiteral("0")))).error; }})
        EXPECT_TRUE(task(g));
    EXPECT_TRUE(service.requests().isEmpty());

    service.enqueue("GET", "/api/customer-category",
                    FakeReply::json(j(R"({"data":[{"id":"1","name":" Sỉ "},{"id":"2","name":"  "}]})")));
    // Customer categories do not depend on a store, so location "0" is accepted here. The category
    // whose name is only spaces is dropped.
    const auto categories = awaitTask(g.getCustomerCategories(identity(QStringLiteral("0")))).value;
    ASSERT_EQ(categories->size(), 1u);
    EXPECT_EQ(categories->front().categoryName, QStringLiteral("Sỉ"));
    service.enqueue("GET", "/api/customer-category", FakeReply::json(j("{}"), 500));
    // A server error gives an empty list and a log entry, not an error the caller has to handle.
    EXPECT_TRUE(awaitTask(g.getCustomerCategories(identity())).value->empty());
    EXPECT_EQ(log.count("http", "customer categories load failed"), 1);
}

TEST_F(MasterDataGatewayV3Test, CatalogExtras) {
    CatalogExtrasGatewayV3 extras(client, nullptr);
    // Units: the exact operation text without a store.
    const auto scope = awaitTask(extras.getProductUnits(identity(QStringLiteral("0")), QStringLiteral("12")));
    ASSERT_TRUE(scope.errorAs<v3::StoreScopeMissing>());
    // The operation text keeps the literal {id}, not the product id 12 that was passed.
    EXPECT_EQ(scope.errorAs<v3::StoreScopeMissing>()->toString(),
              QStringLiteral("StoreScopeMissing(product/{id}/units): no store selected, store-scoped API not called"));
    service.enqueue("GET", "/api/product/12/units",
                    FakeReply::json(j(R"({"success":true,"data":[{"product_unit_id":1,"quantity":1,"product_id":"13"},
                                          {"product_unit_id":2,"quantity":6}]})")));
    const auto units = awaitTask(extras.getProductUnits(identity(), QStringLiteral("12"))).value;
    // The first unit names product 13 and is dropped. The second names no product and takes the id
    // that was asked for.
    ASSERT_EQ(units->size(), 1u);
    EXPECT_EQ(units->front().productId, QStringLiteral("12"));

    // Stock: null "available" is an answer; {} is not.
    service.enqueue("GET", "/api/inventory/product/available",
                    FakeReply::json(j(R"({"success":true,"data":{"available":null}})")));
    EXPECT_FALSE(*awaitTask(extras.getProductBalance(identity(), QStringLiteral("S1"), QStringLiteral("12"))).value);
    // Null already answers the question, so the slower path through the product search must stay
    // unused.
    EXPECT_EQ(service.count("POST", "/api/inventory/product/search"), 0);
    service.enqueue("GET", "/api/inventory/product/available", FakeReply::json(j(R"({"success":true,"data":{}})")));
    service.enqueue("POST", "/api/inventory/product/search",
                    FakeReply::json(j(R"({"data":[{"product_id":"12","product_balance":"3.5"}]})")));
    // The empty object has no "available" key, so the search is asked and its 3.5 is used.
    EXPECT_EQ(*awaitTask(extras.getProductBalance(identity(), QStringLiteral("S1"), QStringLiteral("12"))).value,
              Decimal::parse(std::string_view("3.5")));
    service.enqueue("GET", "/api/inventory/product/available", FakeReply::json(j("{}"), 404));
    service.enqueue("POST", "/api/inventory/product/search", FakeReply::json(j("{}"), 500));
    // When the first request and the search both fail, the caller gets an error; an unset balance
    // would look like a real answer.
    EXPECT_TRUE(awaitTask(extras.getProductBalance(identity(), QStringLiteral("S1"), QStringLiteral("12")))
                    .errorAs<HttpError>());
    service.clearRequests();
    // An empty second argument gives an unset balance before anything is sent.
    EXPECT_FALSE(*awaitTask(extras.getProductBalance(identity(), QString(), QStringLiteral("12"))).value);
    EXPECT_TRUE(service.requests().isEmpty());

    // Parameters: other stores' rows ignored, the later of two wins.
    service.enqueue(
        "GET", "/api/config",
        FakeReply::json(j(R"({"success":true,"data":[{"param_name":"SP_SELL_PRINT_NUMBER","param_value":"2"},
                        {"param_name":"SP_SELL_PRINT_NUMBER","param_value":"3","location_id":"8"},
                        {"param_name":"SP_KITCHEN_PRINT_NUMBER","param_value":"2"},
                        {"param_name":"SP_KITCHEN_PRINT_NUMBER","param_value":"4"}]})")));
    const auto params = awaitTask(extras.getSystemParams(identity())).value;
    ASSERT_TRUE(params);
    // Stays 2 because the later 3 carries location 8; the kitchen value moves from 2 to 4, as
    // neither of its rows names a store.
    EXPECT_EQ(params->sellPrintNumber, 2);
    EXPECT_EQ(params->kitchenPrintNumber, 4);
    service.enqueue("GET", "/api/config", FakeReply::empty(200));
    // Status 200 with an empty body is an error, so default print numbers are not mistaken for the
    // store's settings.
    EXPECT_STREQ(awaitTask(extras.getSystemParams(identity())).errorAs<std::runtime_error>()->what(),
                 "config: server returned no params (empty body)");
    // A blank location is reported in this call's own words, not with the StoreScopeMissing text
    // of the units call.
    EXPECT_STREQ(awaitTask(extras.getSystemParams(identity(QStringLiteral(" ")))).errorAs<std::runtime_error>()->what(),
                 "getSystemParams: missing locationId");
}

}  // namespace
}  // namespace vyk
