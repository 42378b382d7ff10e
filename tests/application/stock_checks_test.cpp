// Stock decisions of a sale against the demo store: the quantity rules, the
// blocking balance of a quantity change and the shortages before payment.
#include <gtest/gtest.h>

#include <QLocale>

#include "application/catalog_extras/stock_checks.h"
#include "application/catalog_extras_fixture.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/stock_rules.h"
#include "l10n/app_localizations.h"
#include "support/test_values.h"

namespace vyk::test {
namespace {

using namespace std::chrono_literals;

// The ids have 19 digits, which fit a 64-bit integer but not a double without loss. They are kept
// as text here and compared as text.
const QString kStockedBeer = QStringLiteral("2024120500050000001");   // 197 in the main store
const QString kOther = QStringLiteral("2024120500050000002");  // 73 in the main store

using vyk::test::dec;

// Option "1" by default makes a line ask for the stock check whatever the store switch says. The
// name follows the product id, and any id other than the beer's becomes "Nước"; the shortage texts
// below rely on both names.
SaleLine lineOf(const QString& id, const QString& productId, const char* quantity, const char* base,
                std::optional<QString> option = QStringLiteral("1")) {
    SaleLine line;
    line.id = id;
    line.productId = productId;
    line.productName = productId == kStockedBeer ? QStringLiteral("Bia") : QStringLiteral("Nước");
    line.productBalanceOption = std::move(option);
    line.quantity = dec(quantity);
    line.baseQuantity = dec(base);
    return line;
}

class StockChecksTest : public CatalogExtrasTest {
protected:
    // The store is opened before params() so that the parameters loaded are those of a signed-in
    // store and not the signed-out defaults.
    void SetUp() override {
        CatalogExtrasTest::SetUp();
        openStore();
        params();
    }
    // The locale is set through a free function and outlives the fixture. The shortage test ends
    // in French, so Vietnamese is put back here for whatever test runs next.
    void TearDown() override {
        applyAppLocale(QLocale(QStringLiteral("vi")));
        CatalogExtrasTest::TearDown();
    }

    /// Serves the demo seed with the given store switches and beer balance
    /// (none: no figure); parameters and balances are asked anew.
    void serve(bool sellNegative, bool checkByDefault, std::optional<const char*> beerBalance) {
        Json seed = DemoStore::builtInSeed();
        Json params = Json::array();
        for (const Json& row : seed["params"]) {
            const auto name = row["param_name"].get<std::string>();
            // Rows of the two switches that the seed already has are left out, so the ones pushed
            // below are the sole rows of their name and cannot be contradicted by an earlier one.
            if (name != "SP_INVENTORY_SELL_NEGATIVE" && name != "SP_INVENTORY_PRODUCT_BALANCE") params.push_back(row);
        }
        params.push_back(Json{{"param_name", "SP_INVENTORY_SELL_NEGATIVE"}, {"param_value", sellNegative ? "1" : "0"}});
        params.push_back(
            Json{{"param_name", "SP_INVENTORY_PRODUCT_BALANCE"}, {"param_value", checkByDefault ? "1" : "0"}});
        seed["params"] = params;
        for (Json& stock : seed["stock"]) {
            // The seed holds the id as a number. Reading it as a 64-bit integer and then turning
            // it into text keeps the last digit, the one that tells the beer from the other
            // product.
            if (QString::number(stock["product_id"].get<std::int64_t>()) != kStockedBeer) continue;
            // A given balance is sent as text; without one the field stays in the row with a JSON
            // null, which is how a product with no figure is served.
            stock["available"] = beerBalance ? Json(*beerBalance) : Json();
        }
        // The old store is destroyed before the new one is built on the same service. Assigning
        // alone would construct the new store first and run the old destructor after it.
        store.reset();
        store = std::make_unique<DemoStore>(service, seed);
        signIn();
        // One minute on the monotonic clock ages what an earlier case loaded, so it does not pass
        // for fresh under the switches set here.
        monotonicMs += 60'000;
    }
    // The figure runs on through a test, so callers take a reading first and compare with it.
    int balanceCalls() const { return service.count("GET", QStringLiteral("/api/inventory/product/available")); }

    // Runs the check for the beer and waits for it. The task's value wraps a second optional: the
    // outer one says that an answer came, the inner one is the blocking balance, and value_or
    // folds both into one, with none meaning that nothing blocks.
    std::optional<Decimal> blocking(const std::optional<QString>& option, const std::vector<SaleLine>& lines,
                                    const char* newBase, const QString& changedLineId = {},
                                    std::optional<Decimal> alreadyDeducted = std::nullopt) {
        auto result = awaitTask(
            stockBlockingBalance(*container, option, lines, dec(newBase), kStockedBeer, changedLineId, alreadyDeducted));
        EXPECT_TRUE(result.finished);
        return result.value.value_or(std::nullopt);
    }
};

TEST(StockRules, WhetherStockIsChecked) {
    struct Case {
        bool sellNegative;
        bool checkByDefault;
        std::optional<QString> option;
        bool checked;
    };
    // The rows fix an order of precedence: selling below zero switches the check off first, then a
    // non-empty product option decides, and the store switch counts just for an empty or absent
    // option.
    const Case cases[] = {
        {true, true, QStringLiteral("1"), false},   // selling below zero: never
        {false, true, QStringLiteral("0"), false},  // the product says no
        {false, false, QStringLiteral("1"), true},  // the product says yes
        {false, true, QStringLiteral("2"), false},  // any other value says no
        {false, true, QString(), true},             // empty: the store decides
        {false, false, QString(), false},
        {false, true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SystemParams params;
        params.inventorySellNegative = c.sellNegative;
        params.inventoryProductBalance = c.checkByDefault;
        EXPECT_EQ(stockCheckEnabledFor(c.option, params), c.checked)
            << c.option.value_or(QStringLiteral("<none>")).toStdString();
    }
}

// The result is base times asked divided by quantity. A line of 2 holding 48 base units, asked for
// 5, gives 48 × 5 / 2 = 120; one of 0.5 holding 0.25, asked for 3, gives 0.75 / 0.5 = 1.5.
TEST(StockRules, BaseQuantitiesMultiplyBeforeDividing) {
    struct Case {
        const char *quantity, *base, *asked, *expected;
    };
    const Case cases[] = {
        {"3", "1", "6", "2"},               // divided first this would be 1.9999999998
        {"2", "48", "5", "120"},            // two cases of 24
        {"3", "1", "1", "0.3333333333"},    // does not end: cut at 10 places
        {"3", "2", "-1", "-0.6666666666"},  // toward zero
        {"0", "5", "4", "4"},               // no quantity: one base unit per unit
        {"0.5", "0.25", "3", "1.5"},
    };
    for (const auto& c : cases) {
        const SaleLine line = lineOf(QStringLiteral("l"), kStockedBeer, c.quantity, c.base);
        EXPECT_EQ(lineBaseQuantityFor(line, dec(c.asked)), dec(c.expected))
            << c.quantity << " " << c.base << " " << c.asked;
    }
    const std::vector<SaleLine> lines{lineOf("a", kStockedBeer, "1", "10"), lineOf("b", kOther, "1", "5"),
                                      lineOf("c", kStockedBeer, "1", "7")};
    // Line c counts with its new 20 in place of its 7, line a adds 10, and line b is another
    // product: 10 + 20 = 30.
    EXPECT_EQ(projectedProductBaseQuantity(lines, kStockedBeer, QStringLiteral("c"), Decimal(20)), Decimal(30));
    // With no changed line the quantity comes on top of the lines already there: 10 + 7 + 1 = 18.
    EXPECT_EQ(projectedProductBaseQuantity(lines, kStockedBeer, QString(), Decimal(1)), Decimal(18));
}

TEST_F(StockChecksTest, BlockingBalanceOfAQuantityChange) {
    struct Case {
        const char* what;
        bool sellNegative;
        bool checkByDefault;
        std::optional<const char*> balance;
        std::optional<QString> option;
        // The sale as it stands before the change, so the changed line is still in it with its old
        // quantity.
        std::vector<SaleLine> lines;
        const char* newBase;
        QString changedLineId;
        std::optional<Decimal> alreadyDeducted;
        // The whole balance of the product when the change is refused, not what the other lines
        // leave of it; none when the change may go ahead.
        std::optional<Decimal> blocks;
        bool asksBalance;
    };
    const QString one = QStringLiteral("1");
    // Lowering 300 to 250 passes although 250 is over 197, and no balance is asked. With 100 on
    // line a, a new 98 on line b makes 198 and blocks, while 97 makes exactly 197 and passes. The
    // 10 already deducted count in the sale's favour, so 200 passes against 197. A missing balance
    // is asked for but blocks nothing.
    const Case cases[] = {
        {"sell negative", true, true, "197", one, {}, "500", {}, {}, {}, false},
        {"option 0", false, true, "197", QStringLiteral("0"), {}, "500", {}, {}, {}, false},
        {"option 1, store off", false, false, "197", one, {}, "500", {}, {}, Decimal(197), true},
        {"empty option, store on", false, true, "197", QString(), {}, "500", {}, {}, Decimal(197), true},
        {"empty option, store off", false, false, "197", QString(), {}, "500", {}, {}, {}, false},
        {"lowering a short line",
         false,
         true,
         "197",
         one,
         {lineOf("a", kStockedBeer, "300", "300")},
         "250",
         "a",
         {},
         {},
         false},
        {"two lines over",
         false,
         true,
         "197",
         one,
         {lineOf("a", kStockedBeer, "100", "100"), lineOf("b", kStockedBeer, "50", "50")},
         "98",
         "b",
         {},
         Decimal(197),
         true},
        {"two lines equal to the balance",
         false,
         true,
         "197",
         one,
         {lineOf("a", kStockedBeer, "100", "100"), lineOf("b", kStockedBeer, "50", "50")},
         "97",
         "b",
         {},
         {},
         true},
        {"already deducted", false, true, "197", one, {}, "200", {}, Decimal(10), {}, true},
        {"no balance", false, true, {}, one, {}, "500", {}, {}, {}, true},
        {"nothing left to sell", false, true, "197", one, {}, "0", {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        serve(c.sellNegative, c.checkByDefault, c.balance);
        // Read after serve(), so requests made while signing in again are not taken for those of
        // the check.
        const int before = balanceCalls();
        EXPECT_EQ(blocking(c.option, c.lines, c.newBase, c.changedLineId, c.alreadyDeducted), c.blocks) << c.what;
        EXPECT_EQ(balanceCalls() > before, c.asksBalance) << c.what;
    }
}

TEST_F(StockChecksTest, ShortagesBeforePaymentNameEveryShortProductOnce) {
    serve(false, true, "5");
    SaleDocument document;
    // Neither beer line is short alone, but 4 + 2 = 6 exceeds the 5 in stock. The other product
    // stays within its 73, and the 900 of line d do not matter because its option "0" turns the
    // check off.
    document.details = {lineOf("a", kStockedBeer, "4", "4"), lineOf("b", kOther, "70", "70"), lineOf("c", kStockedBeer, "2", "2"),
                        lineOf("d", QStringLiteral("2024120500050000003"), "900", "900", QStringLiteral("0"))};
    // The locale has to be set before each call, since the returned text is already worded in it.
    applyAppLocale(QLocale(QStringLiteral("en")));
    auto shortage = awaitTask(stockShortageForPay(*container, document));
    ASSERT_TRUE(shortage.value);
    EXPECT_EQ(*shortage.value, std::optional<QString>(QStringLiteral("Bia (5 left)")));

    document.details.push_back(lineOf("e", kOther, "4", "4"));  // 74 of 73
    applyAppLocale(QLocale(QStringLiteral("vi")));
    shortage = awaitTask(stockShortageForPay(*container, document));
    // Products come in the order of their first line, and the number shown is the balance, not the
    // amount missing.
    EXPECT_EQ(*shortage.value, std::optional<QString>(QStringLiteral("Bia (còn 5), Nước (còn 73)")));
    applyAppLocale(QLocale(QStringLiteral("fr")));
    shortage = awaitTask(stockShortageForPay(*container, document));
    EXPECT_EQ(*shortage.value, std::optional<QString>(QStringLiteral("Bia (il reste 5), Nước (il reste 73)")));

    // Selling below zero: no balance is asked at all.
    serve(true, true, "5");
    const int before = balanceCalls();
    shortage = awaitTask(stockShortageForPay(*container, document));
    // The outer optional must hold a value here: the check did answer, and its answer is that
    // nothing is short.
    EXPECT_EQ(*shortage.value, std::nullopt);
    EXPECT_EQ(balanceCalls(), before);
}

TEST_F(StockChecksTest, TheGuardRefusesThroughTheProvidedChecks) {
    serve(false, true, "197");
    auto checks = container->read(stockChecksProvider);
    // Raising line a from 24 to 240 base units goes past the 197 in stock.
    auto result = awaitTask(checks->stockBlockingBalance(QStringLiteral("1"), {lineOf("a", kStockedBeer, "1", "24")},
                                                         Decimal(240), kStockedBeer, QStringLiteral("a"), std::nullopt));
    EXPECT_EQ(*result.value, std::optional<Decimal>(Decimal(197)));
    // A failing balance route lets the sale go ahead.
    service.enqueue("GET", QStringLiteral("/api/inventory/product/available"), FakeReply::json(Json::object(), 500));
    // The product search fails as well, so it cannot supply a figure in place of the balance
    // route.
    service.enqueue("POST", QStringLiteral("/api/inventory/product/search"), FakeReply::json(Json::object(), 500));
    // With the 197 known, 500 would be refused; passing here comes from the missing figure alone.
    result = awaitTask(checks->stockBlockingBalance(QStringLiteral("1"), {}, Decimal(500), kStockedBeer, {}, std::nullopt));
    EXPECT_EQ(*result.value, std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("product balance load failed")), 1);

    // After a master-data pull every balance asked for loads anew.
    ASSERT_TRUE(awaitTask(container->future(productBalanceProvider(kStockedBeer))).value);
    // Taken once the balance is loaded and held by its provider. Exactly one more request
    // afterwards shows that the invalidation dropped the held value.
    const int before = balanceCalls();
    invalidateProductBalances(*container);
    EXPECT_EQ(*awaitTask(container->future(productBalanceProvider(kStockedBeer))).value, std::optional<Decimal>(Decimal(197)));
    EXPECT_EQ(balanceCalls(), before + 1);
}

}  // namespace
}  // namespace vyk::test
