/*
 * Exercises the state behind the normal sale screen, with fakes for the stock, the unit and
 * balance loads, the host and the neighbouring screens. A test sets the fakes, runs one of the
 * state's coroutines, then reads the cart, the view and the calls that the host and completion
 * fakes recorded. The hold flags keep an answer waiting, so a test can change the sale or the pick
 * in the meantime; spinUntil and settle then let the event loop deliver it. Four tables cover
 * submitted text, quantities, lookups and the pay keys.
 */
#include "application/sale/normal_sale_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QThread>

#include "l10n/app_localizations.h"
#include "sale/normal_sale_test_support.h"

namespace vyk {
namespace {

using test::dec;

class NormalSaleStateTest : public ::testing::Test, public test::NormalSaleFixture {
protected:
    // The expected messages are English. The locale belongs to the whole process, so TearDown sets
    // Vietnamese again for the tests that follow.
    void SetUp() override { applyAppLocale(QLocale(QStringLiteral("en"))); }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }

    // Null unless the cart has one line and no more, so a check against nullptr also rules out a
    // second line. The pointer leads into the cart's state: fetch it again after a change.
    const SaleLine* onlyLine() const {
        return cart->state().details.size() == 1 ? &cart->state().details.front() : nullptr;
    }
};

// ---- submitted text ----

struct SubmitCase {
    const char* name;
    const char* text;
    bool autoMode;
    bool returnBill;
    // What submit has to return: true once the text has led to a product, even if the stock then
    // refuses it.
    bool taken;
    /// Auto: the line added ("" none); manual: the product picked ("" none).
    const char* productId;
    const char* quantity;  ///< the line's quantity, or the quantity text of the pick
    const char* price;     ///< the line's price or the pick's price override ("" none)
    const char* stockAsked;  ///< the base quantity the stock check saw ("" not asked)
};

// Takes WithParamInterface, not TestWithParam, because the base already derives from
// ::testing::Test and a second copy of it would make the class ambiguous. The other table classes
// here do the same.
class NormalSaleSubmit : public NormalSaleStateTest, public ::testing::WithParamInterface<SubmitCase> {};

// Sets up a product list and a unit barcode that compete for the text, submits it once, and looks
// for the result in the cart (auto mode) or in the pick (manual mode).
TEST_P(NormalSaleSubmit, ResolvesLabelThenCodeOrNameThenUnitBarcode) {
    const SubmitCase& c = GetParam();
    // A product whose name is another's code, listed first: the list order decides.
    Product byName = test::cartProduct(7);
    byName.productId = QStringLiteral("NAME");
    // In lower case, while the table types SP00002: the match has to ignore case for names as well
    // as codes.
    byName.productName = QStringLiteral("sp00002");
    products.insert(products.begin(), byName);
    ProductUnitProduct crate{.productId = QStringLiteral("P1"), .unitId = QStringLiteral("CRATE"),
                             .unitName = QStringLiteral("két"), .factor = dec("24"), .price = dec("300000")};
    // This barcode is known to the unit lookup only, so it is reached after label, code and name
    // have found nothing.
    unitBarcodes[QStringLiteral("8936045000021")] = UnitBarcodeHit{test::cartProduct(1), crate};
    if (c.returnBill) cart->beginReturnWithoutInvoice();
    if (c.autoMode) state->toggleAuto(true);

    EXPECT_EQ(submit(QString::fromUtf8(c.text)), c.taken);
    if (c.autoMode) {
        // The table uses "" for none, so testing the first character is enough to tell whether a
        // product is expected.
        if (*c.productId) {
            ASSERT_NE(onlyLine(), nullptr);
            EXPECT_EQ(onlyLine()->productId, QString::fromUtf8(c.productId));
            EXPECT_EQ(onlyLine()->quantity, dec(c.quantity));
            // In auto mode a blank price only skips this check; in manual mode below, it demands
            // that no override is set.
            if (*c.price) {
                EXPECT_EQ(onlyLine()->productPrice, dec(c.price));
            }
            EXPECT_FALSE(state->picked());
        } else {
            EXPECT_TRUE(cart->state().details.empty());
        }
    } else {
        // Manual mode must leave the cart alone: it only picks the product and moves the focus to
        // the quantity.
        EXPECT_TRUE(cart->state().details.empty());
        if (*c.productId) {
            ASSERT_TRUE(state->picked());
            EXPECT_EQ(state->picked()->productId, QString::fromUtf8(c.productId));
            EXPECT_EQ(state->quantityText(), QString::fromUtf8(c.quantity));
            if (*c.price) {
                EXPECT_EQ(state->priceOverride(), dec(c.price));
            } else {
                EXPECT_FALSE(state->priceOverride());
            }
            EXPECT_EQ(host.focus.last(), QStringLiteral("quantity"));
        } else {
            EXPECT_FALSE(state->picked());
        }
    }
    // The stock is asked when a line is about to be added, so the manual cases expect no question.
    // The quantity is in base units: one crate asks for 24.
    if (*c.stockAsked) {
        ASSERT_FALSE(stockAsked.empty());
        EXPECT_EQ(stockAsked.back().second, dec(c.stockAsked));
    } else {
        EXPECT_TRUE(stockAsked.empty());
    }
}

// On a return, auto mode adds a negative line, so a weight label of 1.23 gives −1.23, while a
// manual pick still shows 1.23. A price label sets the line's price in auto mode and the override
// in manual mode. The unit barcode sells one crate at 300 000 in auto mode, but picking it sets no
// override.
INSTANTIATE_TEST_SUITE_P(
    Texts, NormalSaleSubmit,
    ::testing::Values(
        SubmitCase{"PriceLabelAuto", "0200123012502", true, false, true, "SC", "1", "125000", "1"},
        SubmitCase{"PriceLabelPicked", "0200123012502", false, false, true, "SC", "1", "125000", ""},
        SubmitCase{"WeightLabelOnReturnAuto", "2300123012347", true, true, true, "SC", "-1.23", "", "-1.23"},
        SubmitCase{"WeightLabelPickedOnReturn", "2300123012347", false, true, true, "SC", "1.23", "", ""},
        SubmitCase{"CodeOrNameFirstInList", "SP00002", false, false, true, "NAME", "1", "", ""},
        SubmitCase{"ExactCodeAuto", "  sp00001 ", true, false, true, "P1", "1", "15000", "1"},
        SubmitCase{"ExactCodeOnReturnAuto", "sp00001", true, true, true, "P1", "-1", "", "-1"},
        SubmitCase{"UnitBarcodeAuto", "8936045000021", true, false, true, "P1", "1", "300000", "24"},
        SubmitCase{"UnitBarcodePicked", "8936045000021", false, false, true, "P1", "1", "", ""},
        SubmitCase{"Nothing", "không có", false, false, false, "", "", "", ""},
        SubmitCase{"Blank", "   ", true, false, false, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The scanned crate is missing from the units loaded afterwards. The state has to put it in front
// of them and keep it selected, or the sale would change to another unit.
TEST_F(NormalSaleStateTest, UnitBarcodeKeepsItsUnitFirstWhenTheServerNoLongerListsIt) {
    ProductUnitProduct crate{.productId = QStringLiteral("P1"), .unitId = QStringLiteral("CRATE"),
                             .unitName = QStringLiteral("két"), .factor = dec("24")};
    unitBarcodes[QStringLiteral("8936045000021")] = UnitBarcodeHit{test::cartProduct(1), crate};
    unitsOf[QStringLiteral("P1")] = {ProductUnitProduct{.productId = QStringLiteral("P1"),
                                                        .unitId = QStringLiteral("U1"), .unitName = QStringLiteral("lon")}};
    ASSERT_TRUE(submit(QStringLiteral("8936045000021")));
    // Two entries mean that the load is in: the scanned crate plus the one unit listed for the
    // product.
    ASSERT_TRUE(test::spinUntil([&] { return state->units().size() == 2; }));
    EXPECT_EQ(state->units().front().unitId, QStringLiteral("CRATE"));
    ASSERT_TRUE(state->unit());
    EXPECT_EQ(state->unit()->unitId, QStringLiteral("CRATE"));
    // The whole list is compared, so a second lookup of the same barcode would fail here.
    EXPECT_EQ(unitLookups, QStringList{QStringLiteral("8936045000021@online")});
}

TEST_F(NormalSaleStateTest, UnitsOfAnEarlierPickAreDropped) {
    unitsOf[QStringLiteral("P1")] = {ProductUnitProduct{.productId = QStringLiteral("P1"), .unitId = QStringLiteral("U1")}};
    // P2 gets two units and P1 one, so the size of the final list already shows whose units
    // arrived.
    unitsOf[QStringLiteral("P2")] = {ProductUnitProduct{.productId = QStringLiteral("P2"), .unitId = QStringLiteral("U2")},
                                     ProductUnitProduct{.productId = QStringLiteral("P2"), .unitId = QStringLiteral("B2")}};
    // Both loads are held until the second pick is made, so the units for P1 arrive when P1 is no
    // longer picked and must not take the place of P2's.
    holdUnits = true;
    state->selectForEntry(test::cartProduct(1));
    state->selectForEntry(test::cartProduct(2));
    holdUnits = false;
    // Stops at the first units to arrive. The answer for the other pick may still be on its way,
    // and it is the one that could do harm.
    ASSERT_TRUE(test::spinUntil([&] { return !state->units().empty(); }));
    test::settle();  // let the first load finish too
    ASSERT_EQ(state->units().size(), 2u);
    EXPECT_EQ(state->units().front().productId, QStringLiteral("P2"));
    EXPECT_EQ(state->unit()->unitId, QStringLiteral("U2"));  // the product's default unit
}

TEST_F(NormalSaleStateTest, AFailingUnitsLoadLeavesThePickerEmpty) {
    // A failed load costs only the choice of unit: the list stays empty, but the product remains
    // picked.
    unitsFail = true;
    state->selectForEntry(test::cartProduct(1));
    test::settle();
    EXPECT_TRUE(state->units().empty());
    EXPECT_TRUE(state->picked());
}

TEST_F(NormalSaleStateTest, OfAUnitIdListedTwiceTheFirstIsShownAndSold) {
    // The can is listed again, as a pack of six, under the same id.
    const auto unitOf = [](const char* id, const char* name, const char* factor) {
        return ProductUnitProduct{.productId = QStringLiteral("P1"), .unitId = QString::fromUtf8(id),
                                  .unitName = QString::fromUtf8(name), .factor = dec(factor)};
    };
    unitsOf[QStringLiteral("P1")] = {unitOf("CAN", "lon", "1"), unitOf("CRATE", "két", "24"),
                                     unitOf("CAN", "lốc", "6")};
    Product can = test::cartProduct(1);
    // This id fits both the first and the third listing, so the default unit already has to be
    // settled by list order.
    can.defaultProductUnitId = QStringLiteral("CAN");
    struct Case {
        const char* name;
        std::vector<int> chosen;  ///< indexes chosen in the picker, in order
        // The index the view shows, which differs from the chosen one when the second can listing
        // is taken: choosing 2 shows 0.
        int shownIndex;
        const char* soldName;
        const char* base;  ///< of two sold
    };
    // A unit is known by its id, so choosing index 2 leads back to index 0. Selling two then takes
    // 2 × 1 = 2 base units, not 2 × 6 = 12; two crates take 2 × 24 = 48.
    const Case cases[] = {
        {"the default unit", {}, 0, "lon", "2"},
        {"its second listing chosen", {2}, 0, "lon", "2"},
        {"the crate, then the second listing", {1, 2}, 0, "lon", "2"},
        {"the crate", {1}, 1, "két", "48"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture: an old line would make onlyLine return null, and an old
        // question would spoil the count of one below.
        cart->clear();
        stockAsked.clear();
        state->selectForEntry(can);
        ASSERT_TRUE(test::spinUntil([&] { return state->units().size() == 3; })) << c.name;
        for (int index : c.chosen) state->chooseUnit(index);
        const NormalSaleView& v = state->view();
        ASSERT_TRUE(state->unit()) << c.name;
        EXPECT_EQ(v.unitIndex, c.shownIndex) << c.name;
        // Needed before the label is read, since QStringList::value gives an empty string for an
        // index outside the list and would hide the real cause.
        ASSERT_GE(v.unitIndex, 0) << c.name;
        EXPECT_EQ(v.unitLabels.value(v.unitIndex).toStdString(), c.soldName) << c.name;
        EXPECT_EQ(state->unit()->unitName.toStdString(), c.soldName) << c.name;

        state->setQuantityText(QStringLiteral("2"));
        run(state->addPicked());
        ASSERT_NE(onlyLine(), nullptr) << c.name;
        // The picker, the state and the sold line all have to name the same unit, otherwise the
        // cashier would see one unit and sell another.
        EXPECT_EQ(onlyLine()->unitName.value_or(QString()).toStdString(), c.soldName) << c.name;
        ASSERT_EQ(stockAsked.size(), 1u) << c.name;
        EXPECT_EQ(stockAsked[0].second, dec(c.base)) << c.name;
    }
}

// ---- add quantities ----

struct AddCase {
    const char* name;
    const char* typed;
    bool returnBill;
    // Adds the product in crates of 24, to tell the quantity on the line from the base quantity
    // asked of the stock.
    bool withCrate;
    const char* lineQuantity;  ///< "" when nothing is added
    const char* stockBase;     ///< "" when the stock is not asked
};

class NormalSaleAdd : public NormalSaleStateTest, public ::testing::WithParamInterface<AddCase> {};

// Picks the product, types the quantity and calls add with the product and unit directly, then
// compares the line and the stock question, each of which may be absent without the other.
TEST_P(NormalSaleAdd, QuantityRules) {
    const AddCase& c = GetParam();
    if (c.returnBill) cart->beginReturnWithoutInvoice();
    std::optional<ProductUnitProduct> crate;
    if (c.withCrate)
        crate = ProductUnitProduct{.productId = QStringLiteral("P1"), .unitId = QStringLiteral("CRATE"),
                                   .unitName = QStringLiteral("két"), .factor = dec("24")};
    state->selectForEntry(test::cartProduct(1), std::nullopt, std::nullopt, crate);
    state->setQuantityText(QString::fromUtf8(c.typed));
    run(state->add(test::cartProduct(1), crate));
    if (*c.lineQuantity) {
        ASSERT_NE(onlyLine(), nullptr);
        EXPECT_EQ(onlyLine()->quantity, dec(c.lineQuantity));
        // After a successful add the entry is ready for the next product: nothing picked, and the
        // quantity text at its default, which is −1 on a return.
        EXPECT_FALSE(state->picked());
        EXPECT_EQ(state->quantityText(), state->defaultQtyText());
    } else {
        EXPECT_TRUE(cart->state().details.empty());
    }
    if (*c.stockBase) {
        ASSERT_EQ(stockAsked.size(), 1u);
        EXPECT_EQ(stockAsked[0].second, dec(c.stockBase));
    } else {
        EXPECT_TRUE(stockAsked.empty());
    }
}

// A lone dash or dot is no number yet and counts as one, or as minus one on a return. Zero on a
// return stops before the stock is asked; on a sale it is asked with 0 and still adds no line. Two
// crates give a line of 2 and a stock question of 2 × 24 = 48.
INSTANTIATE_TEST_SUITE_P(
    Quantities, NormalSaleAdd,
    ::testing::Values(AddCase{"Typed", "3", false, false, "3", "3"},
                      AddCase{"DashOnSale", "-", false, false, "1", "1"},
                      AddCase{"DotOnSale", ".", false, false, "1", "1"},
                      AddCase{"DashOnReturn", "-", true, false, "-1", "-1"},
                      AddCase{"DefaultOnReturn", "-1", true, false, "-1", "-1"},
                      AddCase{"ZeroOnReturn", "0", true, false, "", ""},
                      AddCase{"ZeroOnSaleGoesToTheCart", "0", false, false, "", "0"},
                      AddCase{"CrateCountsBaseUnits", "2", false, true, "2", "48"}),
    [](const auto& info) { return std::string(info.param.name); });

// Five are wanted and two are left, so the add is refused. The pick and the typed 5 have to stay,
// so the cashier can correct the number without searching again.
TEST_F(NormalSaleStateTest, StockRefusalKeepsTheEntry) {
    blockingBalance = dec("2");
    state->selectForEntry(test::cartProduct(1));
    state->setQuantityText(QStringLiteral("5"));
    run(state->addPicked());
    EXPECT_TRUE(cart->state().details.empty());
    EXPECT_TRUE(state->picked());
    EXPECT_EQ(state->quantityText(), QStringLiteral("5"));
    ASSERT_FALSE(host.snackBars.isEmpty());
    EXPECT_EQ(host.snackBars.last(), QStringLiteral("Not enough stock: Bia Sài Gòn 1 (2 left)"));
}

TEST_F(NormalSaleStateTest, ScaleLabelRefusedInAutoModeSendsTheFocusBackToSearch) {
    // Less than the 1.23 on the label, so the stock check refuses it.
    blockingBalance = dec("0.5");
    state->toggleAuto(true);
    // Cleared after the toggle, so that the list compared below holds only the focus moves caused
    // by the submit.
    host.focus.clear();
    // Still true: the label was recognised, and the refusal comes later, from the stock.
    EXPECT_TRUE(submit(QStringLiteral("2300123012347")));
    EXPECT_TRUE(cart->state().details.empty());
    EXPECT_EQ(host.focus, QStringList{QStringLiteral("search")});
}

// The add waits for the stock check: a cart that moved on to another sale
// meanwhile must not get the line, and a product picked meanwhile must stay.
TEST_F(NormalSaleStateTest, AddAfterTheStockWaitGoesOnlyToTheSaleItChecked) {
    state->selectForEntry(test::cartProduct(1));
    holdStock = true;
    // Started but not awaited: the task stays alive in this variable while it waits for the held
    // stock answer.
    auto adding = state->addPicked();
    // Changing the sale before the add has reached the stock check would test an add to the new
    // sale, not one overtaken by it.
    ASSERT_TRUE(test::spinUntil([&] { return stockWaiting == 1; }));
    cart->beginReturnWithoutInvoice();  // another sale now fills the cart
    holdStock = false;
    ASSERT_TRUE(test::awaitTask(std::move(adding)).finished);
    EXPECT_TRUE(cart->state().details.empty());
}

TEST_F(NormalSaleStateTest, AddAfterTheStockWaitKeepsAProductPickedMeanwhile) {
    state->selectForEntry(test::cartProduct(1));
    holdStock = true;
    auto adding = state->addPicked();
    ASSERT_TRUE(test::spinUntil([&] { return stockWaiting == 1; }));
    // The second pick and its quantity are entered while the add for P1 is still waiting.
    state->selectForEntry(test::cartProduct(2));
    state->setQuantityText(QStringLiteral("4"));
    holdStock = false;
    ASSERT_TRUE(test::awaitTask(std::move(adding)).finished);
    ASSERT_NE(onlyLine(), nullptr);
    // The sale is the same, so the P1 line does go in. Clearing the entry afterwards is right only
    // if it still holds the product just added; here it holds P2 with 4 typed, and both must
    // survive.
    EXPECT_EQ(onlyLine()->productId, QStringLiteral("P1"));
    ASSERT_TRUE(state->picked());
    EXPECT_EQ(state->picked()->productId, QStringLiteral("P2"));
    EXPECT_EQ(state->quantityText(), QStringLiteral("4"));
}

// The default quantity follows the kind of bill: −1 as soon as a return begins in the cart, and 1
// again with a new sale.
TEST_F(NormalSaleStateTest, ReturnBillSetsTheQuantityTextAndANewSaleSetsItBack) {
    cart->beginReturnWithoutInvoice();
    EXPECT_EQ(state->quantityText(), QStringLiteral("-1"));
    state->beginNewSale();
    EXPECT_EQ(state->quantityText(), QStringLiteral("1"));
    EXPECT_EQ(host.focus.last(), QStringLiteral("search"));
}

// ---- customer and debt ----

TEST_F(NormalSaleStateTest, PickedCustomerLoadsTheNetDebt) {
    completion->customer = PickedCustomer{.customerId = QStringLiteral("C1"), .customerName = QStringLiteral("Sơn")};
    // The debt shown is net of the customer's balance: 150 000 − 20 000 = 130 000.
    balanceAnswer = CustomerBalance{.balanceAmount = dec("20000"), .loanAmount = dec("150000")};
    run(state->pickCustomer());
    // The balance is loaded after the pick, so the test lets the event loop run until it is there.
    ASSERT_TRUE(test::spinUntil([&] { return state->balance().has_value(); }));
    EXPECT_EQ(*state->balance(), dec("130000"));
    state->debtLookup();
    EXPECT_EQ(host.snackBars.last(), QStringLiteral("Debt/Balance: 130.000"));
}

TEST_F(NormalSaleStateTest, ABalanceForACustomerTheCartNoLongerHasIsDropped) {
    completion->customer = PickedCustomer{.customerId = QStringLiteral("C1"), .customerName = QStringLiteral("Sơn")};
    balanceAnswer = CustomerBalance{.loanAmount = dec("150000")};
    holdBalance = true;
    run(state->pickCustomer());
    // The request for C1 has to be out before the customer changes, otherwise there would be no
    // outdated answer to drop.
    ASSERT_TRUE(test::spinUntil([&] { return !balanceAsked.isEmpty(); }));
    cart->setCustomer(CurrentSale::CustomerChoice{.customerId = QStringLiteral("C2"),
                                                  .customerName = QStringLiteral("Lan")});
    holdBalance = false;
    // Nothing visible should happen, so there is no condition to wait for: settle lets the late
    // answer come in before the checks.
    test::settle();
    EXPECT_FALSE(state->balance());
    EXPECT_EQ(state->view().debtText, QString());
}

TEST_F(NormalSaleStateTest, AFailingBalanceIsAWarningNotAnError) {
    balanceFails = true;
    cart->setCustomer(CurrentSale::CustomerChoice{.customerId = QStringLiteral("C1")});
    // Awaited directly, because the test needs the task's own result to see that the failure did
    // not come out as an exception.
    auto result = test::awaitTask(state->loadBalance(QStringLiteral("C1")));
    ASSERT_TRUE(result.finished);
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(state->balance());
}

TEST_F(NormalSaleStateTest, AnotherCustomerInTheCartClearsTheDebtShown) {
    cart->setCustomer(CurrentSale::CustomerChoice{.customerId = QStringLiteral("C1")});
    balanceAnswer = CustomerBalance{.loanAmount = dec("50000")};
    run(state->loadBalance(QStringLiteral("C1")));
    ASSERT_TRUE(state->balance());
    SaleDocument other = cart->state();
    other.id = QStringLiteral("OTHER");
    other.customerId = QStringLiteral("C9");
    // Replaces the whole document without going through setCustomer, so the state has to notice by
    // itself that the customer is no longer C1.
    cart->load(other);  // a loaded document, as the rule gate or a lookup would
    EXPECT_FALSE(state->balance());
    EXPECT_EQ(state->view().debtText, QString());
}

// ---- lookups ----

SaleDocument lookedUp(const char* id, const char* code, const char* status) {
    SaleDocument d;
    d.id = QString::fromUtf8(id);
    // An empty code is left unset rather than stored as an empty text, which is the case where
    // messages and chips use the id.
    if (*code) d.code = QString::fromUtf8(code);
    d.dispStatus = QString::fromUtf8(status);
    // One line makes the document count as a filled cart once loaded; its id is built from the
    // document's, so lines of two documents differ.
    d.details.push_back(SaleLine{.id = QStringLiteral("L-") + d.id, .productId = QStringLiteral("P1"),
                                 .productName = QStringLiteral("Bia"), .quantity = Decimal(1)});
    return d;
}

struct LookupCase {
    const char* name;
    // Chooses which of the two lookups runs; both fakes give the same document.
    bool order;
    SaleDocument found;
    bool editing;
    const char* snackBar;
    // The cart's id afterwards: the id of the document found, or INV- and the order's id when a
    // new invoice was made from it.
    const char* loadedId;
};

class NormalSaleLookup : public NormalSaleStateTest, public ::testing::WithParamInterface<LookupCase> {};

// Lets a neighbouring screen return the case's document to an empty cart, then checks which
// document is loaded, whether it is open for editing, and the message.
TEST_P(NormalSaleLookup, LoadsTheDocumentAsItIs) {
    const LookupCase& c = GetParam();
    const SaleDocument found = c.found;
    // The captured document lives in the lambda, not in the coroutine, so the lambda must outlive
    // the run; the copies stored in neighbours see to that.
    auto answer = [found](SaleScreenHost&) -> QCoro::Task<std::optional<SaleDocument>> { co_return found; };
    neighbours->invoiceLookup = answer;
    neighbours->orderLookup = answer;
    run(c.order ? state->lookupOrder() : state->lookupInvoice());
    EXPECT_EQ(cart->state().id, QString::fromUtf8(c.loadedId));
    EXPECT_EQ(cart->isEditing(), c.editing);
    EXPECT_EQ(host.snackBars.last(), QString::fromUtf8(c.snackBar));
    EXPECT_TRUE(host.confirmations.isEmpty());  // the cart was empty
}

// The document decides how it opens, not the lookup alone. With status 4 it is loaded for sale
// under its own id, even from the order lookup; an invoice with status 1 opens for editing; an
// order with status 1 becomes a new invoice. The message names the code found, not that of the new
// invoice, and uses the id when there is no code.
INSTANTIATE_TEST_SUITE_P(
    Documents, NormalSaleLookup,
    ::testing::Values(
        LookupCase{"PausedForSale", false, lookedUp("H1", "BL.261215.1.00003", "4"), false,
                   "Invoice BL.261215.1.00003 opened", "H1"},
        LookupCase{"CompletedForEditing", false, lookedUp("I1", "BL.261214.1.00001", "1"), true,
                   "Invoice BL.261214.1.00001 opened", "I1"},
        LookupCase{"WithoutCodeByItsId", false, lookedUp("I2", "", "1"), true, "Invoice I2 opened", "I2"},
        LookupCase{"OrderAsANewInvoice", true, lookedUp("O1", "dh.261214.1.00005", "1"), false,
                   "Order dh.261214.1.00005 opened", "INV-O1"},
        LookupCase{"PausedFromTheOrderLookup", true, lookedUp("H2", "BL.261215.1.00004", "4"), false,
                   "Order BL.261215.1.00004 opened", "H2"}),
    [](const auto& info) { return std::string(info.param.name); });

// F8, "Find invoices" and "Find orders" used to replace a cart holding
// another sale's lines without a word.
TEST_F(NormalSaleStateTest, ALookupAsksBeforeReplacingACartWithLines) {
    const SaleDocument found = lookedUp("I1", "BL.261214.1.00001", "1");
    neighbours->invoiceLookup = [found](SaleScreenHost&) -> QCoro::Task<std::optional<SaleDocument>> {
        co_return found;
    };
    neighbours->orderLookup = neighbours->invoiceLookup;
    cart->addProduct(test::cartProduct(2), false, Decimal(2));
    // Remembered to prove that a declined question leaves the same sale in the cart, not merely
    // one that looks like it.
    const QString mine = cart->state().id;

    host.confirmAnswer = false;
    run(state->lookupInvoice());
    run(state->lookupOrder());
    // One question for each lookup: the first refusal must not silence the second.
    EXPECT_EQ(host.confirmations.size(), 2);
    EXPECT_EQ(cart->state().id, mine);
    EXPECT_EQ(cart->state().details.size(), 1u);

    host.confirmAnswer = true;
    // The quick access action has to ask as well, which brings the count to three; this time the
    // answer is yes and the invoice replaces the cart.
    run(state->runQuickAccess(QuickAccessAction::findInvoices));
    EXPECT_EQ(host.confirmations.size(), 3);
    EXPECT_EQ(cart->state().id, QStringLiteral("I1"));
}

// An invoice made from an order draws a code of the day: a declined
// question must not have drawn one.
TEST_F(NormalSaleStateTest, AnOrderLookupAsksBeforeItMakesTheInvoice) {
    const SaleDocument order = lookedUp("O1", "DH.261214.1.00005", "1");
    neighbours->orderLookup = [order](SaleScreenHost&) -> QCoro::Task<std::optional<SaleDocument>> { co_return order; };
    cart->addProduct(test::cartProduct(2), false, Decimal(2));
    const QString mine = cart->state().id;

    host.confirmAnswer = false;
    run(state->lookupOrder());
    EXPECT_EQ(host.confirmations.size(), 1);
    // The heart of this test: the question comes before the invoice is made, so after a no the
    // list of invoices made is still empty.
    EXPECT_TRUE(invoicesFromOrders.isEmpty());
    EXPECT_EQ(cart->state().id, mine);

    host.confirmAnswer = true;
    run(state->lookupOrder());
    EXPECT_EQ(host.confirmations.size(), 2);
    // After a yes, one invoice is made from the order, and that invoice, not the order, is in the
    // cart.
    EXPECT_EQ(invoicesFromOrders, QStringList{QStringLiteral("DH.261214.1.00005")});
    EXPECT_EQ(cart->state().id, QStringLiteral("INV-O1"));
}

// ---- keys ----

struct KeyCase {
    // One key press: where the focus is, what the cart holds and which payment method the key
    // brings, then the call expected from it.
    const char* name;
    bool typing;
    // Takes precedence over lines: the cart then gets a saved invoice that already has a line of
    // its own.
    bool editing;
    bool lines;
    // Empty stands for Enter, loan for F3; the dialog must receive it unchanged.
    std::optional<PaymentMethod> method;
    const char* expectedCall;  ///< "" nothing
    bool orderMode = false;
};

class NormalSaleKeys : public NormalSaleStateTest, public ::testing::WithParamInterface<KeyCase> {};

// Brings cart and focus into the state of the case, calls payWith as the keys do, and searches the
// recorded calls for the expected one or for none at all.
TEST_P(NormalSaleKeys, EnterAndF3) {
    const KeyCase& c = GetParam();
    if (c.orderMode) rebuild(true);
    if (c.editing) {
        cart->load(lookedUp("I1", "BL.261214.1.00001", "1"), true);
    } else if (c.lines) {
        cart->addProduct(test::cartProduct(1), false, Decimal(1));
    }
    host.typingNow = c.typing;
    // Drops what was recorded while the cart was being filled, so that only calls made by payWith
    // are judged.
    completion->calls.clear();
    run(state->payWith(c.method));
    QStringList flowCalls = completion->calls;
    // This call is not part of paying or saving; left in, it could fail the cases that expect no
    // call.
    flowCalls.removeAll(QStringLiteral("showFinishSessionButton"));
    // Holds for order mode too: these keys pay the bill there and never place the order.
    EXPECT_FALSE(flowCalls.contains(QStringLiteral("placeOrder"))) << flowCalls.join(',').toStdString();
    if (*c.expectedCall) {
        EXPECT_TRUE(flowCalls.contains(QString::fromUtf8(c.expectedCall))) << flowCalls.join(',').toStdString();
    } else {
        EXPECT_TRUE(flowCalls.isEmpty()) << flowCalls.join(',').toStdString();
    }
    if (QString::fromUtf8(c.expectedCall) == u"showPaymentDialog") {
        EXPECT_EQ(completion->lastPresetMethod, c.method);
    }
}

// A text field with the focus blocks both keys, even while an invoice is being edited. An empty
// cart opens nothing. While editing, both keys save and the method plays no part; otherwise both
// open the payment dialog, F3 with debt already chosen.
INSTANTIATE_TEST_SUITE_P(
    Keys, NormalSaleKeys,
    ::testing::Values(KeyCase{"EnterWhileTyping", true, false, true, std::nullopt, ""},
                      KeyCase{"F3WhileTyping", true, false, true, PaymentMethod::loan, ""},
                      KeyCase{"EnterPays", false, false, true, std::nullopt, "showPaymentDialog"},
                      KeyCase{"F3PaysOnDebt", false, false, true, PaymentMethod::loan, "showPaymentDialog"},
                      KeyCase{"EnterOnAnEmptyCart", false, false, false, std::nullopt, ""},
                      KeyCase{"EnterWhileEditingSaves", false, true, true, std::nullopt, "saveEditedInvoice"},
                      KeyCase{"F3WhileEditingSaves", false, true, true, PaymentMethod::loan, "saveEditedInvoice"},
                      KeyCase{"TypingWhileEditing", true, true, true, std::nullopt, ""},
                      KeyCase{"EnterPaysInOrderMode", false, false, true, std::nullopt, "showPaymentDialog", true},
                      KeyCase{"F3PaysOnDebtInOrderMode", false, false, true, PaymentMethod::loan, "showPaymentDialog",
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NormalSaleStateTest, PaidMessageAndANewSaleWithTheFocusInSearch) {
    cart->addProduct(test::cartProduct(1), false, Decimal(2));
    PaymentOutcome cash;
    // Two of the product at 15 000 each, so the cash given matches the total and the message can
    // say 30.000.
    cash.input.cash = dec("30000");
    completion->payment = cash;
    // Old focus moves are removed, so the last one checked below must come from the payment.
    host.focus.clear();
    run(state->payWith());
    EXPECT_TRUE(cart->state().details.empty());
    EXPECT_EQ(host.snackBars.last(), QStringLiteral("Paid 30.000"));
    EXPECT_EQ(host.focus.last(), QStringLiteral("search"));
}

TEST_F(NormalSaleStateTest, F6PausesOnlyACartWithLines) {
    // On an empty cart the key must do nothing; the count of 0 is taken before a line is added.
    run(state->holdKey());
    EXPECT_EQ(completion->count(QStringLiteral("pauseSale")), 0);
    cart->addProduct(test::cartProduct(1), false, Decimal(1));
    run(state->holdKey());
    EXPECT_EQ(completion->count(QStringLiteral("pauseSale")), 1);
    // Pausing also empties the cart, ready for the next customer.
    EXPECT_TRUE(cart->state().details.empty());
    EXPECT_EQ(host.snackBars.last(), QStringLiteral("Sale paused"));
}

TEST_F(NormalSaleStateTest, TheGearMenuOffersTheDataScreensByTheSameRights) {
    // Asks for the entries anew at each call, so a right granted in between can show.
    auto offers = [this] {
        for (const GearMenuEntry& entry : state->gearEntries())
            if (entry.value == u"manageData") return true;
        return false;
    };
    EXPECT_FALSE(offers());  // a cashier may open none of them
    // Granted without a rebuild: the menu has to read the rights when it is opened, not when the
    // state is made.
    granted.insert(Permission::manageProducts);
    EXPECT_TRUE(offers());
    run(state->runGear(QStringLiteral("manageData")));
    EXPECT_EQ(host.pushed, QStringList{QStringLiteral("/manage")});
}

TEST_F(NormalSaleStateTest, AltDTwiceReturnsToTheStartingMode) {
    state->switchMode();
    // A new state in order mode stands in for the screen that the first switch leads to; from
    // there the same key has to lead back to the normal sale.
    rebuild(true);
    state->switchMode();
    EXPECT_EQ(host.went, (QStringList{QStringLiteral("/pos/order"), QStringLiteral("/pos/normal")}));
}

// ---- view ----

TEST_F(NormalSaleStateTest, WithoutSessionTheTitleIsTheDateAndTheStoreCodeDashes) {
    session.reset();
    // The state is made again so that it starts without a session.
    rebuild();
    // Only the length is compared, as the date itself changes from day to day.
    EXPECT_EQ(state->view().titleText.size(), 10);
    EXPECT_EQ(state->view().storeCodeText, QStringLiteral("Store code: ---"));
    EXPECT_TRUE(state->view().returnShown);  // parameters not loaded
}

TEST_F(NormalSaleStateTest, TheInvoiceDiscountRowShowsTheAppliedPercentDiscount) {
    // 10 % of 100 000 is 10 000: the summary row has to show that sum, while the discount field
    // shows the percent as it was entered.
    cart->addProduct(test::cartProduct(1, "100000"), false, Decimal(1));
    cart->updateInvoiceReduction(dec("10"), true);
    // Without this flag the loop would pass even if the discount row were missing.
    bool found = false;
    for (const CartTotalsRow& row : state->view().summaryRows) {
        if (row.key != CartTotalsKey::invoiceDiscount) continue;
        found = true;
        EXPECT_EQ(row.value, QStringLiteral("-10.000"));
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(state->view().invoiceDiscount, QStringLiteral("10%"));
}

TEST_F(NormalSaleStateTest, HeldChipsAreNamedByCodeElseByBLAndId) {
    SaleDocument a = lookedUp("H1", "BL.261215.1.00003", "4");
    SaleDocument b = lookedUp("77", "", "4");
    held = {a, b};
    // The held sales were changed behind the state's back, so it has to be told to read them again
    // before the chips are right.
    state->refresh();
    ASSERT_EQ(state->view().heldChips.size(), 2u);
    EXPECT_EQ(state->view().heldChips[0].label, QStringLiteral("BL.261215.1.00003"));
    // Without a code the label is BL followed directly by the id, with no dot between them.
    EXPECT_EQ(state->view().heldChips[1].label, QStringLiteral("BL77"));
}

// A button that is not offered comes back as null, while one that is offered but blocked comes
// back with enabled off. On a return bill, pause and delete are absent, whereas pay is shown but
// disabled because there is no line yet.
TEST_F(NormalSaleStateTest, AReturnBillShowsNewInvoiceAndNeitherPauseNorDelete) {
    cart->beginReturnWithoutInvoice();
    const NormalSaleView& v = state->view();
    EXPECT_TRUE(v.button(NormalSaleButton::newInvoice));
    EXPECT_FALSE(v.button(NormalSaleButton::pause));
    EXPECT_FALSE(v.button(NormalSaleButton::remove));
    EXPECT_FALSE(v.button(NormalSaleButton::pay)->enabled);
}

TEST_F(NormalSaleStateTest, ALockedSavedInvoiceDisablesOnlyTheSaves) {
    session = test::cartCashierSession();
    // Order matters: the cart takes its services from the session, and assigning it destroys the
    // old cart, so the state has to be rebuilt on the new one before it is used again.
    cart = std::make_unique<CurrentSale>(test::cartServices(*session));
    rebuild();
    cart->load(lookedUp("I1", "BL.261214.1.00001", "1"), true);
    const NormalSaleView& v = state->view();
    // The lock reaches only the two saves: printing and closing a past invoice stay usable, and
    // the save buttons are shown disabled rather than left out.
    EXPECT_TRUE(v.button(NormalSaleButton::printPast)->enabled);
    EXPECT_TRUE(v.button(NormalSaleButton::closePast)->enabled);
    EXPECT_FALSE(v.button(NormalSaleButton::save)->enabled);
    EXPECT_FALSE(v.button(NormalSaleButton::saveAndPrint)->enabled);
    // Null, not merely disabled: while a saved invoice is open there is no pay button at all.
    EXPECT_FALSE(v.button(NormalSaleButton::pay));
}

}  // namespace
}  // namespace vyk
