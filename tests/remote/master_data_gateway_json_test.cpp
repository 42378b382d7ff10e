#include "data/remote/modern/master_data_gateway_json.h"

#include "data/remote/http_error.h"
#include "data/remote/modern/modern_reply.h"
#include "domain/errors/prepaid_card_lookup_exception.h"
#include "domain/exception_text.h"
#include "modern_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

const QString kStore = QStringLiteral("/modern/main/accounts/A1/locations/7");

class MasterDataGatewayJsonTest : public test::ModernGatewayTest {
protected:
    MasterDataGatewayJson gateway() { return MasterDataGatewayJson(client); }
};

TEST_F(MasterDataGatewayJsonTest, ProductsOfPageZeroAndNoCountForABlankReply) {
    auto g = gateway();
    service.enqueue("GET", kStore + "/products/byDate",
                    FakeReply::json(j(R"([{"productId":5,"productCode":"SP5","productName":"Trà","price":"12000",
                                          "wholesalePrice":11000,"unitName":"ly","taxPercent":" 8 ",
                                          "ProductId":"ignored"},
                                         {"productId":"6","priceBigSale":"9000","price":10000,"productType":2}])")));
    const auto page = awaitTask(g.getProductsByUpdateDate(identity(), *DateTime::local(2024, 3, 5, 14, 25, 1), 0));
    ASSERT_TRUE(page.value) << exceptionText(page.error).toStdString();
    ASSERT_EQ(page.value->products.size(), 2u);
    EXPECT_EQ(page.value->total, 2);
    EXPECT_EQ(page.value->fetched, 2);
    const Product& tea = page.value->products[0];
    EXPECT_EQ(tea.productId, QStringLiteral("5"));
    EXPECT_EQ(tea.price, Decimal(12000));
    EXPECT_EQ(tea.priceBigSale, Decimal(12000));
    EXPECT_EQ(tea.taxPercent, Decimal(8));
    EXPECT_EQ(tea.unitName, QStringLiteral("ly"));
    EXPECT_EQ(tea.dispStatus, QStringLiteral("1"));
    EXPECT_EQ(page.value->products[1].priceBigSale, Decimal(9000));
    EXPECT_EQ(page.value->products[1].productType, QStringLiteral("2"));
    EXPECT_EQ(service.requestsTo("GET", kStore + "/products/byDate")
                  .first()
                  .queryItems()
                  .queryItemValue("date", QUrl::FullyDecoded),
              QStringLiteral("2024-03-05T14:25:01.000"));

    // Later pages read nothing and send nothing; a blank reply reports no count.
    service.clearRequests();
    const auto later = awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 1));
    EXPECT_EQ(later.value->fetched, 0);
    EXPECT_EQ(later.value->total, -1);
    EXPECT_TRUE(service.requests().isEmpty());
    for (FakeReply blank : {FakeReply::empty(200), FakeReply::json(j("[]"))}) {
        service.enqueue("GET", kStore + "/products/byDate", blank);
        const auto none = awaitTask(g.getProductsByUpdateDate(identity(), std::nullopt, 0));
        ASSERT_TRUE(none.value);
        EXPECT_EQ(none.value->total, -1);
    }
}

TEST_F(MasterDataGatewayJsonTest, WrongKindsFailTheDownloads) {
    auto g = gateway();
    const struct {
        QString path;
        const char* reply;
    } cases[] = {
        {"/products/byDate", R"([1])"},
        {"/products/byDate", R"({"productId":1})"},
        {"/products/byDate", R"([{"productId":1,"productName":5}])"},
        {"/promotionPrograms", R"(["x"])"},
        {"/areas", R"([{"areaId":1,"areaName":2}])"},
        {"/tables", R"([{"tableId":1,"capacity":"4"}])"},
        {"/printer", R"([{"printerId":1,"ipAddress":1}])"},
    };
    for (const auto& c : cases) {
        service.enqueue("GET", kStore + c.path, FakeReply::json(j(c.reply)));
        std::exception_ptr error;
        if (c.path == u"/products/byDate") error = awaitTask(g.getProductsByUpdateDate(identity(), {}, 0)).error;
        if (c.path == u"/promotionPrograms") error = awaitTask(g.getPromotionPrograms(identity())).error;
        if (c.path == u"/areas") error = awaitTask(g.getAreas(identity())).error;
        if (c.path == u"/tables") error = awaitTask(g.getTables(identity())).error;
        if (c.path == u"/printer") error = awaitTask(g.getProductPrinters(identity())).error;
        EXPECT_TRUE(error) << c.path.toStdString() << " " << c.reply;
    }
    service.enqueue("GET", kStore + "/areas", FakeReply::text("oops", 500));
    EXPECT_TRUE(awaitTask(g.getAreas(identity())).errorAs<HttpError>());
}

TEST_F(MasterDataGatewayJsonTest, CategoriesSkipAndDrop) {
    auto g = gateway();
    service.route("GET", kStore + "/productCategories",
                  FakeReply::json(j(R"([1,{"categoryId":4,"categoryName":" Nước "},{"productCategoryId":"5",
                                         "categoryName":12,"parentId":4,"dispStatus":0},{"categoryName":"  "}])")));
    const auto products = awaitTask(g.getProductCategories(identity()));
    ASSERT_TRUE(products.value);
    ASSERT_EQ(products.value->size(), 2u);
    EXPECT_EQ((*products.value)[0].id, QStringLiteral("4"));
    EXPECT_EQ((*products.value)[0].name, QStringLiteral("Nước"));
    EXPECT_EQ((*products.value)[0].parent, QString());
    EXPECT_EQ((*products.value)[1].name, QStringLiteral("12"));
    EXPECT_EQ((*products.value)[1].parent, QStringLiteral("4"));
    EXPECT_EQ((*products.value)[1].status, QStringLiteral("0"));

    service.enqueue("GET", kStore + "/customerCategories",
                    FakeReply::json(j(R"([{"customerCategoryId":1,"categoryName":"VIP"},{"categoryId":2},"x"])")));
    const auto customers = awaitTask(g.getCustomerCategories(identity()));
    ASSERT_EQ(customers.value->size(), 1u);
    EXPECT_EQ(customers.value->front().categoryId, QStringLiteral("1"));
    service.enqueue("GET", kStore + "/customerCategories", FakeReply::drop());
    EXPECT_TRUE(awaitTask(g.getCustomerCategories(identity())).value->empty());
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("customer categories load failed")), 1);
}

TEST_F(MasterDataGatewayJsonTest, PromotionAmountsAreTrimmed) {
    auto g = gateway();
    service.route("GET", kStore + "/promotionPrograms",
                  FakeReply::json(j(R"([{"promotionId":1,"buyMinimumAmount":" 500000 ","discountAmount":"20000",
                                         "discountType":1},{"promotionId":2}])")));
    const auto programs = awaitTask(g.getPromotionPrograms(identity()));
    ASSERT_TRUE(programs.value);
    ASSERT_EQ(programs.value->size(), 2u);
    EXPECT_EQ((*programs.value)[0].buyMinimumAmount, Decimal(500000));
    EXPECT_EQ((*programs.value)[0].discountType, QStringLiteral("1"));
    EXPECT_EQ((*programs.value)[1].discountType, QStringLiteral("0"));
    EXPECT_EQ((*programs.value)[1].beginDate, QString());
}

TEST_F(MasterDataGatewayJsonTest, CustomerPages) {
    auto g = gateway();
    const QString path = QStringLiteral("/modern/main/accounts/A1/customers/paged");
    const struct {
        const char* reply;
        std::size_t items;
        std::int64_t total;
    } cases[] = {
        {R"({"items":[{"customerId":1,"customerName":"An","isDefault":true},{"customerId":2,"isDefault":"1"}]})", 2, 2},
        {R"({"items":[{"customerId":1}],"count":40})", 1, 40},
        {R"({})", 0, -1},
        {R"({"items":[]})", 0, -1},
    };
    for (const auto& c : cases) {
        service.enqueue("GET", path, FakeReply::json(j(c.reply)));
        const auto page = awaitTask(g.getCustomersByUpdateDate(identity(), *DateTime::local(2024, 3, 5, 14, 25, 1), 3));
        ASSERT_TRUE(page.value) << c.reply << exceptionText(page.error).toStdString();
        EXPECT_EQ(page.value->items.size(), c.items) << c.reply;
        EXPECT_EQ(page.value->total, c.total) << c.reply;
    }
    service.enqueue("GET", path, FakeReply::empty(200));
    EXPECT_EQ(awaitTask(g.getCustomersByUpdateDate(identity(), {}, 0)).value->total, -1);
    const auto first = service.requestsTo("GET", path).first().queryItems();
    EXPECT_EQ(first.queryItemValue("pageSize"), QStringLiteral("2000"));
    EXPECT_EQ(first.queryItemValue("pageNumber"), QStringLiteral("3"));
    EXPECT_EQ(first.queryItemValue("fromDate", QUrl::FullyDecoded), QStringLiteral("2024-03-05T14:25:01.000"));

    const Customer customer = MasterDataGatewayJson::customerFromJson(
        j(R"({"customerId":1,"customerName":"An","isDefault":true,"customerCategoryName":"VIP","isWholesale":true})"));
    EXPECT_TRUE(customer.isDefault);
    EXPECT_FALSE(customer.isWholesale);
    EXPECT_FALSE(customer.customerCategoryName);
    EXPECT_THROW(MasterDataGatewayJson::customerFromJson(j(R"({"customerPhone":909})")), ModernReplyTypeError);
}

TEST_F(MasterDataGatewayJsonTest, LookupsCatchAndLog) {
    auto g = gateway();
    service.enqueue("GET", "/modern/pos/accounts/A1/customers/C%2F1/loyaltyPoint",
                    FakeReply::json(j(R"({"points":12})")));
    EXPECT_EQ(*awaitTask(g.getLoyaltyPoint(identity(), QStringLiteral("C/1"))).value, 12);
    service.enqueue("GET", "/modern/pos/accounts/A1/customers/C1/loyaltyPoint",
                    FakeReply::json(j(R"({"points":"12"})")));
    EXPECT_FALSE(*awaitTask(g.getLoyaltyPoint(identity(), QStringLiteral("C1"))).value);
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("loyalty point lookup failed")), 1);

    service.enqueue("GET", "/modern/main/accounts/A1/loyaltyPrograms",
                    FakeReply::json(j(R"({"convertCash":"100000","exchangeCash":1})")));
    const auto program = awaitTask(g.getLoyaltyProgram(identity()));
    ASSERT_TRUE(program.value && *program.value);
    EXPECT_EQ((*program.value)->convertCash, Decimal(100000));
    EXPECT_TRUE((*program.value)->customerCategoryIds.isEmpty());
    service.enqueue("GET", "/modern/main/accounts/A1/loyaltyPrograms", FakeReply::empty(200));
    EXPECT_FALSE(*awaitTask(g.getLoyaltyProgram(identity())).value);

    const QString balance = QStringLiteral("/modern/pos/accounts/A1/locations/7/customerBalances/C1");
    service.enqueue("GET", balance, FakeReply::json(j(R"({"balance":"5","loanAmount":7})")));
    const auto owed = awaitTask(g.getCustomerBalance(identity(), QStringLiteral("C1")));
    ASSERT_TRUE(owed.value && *owed.value);
    EXPECT_EQ((*owed.value)->netDebt(), Decimal(2));
    service.enqueue("GET", balance, FakeReply::drop());
    EXPECT_FALSE(*awaitTask(g.getCustomerBalance(identity(), QStringLiteral("C1"))).value);
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("customer balance lookup failed")), 1);
}

TEST_F(MasterDataGatewayJsonTest, PrepaidCards) {
    auto g = gateway();
    EXPECT_FALSE(*awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral("  "))).value);
    EXPECT_TRUE(service.requests().isEmpty());

    const QString card = kStore + "/prepaidCards/TT%20%2F9";
    service.enqueue("GET", card,
                    FakeReply::json(j(R"({"prepaidCardId":3,"cardCode":77,"prepaidBalanceAmount":"50000"})")));
    const auto found = awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral(" TT /9 ")));
    ASSERT_TRUE(found.value && *found.value) << exceptionText(found.error).toStdString();
    EXPECT_EQ((*found.value)->cardCode, QStringLiteral("77"));
    EXPECT_EQ((*found.value)->balance, Decimal(50000));
    EXPECT_EQ((*found.value)->customerId, QString());
    service.enqueue("GET", card, FakeReply::json(j(R"({"cardCode":"1"})")));
    EXPECT_FALSE(*awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral("TT /9"))).value);
    service.enqueue("GET", card, FakeReply::text("x", 500));
    EXPECT_TRUE(
        awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral("TT /9"))).errorAs<PrepaidCardLookupException>());
    EXPECT_TRUE(
        awaitTask(g.getPrepaidCardByNumber(identity(), QStringLiteral(".."))).errorAs<PrepaidCardLookupException>());
}

TEST_F(MasterDataGatewayJsonTest, LayoutAndCurrentApiOnlyOperations) {
    auto g = gateway();
    service.route("GET", kStore + "/tables",
                  FakeReply::json(j(R"([{"tableId":1,"areaId":2,"tableName":"B1","capacity":4},{"tableId":2}])")));
    const auto tables = awaitTask(g.getTables(identity()));
    ASSERT_TRUE(tables.value);
    EXPECT_EQ(tables.value->front().capacity, 4);
    EXPECT_EQ(tables.value->back().capacity, 0);
    EXPECT_EQ(tables.value->back().tableName, QString());
    service.clearRequests();
    EXPECT_TRUE(awaitTask(g.getProductsByIds(identity(), {QStringLiteral("1")})).value->empty());
    EXPECT_FALSE(*awaitTask(g.findProductIdByUnitBarcode(identity(), QStringLiteral("893"))).value);
    EXPECT_TRUE(awaitTask(g.searchCustomers(identity(), QStringLiteral("An"))).value->empty());
    EXPECT_FALSE(*awaitTask(g.getDefaultCustomer(identity())).value);
    EXPECT_TRUE(service.requests().isEmpty());
    static_assert(MasterDataGatewayJson::backend() != ApiBackend::v3);
}

}  // namespace
}  // namespace vyk
