/*
 * Exercises CurrentSale, the cart of one sale, against services built from plain fixture members.
 * A test sets those members, builds a cart from services(), changes it through its methods and
 * reads the result from state(). The service lambdas look the members up at call time, so a test
 * can also change them under a living cart. Points, product refreshes and unit lookups are
 * coroutines, so their effects show only after pump has run the event loop; some tests make an
 * answer arrive late on purpose.
 */
#include "core/current_sale.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <set>

#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "support/fake_event_loop.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

using vyk::test::dec;

// The default unit id is u- plus the product id, which a test can replace to put a line in another
// unit.
Product product(const QString& id, const char* price, const char* wholesale = "0") {
    return Product{.productId = id,
                   .productCode = "C" + id,
                   .productName = "Product " + id,
                   .productType = "1",
                   .price = dec(price),
                   .priceBigSale = dec(wholesale),
                   .wholesalePrice = dec(wholesale),
                   .defaultProductUnitId = "u-" + id,
                   .unitName = "piece",
                   .defaultProductCategoryId = "cat",
                   .categoryName = "Category"};
}

Session staffSession(const QStringList& codes) {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.userId = QStringLiteral("u7");
    s.username = QStringLiteral("lan");
    s.locationId = QStringLiteral("L1");
    s.userType = QStringLiteral("2");
    s.rolesByLocation = {{QStringLiteral("L1"), codes}};
    return s;
}

// The lambdas from services() hold this, so a cart must not outlive the fixture; as a local of the
// test body it is gone first.
class CartTest : public ::testing::Test {
protected:
    CurrentSale::Services services() {
        CurrentSale::Services s;
        auto calculator = std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());
        s.calculator = [calculator] { return calculator; };
        s.session = [this] { return session; };
        // No operator is at the counter, so a new sale takes its user from the session.
        s.counterOperator = [] { return std::optional<CounterOperator>(); };
        s.defaultCustomer = [this] { return walkIn; };
        s.isSettling = [this](const QString& id) { return settling.count(id) != 0; };
        s.systemParams = [this] { return params; };
        s.isWholesaleCustomer = [](const QString& id) { return id == QLatin1String("wholesaler"); };
        s.productList = [this] { return products; };
        s.memberPoints = [this](QString customerId, QString) -> QCoro::Task<MemberPoints> {
            // The call number is taken before the wait and added to the answer, so a test can tell
            // which request it came from: the second call, for c1, gives 102. Calls beyond the
            // listed delays wait 1 ms.
            const int call = ++pointsCalls;
            const auto delay = call <= static_cast<int>(pointsDelays.size()) ? pointsDelays[call - 1] : 1ms;
            co_await QCoro::sleepFor(delay);
            co_return MemberPoints{(customerId == QLatin1String("c1") ? 100 : 0) + call, true};
        };
        return s;
    }
    QString lineOf(const CurrentSale& cart, const QString& productId) {
        for (const auto& line : cart.state().details) {
            if (line.productId == productId) return line.id;
        }
        return {};
    }
    // Sleeping in a coroutine keeps the event loop turning, so timers and waiting tasks of the
    // cart get on meanwhile.
    static void pump(std::chrono::milliseconds time) {
        test::awaitTask([](std::chrono::milliseconds t) -> QCoro::Task<int> {
            co_await QCoro::sleepFor(t);
            co_return 0;
        }(time));
    }

    std::optional<Session> session = staffSession({QStringLiteral("NVBH")});
    std::optional<DefaultCustomerInfo> walkIn =
        DefaultCustomerInfo{QStringLiteral("walk"), QStringLiteral("Khách lẻ"), {}, QStringLiteral("cat0"), {}};
    std::set<QString> settling;
    std::optional<SystemParams> params;
    std::vector<Product> products;
    std::vector<std::chrono::milliseconds> pointsDelays;
    int pointsCalls = 0;
};

TEST_F(CartTest, NewSaleTakesTheSessionAndTheWalkInCustomer) {
    CurrentSale cart(services());
    EXPECT_TRUE(cart.state().id.startsWith(QStringLiteral("1001")));
    EXPECT_EQ(cart.state().locationId, QStringLiteral("L1"));
    EXPECT_EQ(cart.state().updUser, QStringLiteral("u7"));
    EXPECT_EQ(cart.state().customerId, QStringLiteral("walk"));
    EXPECT_TRUE(cart.state().isDefaultCustomer);
}

// The base quantity scales as base * new / old: 36 * 5 / 3 = 60. The order matters for 1 * 6 / 3 =
// 2, as 1 / 3 has no exact decimal and would leave a rounding error. A returned line counts below
// zero and is held at the amount returned, so -5 becomes -2.
TEST_F(CartTest, QuantitiesReturnLimitsAndRatios) {
    struct Case {
        const char* name;
        const char* start;  // line quantity
        const char* base;   // its base quantity
        const char* limit;  // return limit, "" for none
        const char* set;
        const char* quantity;  // "" when the line is removed
        const char* baseAfter;
    } cases[] = {
        {"zero removes", "2", "2", "", "0", "", ""},
        {"negative removes a sold line", "2", "2", "", "-1", "", ""},
        {"boxes keep their ratio", "3", "36", "", "5", "5", "60"},
        {"multiply before dividing", "3", "1", "", "6", "6", "2"},
        {"returned line bounded", "-2", "-2", "2", "-5", "-2", "-2"},
        {"returned line within", "-2", "-2", "2", "-1", "-1", "-1"},
        {"returned line to zero removes", "-2", "-2", "2", "0", "", ""},
        {"returned line made sold", "-2", "-2", "2", "3", "3", "3"},
    };
    for (const auto& c : cases) {
        CurrentSale cart(services());
        SaleDocument document = cart.state();
        SaleLine line;
        line.id = QStringLiteral("line");
        line.productId = QStringLiteral("p");
        line.quantity = dec(c.start);
        line.baseQuantity = dec(c.base);
        line.productPrice = dec("10");
        document.details.push_back(line);
        // A non-empty limit only selects loadReturn; its number is not passed on, so the bound has
        // to come from the loaded document.
        if (*c.limit) {
            cart.loadReturn(document);
        } else {
            cart.load(document);
        }
        cart.setLineQuantity(QStringLiteral("line"), dec(c.set));
        if (!*c.quantity) {
            EXPECT_TRUE(cart.state().details.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(cart.state().details.size(), 1u) << c.name;
        EXPECT_EQ(cart.state().details[0].quantity, dec(c.quantity)) << c.name;
        EXPECT_EQ(cart.state().details[0].baseQuantity, dec(c.baseAfter)) << c.name;
    }
}

// Writing through document() signals nothing by itself; bump publishes it. That and the first
// addProduct make two signals and revision 2, while adding quantity 0 publishes nothing. The two
// fields set by hand must survive the recalculation that addProduct brings.
TEST_F(CartTest, PublishingEditsInPlaceAndKeepsEveryField) {
    CurrentSale cart(services());
    int heard = 0;
    QObject::connect(&cart, &CurrentSale::changed, [&] { ++heard; });
    cart.document().paidQrIntentId = QStringLiteral("qr-paid-1");
    cart.document().prepaidBalanceAfter = dec("5000");
    cart.bump();
    cart.addProduct(product("p", "100"), false, dec("1"));
    cart.addProduct(product("p", "100"), false, dec("0"));  // nothing
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(cart.revision(), 2u);
    EXPECT_EQ(cart.state().paidQrIntentId, QStringLiteral("qr-paid-1"));
    EXPECT_EQ(cart.state().prepaidBalanceAfter, dec("5000"));
    EXPECT_EQ(cart.state().amount, dec("100"));
}

TEST_F(CartTest, ReadOnlyGuards) {
    // Being settled: lines are refused, the invoice discount still applies.
    CurrentSale cart(services());
    cart.addProduct(product("p", "100"), false, dec("1"));
    // The cart asks isSettling when a change comes in, so entering the id now locks a cart that
    // already exists.
    settling.insert(cart.state().id);
    cart.addProduct(product("q", "50"), false, dec("1"));
    cart.updateInvoiceReduction(dec("10"), false);
    EXPECT_EQ(cart.state().details.size(), 1u);
    EXPECT_EQ(cart.state().reductionAmount, dec("10"));
    settling.clear();

    // A saved invoice opened by staff is locked; a saved order is not; a manager may edit both.
    struct Case {
        const char* code;
        QStringList roles;
        bool locked;
    } cases[] = {{"BL.251213.7.00001", {"NVBH"}, true},
                 {"DH.251213.7.00001", {"NVBH"}, false},
                 {"BL.251213.7.00001", {"QLCH"}, false}};
    for (const auto& c : cases) {
        session = staffSession(c.roles);
        CurrentSale saved(services());
        SaleDocument document = saved.state();
        document.code = QString::fromLatin1(c.code);
        saved.load(document, true);
        saved.addProduct(product("p", "100"), false, dec("1"));
        saved.setInvoiceNote(QStringLiteral("note"));
        EXPECT_EQ(saved.isSavedInvoiceLocked(), c.locked) << c.code;
        EXPECT_EQ(saved.state().details.empty(), c.locked) << c.code;
        EXPECT_EQ(saved.state().invoiceNote.isEmpty(), c.locked) << c.code;
    }

    // A return of an invoice keeps its customer.
    CurrentSale returning(services());
    SaleDocument document = returning.state();
    document.refTransactionCode = QStringLiteral("BL.251213.7.00001");
    document.customerId = QStringLiteral("c1");
    returning.loadReturn(document);
    returning.setCustomer({.customerId = QStringLiteral("c2"), .customerName = QStringLiteral("Other")});
    EXPECT_EQ(returning.state().customerId, QStringLiteral("c1"));
    EXPECT_TRUE(returning.isCustomerLocked());
    // In a return an added product counts as goods coming back, so 1 is stored as -1.
    returning.addProduct(product("p", "100"), false, dec("1"));
    EXPECT_EQ(returning.state().details[0].quantity, dec("-1"));
}

// The setting, the product list and the customer id together bring in the wholesale price: p goes
// from 100 to 80 and back, while q keeps the typed 45 and does not drop to 40.
TEST_F(CartTest, WholesaleRepriceKeepsTypedPrices) {
    params = SystemParams{};
    params->sellWholesale = true;
    products = {product("p", "100", "80"), product("q", "50", "40")};
    CurrentSale cart(services());
    cart.addProduct(products[0], false, dec("1"));
    cart.addProduct(products[1], false, dec("1"));
    cart.updateLinePrice(lineOf(cart, "q"), dec("45"));  // typed by hand
    cart.setCustomer({.customerId = QStringLiteral("wholesaler"), .customerName = QStringLiteral("Big buyer")});
    // Repricing runs as a task, so prices are read only after the loop has turned.
    pump(20ms);
    EXPECT_EQ(cart.state().details[1].productPrice, dec("80"));  // p: newest first, so second
    EXPECT_EQ(cart.state().details[0].productPrice, dec("45"));
    cart.setCustomer({});
    pump(20ms);
    EXPECT_EQ(cart.state().details[1].productPrice, dec("100"));
    EXPECT_EQ(cart.state().customerId, QStringLiteral("walk"));
}

TEST_F(CartTest, MemberPointsLandOnlyOnTheSameDocumentAndCustomer) {
    // The first question is slow and ends after the sale was cleared and the
    // next sale asked for the same customer: its answer must not land there.
    pointsDelays = {60ms, 10ms, 60ms, 10ms};
    CurrentSale cart(services());
    cart.setCustomer({.customerId = QStringLiteral("c1"), .customerName = QStringLiteral("Member")});
    cart.clear();
    cart.setCustomer({.customerId = QStringLiteral("c1"), .customerName = QStringLiteral("Member")});
    // Waits past the slowest answer, 60 ms, so that a late one has its chance to land. Call 2
    // gives 102; had call 1 landed last, 101 would show.
    pump(120ms);
    EXPECT_EQ(cart.state().memberCurrentPoints, 102);

    // A customer changed meanwhile: the slow answer for c1 is dropped.
    cart.setCustomer({.customerId = QStringLiteral("c1"), .customerName = QStringLiteral("Member")});
    // Calls 3 and 4 overlap: c2 is answered after 10 ms with 0 + 4, and the 103 for c1 comes later
    // and must be ignored.
    cart.setCustomer({.customerId = QStringLiteral("c2"), .customerName = QStringLiteral("Other")});
    pump(120ms);
    EXPECT_EQ(cart.state().memberCurrentPoints, 4);
}

// Fields typed for one customer must not end up on another's sale, so they are cleared when the
// customer id changes and kept when it does not.
TEST_F(CartTest, CustomerFieldValuesStayWithTheirCustomer) {
    CurrentSale cart(services());
    SaleDocument document = cart.state();
    document.customerId = QStringLiteral("c1");
    document.customerFields = {{QStringLiteral("birthday"), QStringLiteral("1990-04-30")}};
    cart.load(document);
    // The same customer chosen again keeps what was typed for it.
    cart.setCustomer({.customerId = QStringLiteral("c1"), .customerName = QStringLiteral("Member")});
    EXPECT_EQ(cart.state().customerFields.value(QStringLiteral("birthday")), QStringLiteral("1990-04-30"));
    cart.setCustomer({.customerId = QStringLiteral("c2"), .customerName = QStringLiteral("Other")});
    EXPECT_TRUE(cart.state().customerFields.isEmpty());

    document.customerFields = {{QStringLiteral("birthday"), QStringLiteral("1990-04-30")}};
    cart.load(document);
    cart.setCustomer({});  // back to the walk-in customer
    EXPECT_TRUE(cart.state().customerFields.isEmpty());
}

// The flag follows from comparing ids with the default customer, so picking the walk-in customer
// by its id counts as well.
TEST_F(CartTest, ChoosingTheWalkInCustomerByIdMarksIt) {
    CurrentSale cart(services());
    cart.setCustomer({.customerId = QStringLiteral("c1"), .customerName = QStringLiteral("Member")});
    EXPECT_FALSE(cart.state().isDefaultCustomer);
    cart.setCustomer({.customerId = QStringLiteral("walk"), .customerName = QStringLiteral("Khách lẻ")});
    EXPECT_TRUE(cart.state().isDefaultCustomer);
}

TEST_F(CartTest, ServerRefreshAtMostEvery30SecondsAndOnlyForTheSameSale) {
    std::int64_t now = 1'000'000'000;
    int asked = 0;
    int staleLists = 0;
    CurrentSale::Services s = services();
    s.clock = [&now] { return DateTime::fromMicrosecondsSinceEpoch(now); };
    // The captures are used before the wait only; afterwards the task needs just its own id
    // parameter, so it can finish after the sale is gone.
    s.refreshProduct = [&](QString id) -> QCoro::Task<std::vector<Product>> {
        ++asked;
        co_await QCoro::sleepFor(10ms);
        Product fresh = product(id, "100");
        fresh.taxPercent = Decimal(8);
        co_return std::vector<Product>{fresh};
    };
    s.productListStale = [&] { ++staleLists; };
    CurrentSale cart(s);
    cart.addProduct(product("p", "100"), false, dec("1"));
    cart.addProduct(product("p", "100"), false, dec("1"));  // refreshed moments ago
    pump(40ms);
    // The clock has not moved between the two adds, so the second asks nothing. The answer's tax
    // of 8 reaches the line already in the cart.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(staleLists, 1);
    EXPECT_EQ(cart.state().details[0].taxPercent, dec("8"));

    // The clock counts microseconds, so this is 31 s, just past the limit.
    now += 31'000'000;
    cart.addProduct(product("p", "100"), false, dec("1"));
    cart.clear();  // the answer arrives for a sale that is gone
    cart.addProduct(product("q", "50"), false, dec("1"));
    pump(40ms);
    // One request for p before, one for p after 31 s and one for q. The late answer for p must not
    // put its line back into the new sale.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(cart.state().details.size(), 1u);
    EXPECT_EQ(cart.state().details[0].productId, QStringLiteral("q"));
}

TEST_F(CartTest, RepriceGoesOnWhenOneProductsUnitsFail) {
    params = SystemParams{};
    params->sellWholesale = true;
    products = {product("p", "100", "80"), product("q", "50", "40")};
    CurrentSale::Services s = services();
    // As a coroutine it does not throw at the call; the exception is kept in the task and comes
    // out when the cart awaits it.
    s.productUnits = [](QString productId) -> QCoro::Task<std::vector<ProductUnitProduct>> {
        if (productId == QLatin1String("q")) throw std::runtime_error("units refused");
        co_return std::vector<ProductUnitProduct>{};
    };
    CurrentSale cart(s);
    cart.addProduct(products[0], false, dec("1"));
    cart.addProduct(products[1], false, dec("1"));
    // Off the default unit, the lines cannot be priced from the product list alone and the cart
    // has to ask for units. Asking fails for q and brings an empty list for p, so both keep their
    // retail price, 50 and 100.
    for (auto& line : cart.document().details) line.productUnitId = "box-" + line.productId;  // another unit
    cart.setCustomer({.customerId = QStringLiteral("wholesaler"), .customerName = QStringLiteral("Big buyer")});
    pump(20ms);
    // Lines in a unit missing from the index keep their price; the reprice did not stop.
    EXPECT_EQ(cart.state().details[0].productPrice, dec("50"));
    EXPECT_EQ(cart.state().details[1].productPrice, dec("100"));
    EXPECT_EQ(cart.state().customerId, QStringLiteral("wholesaler"));
}

// The operator sets the seller until one is picked by hand; from then on op2 is ignored and s9
// stays. The name is stored trimmed.
TEST_F(CartTest, TheHandPickedSellerStays) {
    CurrentSale cart(services());
    cart.operatorChanged(CounterOperator{QStringLiteral("op1"), QStringLiteral("op"), QStringLiteral("Operator"), {}, {}});
    EXPECT_EQ(cart.state().updUser, QStringLiteral("op1"));
    cart.setSalesperson(QStringLiteral(" Seller "), QStringLiteral("s9"));
    cart.operatorChanged(CounterOperator{QStringLiteral("op2"), QStringLiteral("op"), QStringLiteral("Next"), {}, {}});
    EXPECT_EQ(cart.state().updUser, QStringLiteral("s9"));
    EXPECT_EQ(cart.state().invoiceFullName, QStringLiteral("Seller"));
    EXPECT_TRUE(cart.sellerPickedByHand(cart.state().id));
}

}  // namespace
}  // namespace vyk
