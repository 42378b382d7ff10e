/*
 * Checks how the legacy master data gateway turns XML, JSON and plain text replies into products,
 * customers, categories, promotions, tables, loyalty data, cards and balances. A test sets up
 * replies on the fake service, awaits a gateway call and looks at the result, often at the
 * requests and the log as well. Much of it is about telling "nothing there" from "could not be
 * read": some reads end in an error, while optional extras such as images and customer categories
 * fall back to nothing with a warning. Products are read in a chain: the product list, then the
 * ids that have an image, then the image of each listed product.
 */
#include "data/remote/legacy/master_data_gateway_legacy.h"

#include "domain/errors/prepaid_card_lookup_exception.h"
#include "legacy_master_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

class MasterDataGatewayLegacyTest : public test::LegacyGatewayTest {
protected:
    MasterDataGatewayLegacy gateway() { return MasterDataGatewayLegacy(client); }
};

TEST_F(MasterDataGatewayLegacyTest, ProductsComeOnPageZeroWithTheirImages) {
    // Three spellings of a product: Price standing in for the sale price, a lower-case numeric id,
    // and a record with nothing but an id.
    service.route("GET", kStore + "/products/byDate",
                  FakeReply::json(Json::parse(
                      R"([{"ProductId":"1","ProductName":"A","Price":"10"},{"productid":2,"PriceBigSale":"7"},
                          {"ProductId":"3"}])")));
    // The id list is quoted numbers without brackets, which is not a JSON document. Product 2 is
    // not in it, so no image route is set up for it.
    service.route("GET", kStore + "/products/haveImage", FakeReply::text(R"("1", "3")"));
    service.route("GET", kStore + "/products/1/defaultImage", FakeReply::text("JPEG", 200, "image/jpeg"));
    // A successful reply without bytes means no image, so product 3 ends up the same as one that
    // was never listed.
    service.route("GET", kStore + "/products/3/defaultImage", FakeReply::empty(200));
    auto g = gateway();
    const auto page = awaitTask(g.getProductsByUpdateDate(identity(), DateTime::local(2024, 3, 5, 14, 25, 1), 0));
    ASSERT_TRUE(page.value) << test::why(page.error);
    ASSERT_EQ(page.value->products.size(), 3u);
    EXPECT_EQ(page.value->total, 3);
    EXPECT_EQ(page.value->fetched, 3);
    // Images are kept as base64: the four bytes of "JPEG" become SlBFRw==, padded because 4 is not
    // a multiple of 3.
    EXPECT_EQ(page.value->products[0].imageData, QStringLiteral("SlBFRw=="));
    EXPECT_EQ(page.value->products[1].productId, QStringLiteral("2"));
    EXPECT_EQ(page.value->products[1].priceBigSale, Decimal(7));
    EXPECT_FALSE(page.value->products[2].imageData);
    const auto sent = service.requestsTo("GET", kStore + "/products/byDate");
    ASSERT_EQ(sent.size(), 1);
    // The date goes out as fourteen digits, year to second without separators: 14:25:01 on 5 March
    // 2024 becomes 20240305142501.
    EXPECT_EQ(sent[0].query, QStringLiteral("date=20240305142501"));
    EXPECT_EQ(sent[0].header("Accept"), "application/json");

    service.clearRequests();
    // The legacy service gives all products at once, so page zero holds everything. Later pages
    // are empty without a request, which lets a paging loop come to an end.
    const auto later = awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 1));
    ASSERT_TRUE(later.value);
    EXPECT_TRUE(later.value->products.empty());
    EXPECT_EQ(later.value->total, 0);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(MasterDataGatewayLegacyTest, ABlankProductReplyReportsNoTotal) {
    service.route("GET", kStore + "/products/byDate", FakeReply::text("  "));
    auto g = gateway();
    const auto page = awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 0));
    ASSERT_TRUE(page.value);
    // -1 stands for an unknown total and differs from the 0 of a later page: a blank reply says
    // nothing about how many products exist. The image list isn't asked for either, as there is
    // nothing to match it with.
    EXPECT_EQ(page.value->total, -1);
    EXPECT_EQ(page.value->fetched, 0);
    EXPECT_EQ(service.count("GET", kStore + "/products/haveImage"), 0);
}

TEST_F(MasterDataGatewayLegacyTest, ImageIdListsOfEveryShape) {
    struct Case {
        FakeReply reply;
        QStringList withImage;
    };
    // Ids may be bare, quoted or inside objects, and the blank piece in "12, ,15" is skipped. A
    // truncated array gives no ids at all, not the part that could be read, and neither it nor an
    // HTTP error may fail the product page.
    const Case cases[] = {
        {FakeReply::text(R"("12","15")"), {"12", "15"}},
        {FakeReply::text(R"([ {"productId": 7}, 9 ])"), {"7", "9"}},
        {FakeReply::text("12, ,15"), {"12", "15"}},
        {FakeReply::text("[1, 2", 200), {}},
        {FakeReply::text("down", 500), {}},
    };
    service.route("GET", kStore + "/products/byDate",
                  FakeReply::json(Json::parse(R"([{"ProductId":"7"},{"ProductId":"9"},{"ProductId":"12"},
                                                        {"ProductId":"15"}])")));
    // An image is ready for all four products, so which of them get one depends on the id list
    // alone.
    for (const QString id : {"7", "9", "12", "15"})
        service.route("GET", kStore + "/products/" + id + "/defaultImage", FakeReply::text("img", 200, "image/jpeg"));
    auto g = gateway();
    for (const Case& c : cases) {
        service.enqueue("GET", kStore + "/products/haveImage", c.reply);
        const auto page = awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 0));
        ASSERT_TRUE(page.value) << c.reply.body.toStdString();
        QStringList got;
        for (const Product& product : page.value->products)
            if (product.imageData) got.append(product.productId);
        EXPECT_EQ(got, c.withImage) << c.reply.body.toStdString();
    }
    // Only the truncated list and the HTTP 500 are logged; the other three shapes are normal.
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("id list load failed")), 2);
}

TEST_F(MasterDataGatewayLegacyTest, AnOversizedImageIsDroppedWithAWarning) {
    service.route("GET", kStore + "/products/byDate", FakeReply::json(Json::parse(R"([{"ProductId":"1"}])")));
    service.route("GET", kStore + "/products/haveImage", FakeReply::text("1"));
    // One byte over the limit is the smallest size that must be refused.
    service.route("GET", kStore + "/products/1/defaultImage",
                  FakeReply::text(QByteArray(MasterDataGatewayLegacy::kMaxImageBytes + 1, 'x'), 200, "image/jpeg"));
    auto g = gateway();
    // The image body is large, so the wait is set to 30 seconds.
    const auto page = awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 0), std::chrono::seconds(30));
    ASSERT_TRUE(page.value) << test::why(page.error);
    // The product itself survives; it just has no image, and the log tells why.
    EXPECT_FALSE(page.value->products.at(0).imageData);
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("product image load failed")), 1);
}

TEST_F(MasterDataGatewayLegacyTest, CategoriesAndPromotions) {
    // The middle record has a blank name and is dropped, leaving two of three. Ids and names are
    // trimmed. A missing status becomes "1", and a category with status 0 is kept with that
    // status, not filtered out.
    service.route("GET", kStore + "/productCategories",
                  xml("<L><C><ProductCategoryId> 5 </ProductCategoryId><CategoryName> Bia </CategoryName></C>"
                      "<C><CategoryName>   </CategoryName></C><C><CategoryName>Nước</CategoryName>"
                      "<ParentId>5</ParentId><DispStatus>0</DispStatus></C></L>"));
    service.route("GET", kStore + "/promotionPrograms",
                  xml("<L><P><PromotionProgramId> 9 </PromotionProgramId><BuyMinimumAmount> 500000 </BuyMinimumAmount>"
                      "<DiscountAmount>x</DiscountAmount><DiscountPercent>10</DiscountPercent></P></L>"));
    auto g = gateway();
    const auto categories = awaitTask(g.getProductCategories(identity()));
    ASSERT_TRUE(categories.value);
    ASSERT_EQ(categories.value->size(), 2u);
    EXPECT_EQ(categories.value->at(0).id, QStringLiteral("5"));
    EXPECT_EQ(categories.value->at(0).name, QStringLiteral("Bia"));
    EXPECT_EQ(categories.value->at(0).parent, QString());
    EXPECT_EQ(categories.value->at(0).status, QStringLiteral("1"));
    EXPECT_EQ(categories.value->at(1).status, QStringLiteral("0"));

    const auto promotions = awaitTask(g.getPromotionPrograms(identity()));
    ASSERT_TRUE(promotions.value);
    ASSERT_EQ(promotions.value->size(), 1u);
    const PromotionProgram& program = promotions.value->at(0);
    EXPECT_EQ(program.promotionId, QStringLiteral("9"));
    // Surrounding spaces do not turn the minimum into zero.
    EXPECT_EQ(program.buyMinimumAmount, Decimal(500000));
    // The unreadable "x" gives the default amount and does not reject the program, so its percent
    // of 10 still applies.
    EXPECT_EQ(program.discountAmount, Decimal());
    EXPECT_EQ(program.discountPercent, Decimal(10));
    EXPECT_EQ(program.discountType, QStringLiteral("0"));
    EXPECT_FALSE(program.promotionName);

    // Setting the route again replaces the earlier answer; an empty body means no promotions.
    service.route("GET", kStore + "/promotionPrograms", FakeReply::text(""));
    EXPECT_TRUE(awaitTask(g.getPromotionPrograms(identity())).value->empty());
}

TEST_F(MasterDataGatewayLegacyTest, CustomerCategoriesFallBackToNoneWithAWarning) {
    const QString path = kStore + QStringLiteral("/customerCategories");
    auto g = gateway();
    service.enqueue("GET", path,
                    xml("<L><C><CustomerCategoryId> 2 </CustomerCategoryId><CategoryName>VIP</CategoryName></C>"
                        "<C><CategoryName> </CategoryName></C></L>"));
    const auto categories = awaitTask(g.getCustomerCategories(identity()));
    ASSERT_TRUE(categories.value);
    ASSERT_EQ(categories.value->size(), 1u);
    EXPECT_EQ(categories.value->at(0).categoryId, QStringLiteral("2"));
    EXPECT_EQ(categories.value->at(0).dispStatus, QStringLiteral("1"));
    // The first two replies are failures that the gateway swallows, so callers get an empty list
    // in place of an error. The third is a proper empty list.
    for (const FakeReply& reply : {FakeReply::text("down", 500), xml("<L><C>"), FakeReply::text("[]")}) {
        service.enqueue("GET", path, reply);
        const auto none = awaitTask(g.getCustomerCategories(identity()));
        ASSERT_TRUE(none.value) << reply.body.toStdString();
        EXPECT_TRUE(none.value->empty());
    }
    // Two warnings for three replies: the empty list is not a failure, and without the log the
    // cases would look alike.
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("customer categories load failed")), 2);
}

TEST_F(MasterDataGatewayLegacyTest, CustomerPagesCountWhatTheReplySays) {
    const QString path = QStringLiteral("/ZaReva/rest/dravel/main/accounts/A1/customers/paged/date-string");
    struct Case {
        FakeReply reply;
        std::size_t customers;
        std::int64_t total;
    };
    // Customers are read from Items, or from the root's children when there is no such wrapper. A
    // positive Count is taken as it stands, so 4500 may exceed the 2 on the page. Otherwise the
    // number of records read serves as the total, as where "0" comes with two customers, and with
    // no records the total is -1 for unknown.
    const Case cases[] = {
        {FakeReply::text(" "), 0, -1},
        {xml("<R><Items><C><CustomerId>1</CustomerId></C><C><CustomerId>2</CustomerId></C></Items>"
             "<Count> 4500 </Count></R>"),
         2, 4500},
        {xml("<R><C><CustomerId>1</CustomerId></C></R>"), 1, 1},
        {xml("<R><Items/></R>"), 0, -1},
        {FakeReply::json(Json::parse(R"({"items":[{"CustomerId":"1"},{"CustomerId":"2"}],"count":"0"})")), 2, 2},
        {FakeReply::json(Json::parse(R"({"Items":[],"Count":0})")), 0, -1},
    };
    auto g = gateway();
    for (const Case& c : cases) {
        service.enqueue("GET", path, c.reply);
        const auto page = awaitTask(g.getCustomersByUpdateDate(identity(), std::nullopt, 3));
        ASSERT_TRUE(page.value) << c.reply.body.toStdString();
        EXPECT_EQ(page.value->items.size(), c.customers) << c.reply.body.toStdString();
        EXPECT_EQ(page.value->total, c.total) << c.reply.body.toStdString();
    }
    // The loop passes no date, which is sent as the start of the year 2000 so that the service
    // gets a valid lower bound. The page number goes out unchanged.
    const auto query = service.requestsTo("GET", path).first().queryItems();
    EXPECT_EQ(query.queryItemValue("pageSize"), QStringLiteral("2000"));
    EXPECT_EQ(query.queryItemValue("pageNumber"), QStringLiteral("3"));
    EXPECT_EQ(query.queryItemValue("fromDate"), QStringLiteral("20000101000000"));

    // Items that are an object and not a list are an error, since an empty page would look like
    // the end of the customers.
    service.enqueue("GET", path, FakeReply::json(Json::parse(R"({"Items":{"a":1}})")));
    EXPECT_TRUE(awaitTask(g.getCustomersByUpdateDate(identity(), std::nullopt, 0)).error);
}

TEST_F(MasterDataGatewayLegacyTest, LayoutAndPrinters) {
    // Capacity may be text or a number. A fraction is cut off, so 6.9 gives 6, and the unreadable
    // "six" gives 0 without losing the table.
    service.route("GET", kStore + "/tables",
                  FakeReply::json(Json::parse(
                      R"([{"TableId":1,"Capacity":"6"},{"TableId":2,"Capacity":6},{"TableId":3,"Capacity":6.9},
                          {"TableId":4,"Capacity":"six"}])")));
    service.route("GET", kStore + "/printer", FakeReply::json(Json::parse(R"([{"PrinterId":1,"IpAddress":5}])")));
    auto g = gateway();
    const auto tables = awaitTask(g.getTables(identity()));
    ASSERT_TRUE(tables.value);
    std::vector<std::int64_t> capacities;
    for (const DiningTable& table : *tables.value) capacities.push_back(table.capacity);
    EXPECT_EQ(capacities, (std::vector<std::int64_t>{6, 6, 6, 0}));
    // Printers are read more strictly: the record with a numeric IpAddress ends in an error, not
    // in a printer with a made-up address.
    EXPECT_TRUE(awaitTask(g.getProductPrinters(identity())).error);
}

TEST_F(MasterDataGatewayLegacyTest, LoyaltyPointsFromEveryReplyForm) {
    const QString path = QStringLiteral("/ZaReva/rest/dravel/pos/accounts/A1/customers/C%2F1/loyaltyPoint");
    struct Case {
        const char* reply;
        std::optional<std::int64_t> points;
    };
    // Fractions are cut towards zero: 120.75 gives 120 and -3.9 gives -3, where rounding down
    // would give -4. Text without a number means that no points are known, which differs from 0
    // points.
    const Case cases[] = {
        {"120", 120},      {"120.75", 120},           {"-3.9", -3},      {"<R><DataValue> 55 </DataValue></R>", 55},
        {"<R>88</R>", 88}, {"letters", std::nullopt}, {"", std::nullopt}};
    auto g = gateway();
    for (const Case& c : cases) {
        service.enqueue("GET", path, FakeReply::text(c.reply));
        const auto points = awaitTask(g.getLoyaltyPoint(identity(), QStringLiteral("C/1")));
        // The call itself must succeed even where the points are missing, hence the check of the
        // outer value before the inner one.
        ASSERT_TRUE(points.value) << c.reply;
        EXPECT_EQ(*points.value, c.points) << c.reply;
    }
}

TEST_F(MasterDataGatewayLegacyTest, LoyaltyProgramPrepaidCardAndBalance) {
    auto g = gateway();
    const QString programPath = QStringLiteral("/ZaReva/rest/dravel/main/accounts/A1/loyaltyPrograms");
    // A JSON object with the same field gives no program, while an XML document is read from its
    // root. Both count as successful calls.
    service.enqueue("GET", programPath, FakeReply::json(Json::parse(R"({"ConvertCash":1})")));
    EXPECT_FALSE(*awaitTask(g.getLoyaltyProgram(identity())).value);
    service.enqueue("GET", programPath, xml("<P><ConvertCash> 100000 </ConvertCash></P>"));
    const auto program = awaitTask(g.getLoyaltyProgram(identity())).value;
    ASSERT_TRUE(program && *program);
    EXPECT_EQ((*program)->convertCash, Decimal(100000));
    EXPECT_EQ((*program)->exchangeCash, Decimal());

    // A blank number asks nothing; a failed lookup is not "no such card".
    EXPECT_FALSE(*awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral("   "))).value);
    // The two requests are those for the loyalty program, so the blank card number added none.
    EXPECT_TRUE(service.requests().size() == 2);
    // Outer spaces of the number are trimmed and the inner one is sent as %20, so " TT 01 " and
    // "TT 01" ask for the same card.
    const QString cardPath = kStore + QStringLiteral("/prepaidCards/TT%2001");
    // A reply whose card id is blank means that the card doesn't exist.
    service.enqueue("GET", cardPath, xml("<C><PrepaidCardId> </PrepaidCardId></C>"));
    EXPECT_FALSE(*awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral(" TT 01 "))).value);
    service.enqueue("GET", cardPath,
                    xml("<C><PrepaidCardId>8</PrepaidCardId><CardCode>TT 01</CardCode>"
                        "<PrepaidBalanceAmount> 500000 </PrepaidBalanceAmount></C>"));
    const auto card = awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral("TT 01"))).value;
    ASSERT_TRUE(card && *card);
    EXPECT_EQ((*card)->balance, Decimal(500000));
    // The error has a type of its own, so a caller can tell an unreachable service from an unknown
    // card.
    service.enqueue("GET", cardPath, FakeReply::text("down", 503));
    EXPECT_TRUE(
        awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral("TT 01"))).errorAs<PrepaidCardLookupException>());

    const QString balancePath = QStringLiteral("/ZaReva/rest/dravel/pos/accounts/A1/locations/7/customerBalances/C1");
    // A bare number is the balance itself. An XML reply is read field by field, so one with just a
    // loan of 70 leaves the balance at its default.
    service.enqueue("GET", balancePath, FakeReply::text("250000"));
    const auto plain = awaitTask(g.getCustomerBalance(identity(), QStringLiteral("C1"))).value;
    ASSERT_TRUE(plain && *plain);
    EXPECT_EQ((*plain)->balanceAmount, Decimal(250000));
    service.enqueue("GET", balancePath, xml("<B><LoanAmount>70</LoanAmount></B>"));
    const auto loan = awaitTask(g.getCustomerBalance(identity(), QStringLiteral("C1"))).value;
    ASSERT_TRUE(loan && *loan);
    EXPECT_EQ((*loan)->balanceAmount, Decimal());
    EXPECT_EQ((*loan)->loanAmount, Decimal(70));
}

TEST_F(MasterDataGatewayLegacyTest, AnIdThatCannotBeAPathSegmentSendsNothing) {
    auto g = gateway();
    PosIdentity bad = identity();
    // In a URL the segment ".." means one level up, so the request would reach another path. It
    // can't be escaped into a harmless form, so the call fails before anything is sent.
    bad.locationId = QStringLiteral("..");
    EXPECT_TRUE(awaitTask(g.getAreas(bad)).error);
    EXPECT_TRUE(awaitTask(g.getProductsByUpdateDate(bad, std::nullopt, 0)).error);
    EXPECT_TRUE(service.requests().isEmpty());
}

}  // namespace
}  // namespace vyk
