/*
 * Drives the state behind the quick sale screen through the actions a cashier takes: entering
 * codes, switching tabs, paying, resetting, holding, repeating old invoices and editing products.
 * The shared fixture supplies a real cart, a scripted host that records messages and dialogs, and
 * switches for stock, permissions and counter keys. A test sets the answers first, runs the action
 * to its end with runQuick, and then compares the cart with what the host recorded. Where timing
 * matters, the stock check is held open so that the test can change the cart or the search box in
 * the middle of an action.
 */
#include "application/sale/quick/quick_sale_state.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "l10n/app_localizations.h"
#include "sale/quick_sale_test_support.h"

namespace vyk {
namespace {

using test::dec;

class QuickSaleStateTest : public ::testing::Test, public test::QuickSaleFixture {
protected:
    // Messages are compared word for word, so the tests need a fixed language.
    void SetUp() override { applyAppLocale(QLocale(QStringLiteral("en"))); }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }

    /// Submits the box's text as Enter does.
    bool enter(const QString& text) {
        // The host's text and the state's search key are separate, so both are set, as typing
        // would do. Tests can then tell whether the box, the key or both were cleared.
        quickHost.search = text;
        quick->searchEdited(text);
        return runQuick(quick->onSearchSubmit(text));
    }
    // A reference into the current cart state. It is fetched anew for each check, since an action
    // may put another sale in the cart.
    const std::vector<SaleLine>& lines() const { return cart->state().details; }
};

// ---- Enter in the search box ----

struct QuickEntryCase {
    const char* name;
    const char* text;
    bool autoMode;
    std::optional<const char*> quantityTyped;  ///< Normal mode's dialog answer; none cancels
    std::optional<const char*> blocking;       ///< the stock check's refusing balance
    const char* productId;                     ///< the line added ("" none)
    const char* quantity;
    const char* price;          ///< "" any
    const char* stockAmount;    ///< the amount the stock check saw ("" not asked)
};

class QuickSaleEntry : public QuickSaleStateTest, public ::testing::WithParamInterface<QuickEntryCase> {};

// One body serves accepted and refused entries. An accepted one adds a line, marks it as selected
// and clears the box and the key; a refused one leaves no line and no mark and keeps the text so
// that it can be corrected.
TEST_P(QuickSaleEntry, ScaleThenCodeThenUnitBarcodeThenUniqueName) {
    const QuickEntryCase& c = GetParam();
    // The renamed product is the single match for "banh mi", in contrast to "bia sai gon", which
    // fits several products and so adds nothing.
    Product other = test::cartProduct(3);
    other.productName = QStringLiteral("Bánh mì");
    products.push_back(other);
    // A crate counts as 24 base units and has its own price, so the line's quantity and the amount
    // checked against the stock differ.
    ProductUnitProduct crate{.productId = QStringLiteral("P1"), .unitId = QStringLiteral("CRATE"),
                             .unitName = QStringLiteral("két"), .factor = dec("24"), .price = dec("300000")};
    unitBarcodes[QStringLiteral("8936045000021")] = UnitBarcodeHit{test::cartProduct(1), crate};
    // Auto mode is the starting state, so it is toggled just for the cases that want Normal mode.
    if (!c.autoMode) quick->toggleAutoMode();
    // Without a value the host has no answer to the quantity dialog, which counts as cancelling
    // it.
    if (c.quantityTyped) quickHost.quantityAnswer = dec(*c.quantityTyped);
    if (c.blocking) blockingBalance = dec(*c.blocking);

    // True means that the submit ran to its end, not that something was added; refused entries
    // pass here too.
    ASSERT_TRUE(enter(QString::fromUtf8(c.text)));
    // Looks at the first character: an empty string in the table means that no line is expected.
    if (*c.productId) {
        ASSERT_EQ(lines().size(), 1u);
        EXPECT_EQ(lines().front().productId, QString::fromUtf8(c.productId));
        EXPECT_EQ(lines().front().quantity, dec(c.quantity));
        if (*c.price) {
            EXPECT_EQ(lines().front().productPrice, dec(c.price));
        }
        EXPECT_EQ(quick->selectedProductId(), QString::fromUtf8(c.productId));
        EXPECT_TRUE(quickHost.search.isEmpty());
        EXPECT_TRUE(quick->searchKey().isEmpty());
    } else {
        EXPECT_TRUE(lines().empty());
        EXPECT_FALSE(quick->selectedProductId());
        EXPECT_EQ(quickHost.search, QString::fromUtf8(c.text)) << "a refused entry keeps its text";
    }
    // An empty amount demands that the stock was never asked about, so a cancelled dialog or a
    // text without a unique match has to stop before that check.
    if (*c.stockAmount) {
        ASSERT_FALSE(stockAsked.empty());
        EXPECT_EQ(stockAsked.back().second, dec(c.stockAmount));
    } else {
        EXPECT_TRUE(stockAsked.empty());
    }
}

// Stock is checked in base units while the line keeps the unit sold: one crate gives the quantity
// 1 and the amount 1 × 24 = 24, and two crates give 2 and 48. A price label sells a quantity of 1
// at the label's price and is still stopped by a refused stock check. The padded lower-case "
// sp00001 " shows that codes are matched after trimming and without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuickSaleEntry,
    ::testing::Values(
        QuickEntryCase{"ExactCode", " sp00001 ", true, {}, {}, "P1", "1", "15000", "1"},
        QuickEntryCase{"PriceLabelSellsAtItsPrice", "0200123012502", true, {}, {}, "SC", "1", "125000", "1"},
        QuickEntryCase{"LabelRefusedStillStops", "0200123012502", true, {}, "0", "", "", "", "1"},
        QuickEntryCase{"UnitBarcodeChecksTheBaseAmount", "8936045000021", true, {}, {}, "P1", "1", "300000", "24"},
        QuickEntryCase{"UniqueName", "banh mi", true, {}, {}, "P3", "1", "", "1"},
        QuickEntryCase{"TwoNamesMatch", "bia sai gon", true, {}, {}, "", "", "", ""},
        QuickEntryCase{"Nothing", "không có", true, {}, {}, "", "", "", ""},
        QuickEntryCase{"NormalModeAsks", "SP00002", false, "3", {}, "P2", "3", "", "3"},
        QuickEntryCase{"NormalModeUnitTimesFactor", "8936045000021", false, "2", {}, "P1", "2", "", "48"},
        QuickEntryCase{"NormalModeCancelled", "SP00002", false, {}, {}, "", "", "", ""},
        QuickEntryCase{"StockRefused", "SP00002", true, {}, "0", "", "", "", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first 2 in the message belongs to the product's name; the second, in brackets, is the
// balance that blocked the sale.
TEST_F(QuickSaleStateTest, StockRefusalSaysTheBalance) {
    blockingBalance = dec("2");
    ASSERT_TRUE(enter(QStringLiteral("SP00002")));
    EXPECT_EQ(quickHost.snackBars.last(), QStringLiteral("Not enough stock: Bia Sài Gòn 2 (2 left)"));
}

// Goods come back on a return bill, so the check is asked with the signed amount: one piece gives
// -1.
TEST_F(QuickSaleStateTest, ReturnBillChecksANegativeAmount) {
    cart->beginReturnWithoutInvoice();
    ASSERT_TRUE(enter(QStringLiteral("SP00001")));
    ASSERT_FALSE(stockAsked.empty());
    EXPECT_EQ(stockAsked.back().second, dec("-1"));
}

// ---- the stock wait ----

TEST_F(QuickSaleStateTest, ReadOnlyCartAddsNothingAndKeepsTheEntry) {
    // A cart whose sale is being settled refuses adds.
    auto services = test::cartServices();
    // The id is shared through a pointer because it is not known until the cart exists, and the
    // cart needs the callback at construction. It starts empty, so nothing is settling until the
    // cart's own id is stored in it.
    auto settlingId = std::make_shared<QString>();
    services.isSettling = [settlingId](const QString& id) { return id == *settlingId; };
    cart = std::make_unique<CurrentSale>(services);
    // The cart object was replaced, so whatever was built over the old one has to be made again
    // before it is used.
    rebuild();
    rebuildQuick();
    *settlingId = cart->state().id;

    ASSERT_TRUE(enter(QStringLiteral("SP00001")));
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(quick->selectedProductId()) << "no line was added, so none is marked";
    EXPECT_EQ(quickHost.search, QStringLiteral("SP00001"));
    EXPECT_FALSE(quick->searchKey().isEmpty());
}

// The product was looked up for one sale, and that sale is gone when the stock answer arrives.
// Adding it then would put a line into the next customer's bill, so the entry must be dropped
// without a line or a mark.
TEST_F(QuickSaleStateTest, CartMovedToAnotherSaleDuringTheStockCheckGetsNoLine) {
    cart->addProduct(test::cartProduct(2), false, dec("1"));
    holdStock = true;
    quickHost.search = QStringLiteral("SP00001");
    auto pending = quick->onSearchSubmit(QStringLiteral("SP00001"));
    // Waits until the submit really hangs in the stock check. Without this, clear() could run too
    // early and the test would not cover the change in the middle.
    ASSERT_TRUE(test::spinUntil([&] { return stockWaiting == 1; }));
    cart->clear();
    // Releasing the hold lets the pending submit go on, this time with the cart already cleared.
    holdStock = false;
    ASSERT_TRUE(test::awaitTask(std::move(pending)).finished);
    EXPECT_TRUE(lines().empty());
    EXPECT_FALSE(quick->selectedProductId());
}

// The first code still becomes a line, but the box is no longer the submitted text when the answer
// comes. Clearing it then would lose the second scan, so both the box and the key must keep
// SP00002.
TEST_F(QuickSaleStateTest, CodeScannedDuringASlowStockCheckSurvives) {
    holdStock = true;
    quickHost.search = QStringLiteral("SP00001");
    auto pending = quick->onSearchSubmit(QStringLiteral("SP00001"));
    ASSERT_TRUE(test::spinUntil([&] { return stockWaiting == 1; }));
    quickHost.search = QStringLiteral("SP00002");
    quick->searchEdited(quickHost.search);
    holdStock = false;
    ASSERT_TRUE(test::awaitTask(std::move(pending)).finished);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines().front().productId, QStringLiteral("P1"));
    EXPECT_EQ(quickHost.search, QStringLiteral("SP00002"));
    EXPECT_EQ(quick->searchKey(), QStringLiteral("sp00002"));
}

// ---- manual entry ----

TEST_F(QuickSaleStateTest, ManualAddTakesTheFoldedKeyAndTheTypedQuantity) {
    // Leaves auto mode, where the quantity comes from the quantity field and not from a fixed 1.
    quick->toggleAutoMode();
    quickHost.search = QStringLiteral("  SP00002 ");
    quick->searchEdited(quickHost.search);
    quick->setQuantityText(QStringLiteral("4"));
    ASSERT_TRUE(runQuick(quick->manualAdd()));
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines().front().quantity, dec("4"));
    // The typed 4 is used up by this add; the field falls back to 1 so that it does not carry over
    // to the next product.
    EXPECT_EQ(quick->quantityText(), QStringLiteral("1"));
    EXPECT_TRUE(quickHost.search.isEmpty());
    EXPECT_EQ(unitLookups, QStringList{}) << "the exact code was found first";
}

// With no match the press on Add ends in a hint, and that hint is the sole message shown.
TEST_F(QuickSaleStateTest, ManualAddWithoutMatchAsksForACode) {
    quick->toggleAutoMode();
    quick->searchEdited(QStringLiteral("zzz"));
    ASSERT_TRUE(runQuick(quick->manualAdd()));
    EXPECT_EQ(quickHost.snackBars, QStringList{QStringLiteral("Type a product code or name, then press Add")});
}

// ---- bars and keys ----

TEST_F(QuickSaleStateTest, TopBarResetsWhatTheKeysKeep) {
    // Sets up a search, an open folder and a customer group, so that what survives each kind of
    // tab change can be compared. switchTab keeps all three, while the top bar's selectProducts
    // and selectCustomers reset them.
    quickHost.search = QStringLiteral("Bia");
    quick->searchEdited(quickHost.search);
    quick->openCategory(QStringLiteral("C1"));
    quick->openCustomerGroup(QStringLiteral("VIP"));
    quick->switchTab(PosTab::customers);
    EXPECT_EQ(quick->searchKey(), QStringLiteral("bia"));
    EXPECT_EQ(quick->openCategoryId(), QStringLiteral("C1"));
    quick->switchTab(PosTab::products);
    EXPECT_EQ(quick->selectedCustomerGroup(), QStringLiteral("VIP"));

    // Going to the products this way drops the key and the open folder but leaves the text in the
    // box, so here the two differ on purpose.
    quick->selectProducts();
    EXPECT_TRUE(quick->searchKey().isEmpty());
    EXPECT_FALSE(quick->openCategoryId());
    EXPECT_EQ(quickHost.search, QStringLiteral("Bia")) << "the box keeps its text";

    quick->selectCustomers();
    EXPECT_EQ(quick->tab(), PosTab::customers);
    EXPECT_TRUE(quickHost.search.isEmpty());
    EXPECT_FALSE(quick->selectedCustomerGroup());
    // One reload in total: selectCustomers fetches the customers again, and the earlier switchTab
    // to the same tab did not.
    EXPECT_EQ(customerReloads, 1);
}

struct QuickEnterCase {
    const char* name;
    bool searchFocused;
    const char* searchText;
    // True when the caret is in a text field other than the search box.
    bool caretElsewhere;
    bool pays;
};

class QuickSaleEnter : public QuickSaleStateTest, public ::testing::WithParamInterface<QuickEnterCase> {};

// The cart is empty in each case, so the "Empty order" message is the sign that the key press got
// as far as paying. Its absence means that the press was left to the text field.
TEST_P(QuickSaleEnter, PaysUnlessTyping) {
    const QuickEnterCase& c = GetParam();
    quickHost.searchHasFocus = c.searchFocused;
    quickHost.search = QString::fromUtf8(c.searchText);
    quickHost.caretElsewhere = c.caretElsewhere;
    ASSERT_TRUE(runQuick(quick->payShortcut()));
    // The pay pipeline's entry refuses the empty cart with its message.
    EXPECT_EQ(quickHost.snackBars.contains(QStringLiteral("Empty order — no products yet")), c.pays);
}

// A focused box holding only spaces counts as empty and pays, even with caretElsewhere set. Text
// in the box blocks paying while the box has the focus; the same "SP1" without focus does not.
INSTANTIATE_TEST_SUITE_P(Focus, QuickSaleEnter,
                         ::testing::Values(QuickEnterCase{"EmptyFocusedBox", true, "  ", true, true},
                                           QuickEnterCase{"TextInFocusedBox", true, "SP1", false, false},
                                           QuickEnterCase{"CaretInAnotherField", false, "", true, false},
                                           QuickEnterCase{"NoTextField", false, "SP1", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps run in a fixed order: an empty sale is cleared without any check, then the counter key
// is asked for, and the question comes last. A refused key must stop before the question, and a
// "no" to the question keeps the line.
TEST_F(QuickSaleStateTest, ResetSaleNeedsTheKeyThenTheAnswer) {
    ASSERT_TRUE(runQuick(quick->resetSale()));
    EXPECT_TRUE(counterKeys.isEmpty()) << "an empty sale clears at once";
    EXPECT_TRUE(quickHost.confirmations.isEmpty());

    cart->addProduct(test::cartProduct(1), false, dec("1"));
    counterAllows = false;
    ASSERT_TRUE(runQuick(quick->resetSale()));
    EXPECT_EQ(counterKeys, QStringList{QStringLiteral("counter.void_draft")});
    EXPECT_TRUE(quickHost.confirmations.isEmpty());
    EXPECT_EQ(lines().size(), 1u);

    counterAllows = true;
    quickHost.confirmAnswer = false;
    ASSERT_TRUE(runQuick(quick->resetSale()));
    EXPECT_EQ(lines().size(), 1u);
    quickHost.confirmAnswer = true;
    ASSERT_TRUE(runQuick(quick->resetSale()));
    EXPECT_TRUE(lines().empty());
}

// Uses the same counter key as resetSale but never asks the user, so the key is the only thing
// standing between the call and the lost lines.
TEST_F(QuickSaleStateTest, NewOrderChecksTheDraftKeyWithoutAQuestion) {
    cart->addProduct(test::cartProduct(1), false, dec("1"));
    counterAllows = false;
    quick->newOrder();
    EXPECT_EQ(counterKeys, QStringList{QStringLiteral("counter.void_draft")});
    EXPECT_EQ(lines().size(), 1u) << "a refused key keeps the lines";
    counterAllows = true;
    quick->newOrder();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(quickHost.confirmations.isEmpty());
}

TEST_F(QuickSaleStateTest, AddCustomerOnlyOnTheCustomersTab) {
    // On the products tab the shortcut does nothing and shows no message either.
    ASSERT_TRUE(runQuick(quick->addCustomerShortcut()));
    EXPECT_TRUE(quickHost.snackBars.isEmpty());
    quick->switchTab(PosTab::customers);
    // Now the tab is right but the permission is missing, so the editor callback must not run. The
    // counter would catch it if it did.
    granted.erase(Permission::manageCustomers);
    int editorRuns = 0;
    // The counter is captured by reference and is declared before the callback, so it is still
    // alive while the shortcut runs.
    neighbours->customerEditor = [&](SaleScreenHost&, std::optional<QString>) -> QCoro::Task<std::optional<Customer>> {
        ++editorRuns;
        co_return std::nullopt;
    };
    ASSERT_TRUE(runQuick(quick->addCustomerShortcut()));
    EXPECT_EQ(editorRuns, 0);
}

// A customer with only a contact phone shows it in the cart when just
// created with Alt+A, as when picked from the list (below).
TEST_F(QuickSaleStateTest, ACustomerJustCreatedShowsThePhoneAPickWouldShow) {
    // The customer has only a landline and is flagged as default. The cart has to show that
    // landline as the phone and ignore the flag, because a customer made by hand is not the
    // walk-in one.
    Customer created;
    created.customerId = QStringLiteral("K77");
    created.customerName = QStringLiteral("Chị Lan");
    created.landline = QStringLiteral("028 3822 1234");
    created.isDefault = true;
    granted.insert(Permission::manageCustomers);
    neighbours->customerEditor = [&](SaleScreenHost&, std::optional<QString>) -> QCoro::Task<std::optional<Customer>> {
        co_return created;
    };
    quick->switchTab(PosTab::customers);
    ASSERT_TRUE(runQuick(quick->addCustomerShortcut()));
    EXPECT_EQ(cart->state().customerId, QStringLiteral("K77"));
    EXPECT_EQ(cart->state().customerPhone, std::optional<QString>(QStringLiteral("028 3822 1234")));
    EXPECT_FALSE(cart->state().isDefaultCustomer) << "one just created is never the walk-in customer";
}

// An empty cart cannot be held, so no sheet opens. With a line in it the sale is put aside first:
// the cart gets a new id and no lines, and then the sheet of held sales opens once.
TEST_F(QuickSaleStateTest, HoldOpensTheSheetWithANewCart) {
    ASSERT_TRUE(runQuick(quick->holdShortcut()));
    EXPECT_EQ(quickHost.heldSheets, 0) << "nothing to pause";
    cart->addProduct(test::cartProduct(1), false, dec("1"));
    const QString before = cart->state().id;
    ASSERT_TRUE(runQuick(quick->holdShortcut()));
    EXPECT_NE(cart->state().id, before);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(quickHost.heldSheets, 1);
}

// ---- repeat and lookups ----

SaleDocument quickPastInvoice(const OrderCalculator& calculator) {
    // An old invoice for customer K9 with two pieces of P1 and five of P2, both at 9000. That
    // price differs from the current ones, so a line that copied it would be noticed.
    SaleDocument past;
    past.id = QStringLiteral("OLD1");
    past.code = QStringLiteral("BL.261201.1.00007");
    past.customerId = QStringLiteral("K9");
    past.customerName = QStringLiteral("Quốc Hà");
    calculator.addProduct(past, test::cartProduct(1, "9000"), std::nullopt, dec("2"), false);
    calculator.addProduct(past, test::cartProduct(2, "9000"), std::nullopt, dec("5"), false);
    return past;
}

TEST_F(QuickSaleStateTest, ReorderNeedsACustomer) {
    // An id made of spaces counts as no customer. The check comes before the lookup, so the list
    // of old invoices is never opened.
    CurrentSale::CustomerChoice blank;
    blank.customerId = QStringLiteral("   ");
    cart->setCustomer(blank);
    ASSERT_TRUE(runQuick(quick->reorder()));
    EXPECT_EQ(quickHost.snackBars, QStringList{QStringLiteral("No customer selected")});
    EXPECT_TRUE(quickHost.lookups.isEmpty());
}

TEST_F(QuickSaleStateTest, ReorderRepeatsAtTodaysPrices) {
    CurrentSale::CustomerChoice customer;
    customer.customerId = QStringLiteral("K9");
    cart->setCustomer(customer);
    // The host returns this document as the invoice chosen in the lookup.
    quickHost.lookupAnswer = quickPastInvoice(*calculator);
    quick->switchTab(PosTab::customers);
    ASSERT_TRUE(runQuick(quick->reorder()));
    EXPECT_EQ(quickHost.lookups, QStringList{QStringLiteral("invoices:K9")});
    ASSERT_EQ(lines().size(), 2u);
    // The old invoice's order, today's prices.
    EXPECT_EQ(lines()[0].productId, quickHost.lookupAnswer->details[0].productId);
    EXPECT_EQ(lines()[1].productId, QStringLiteral("P1"));
    // The quantity 2 is taken from the old invoice, but the price is 16000 and not the old 9000.
    EXPECT_EQ(lines()[1].quantity, dec("2"));
    EXPECT_EQ(lines()[1].productPrice, dec("16000"));
    // The repeat is a new sale. Keeping the id OLD1 would make it the same document as the invoice
    // it was taken from.
    EXPECT_NE(cart->state().id, QStringLiteral("OLD1"));
    EXPECT_EQ(cart->state().customerName, QStringLiteral("Quốc Hà"));
    // The active products were asked for once, for the session's store.
    EXPECT_EQ(activeAskedFor, QStringList{QStringLiteral("L1")});
    EXPECT_EQ(quick->tab(), PosTab::products);
    EXPECT_EQ(quickHost.snackBars.last(), QStringLiteral("Invoice BL.261201.1.00007 reordered"));
}

TEST_F(QuickSaleStateTest, ReorderOfAHiddenProductLeavesTheCart) {
    CurrentSale::CustomerChoice customer;
    customer.customerId = QStringLiteral("K9");
    cart->setCustomer(customer);
    // P2 is missing from the active list while P1 is there. The repeat is all or nothing: one
    // missing product stops it, and the cart keeps its sale instead of getting half the invoice.
    activeProducts = {test::cartProduct(1)};
    quickHost.lookupAnswer = quickPastInvoice(*calculator);
    const QString before = cart->state().id;
    ASSERT_TRUE(runQuick(quick->reorder()));
    EXPECT_EQ(cart->state().id, before);
    EXPECT_EQ(quickHost.snackBars.last(),
              QStringLiteral("A product of the old bill no longer exists (Bia Sài Gòn 2). Cannot reorder."));
}

struct QuickReplaceCase {
    const char* name;
    int action;  ///< 0 reorder, 1 invoice lookup, 2 order lookup, 3 a customer's pre-orders
};

class QuickSaleReplace : public QuickSaleStateTest, public ::testing::WithParamInterface<QuickReplaceCase> {};

// Four ways to load another document share one rule: when the cart has lines, the user is asked
// first. A "no" leaves the sale and its line as they were, and a "yes" replaces them.
TEST_P(QuickSaleReplace, AsksBeforeDroppingAnotherSalesLines) {
    CurrentSale::CustomerChoice customer;
    customer.customerId = QStringLiteral("K9");
    cart->setCustomer(customer);
    // This line is what triggers the question; it belongs to the sale that would be dropped.
    cart->addProduct(test::cartProduct(2), false, dec("1"));
    const QString before = cart->state().id;
    SaleDocument incoming = quickPastInvoice(*calculator);
    // The order actions get a document whose code begins with DH, as QuickSaleLookup uses for
    // orders; the first two keep the invoice's BL code.
    if (GetParam().action >= 2) incoming.code = QStringLiteral("DH.261201.1.00003");
    quickHost.lookupAnswer = incoming;
    // A task can be run once, so the action is wrapped in a lambda that starts a new one for the
    // "no" and another for the "yes".
    auto act = [&]() -> QCoro::Task<void> {
        switch (GetParam().action) {
            case 0: return quick->reorder();
            case 1: return quick->openLookup(false);
            case 2: return quick->openLookup(true);
            default: return quick->openCustomerPreOrders(Customer{.customerId = QStringLiteral("K9")});
        }
    };
    quickHost.confirmAnswer = false;
    ASSERT_TRUE(runQuick(act()));
    EXPECT_EQ(quickHost.confirmations.size(), 1);
    EXPECT_EQ(cart->state().id, before);
    EXPECT_EQ(lines().size(), 1u);

    quickHost.confirmAnswer = true;
    ASSERT_TRUE(runQuick(act()));
    EXPECT_NE(cart->state().id, before);
}

INSTANTIATE_TEST_SUITE_P(Documents, QuickSaleReplace,
                         ::testing::Values(QuickReplaceCase{"Reorder", 0}, QuickReplaceCase{"InvoiceLookup", 1},
                                           QuickReplaceCase{"OrderLookup", 2}, QuickReplaceCase{"PreOrders", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuickLookupCase {
    const char* name;
    bool orders;
    const char* code;
    const char* status;
    bool editing;
    const char* message;
};

class QuickSaleLookup : public QuickSaleStateTest, public ::testing::WithParamInterface<QuickLookupCase> {};

// Opens a document in an empty cart, so no question gets in the way, and checks whether the cart
// edits that document or treats it as a new sale.
TEST_P(QuickSaleLookup, DecidesEditingFromTheCode) {
    const QuickLookupCase& c = GetParam();
    SaleDocument found = quickPastInvoice(*calculator);
    found.code = QString::fromUtf8(c.code);
    found.dispStatus = QString::fromUtf8(c.status);
    quickHost.lookupAnswer = found;
    ASSERT_TRUE(runQuick(quick->openLookup(c.orders)));
    EXPECT_EQ(cart->isEditing(), c.editing);
    EXPECT_EQ(quickHost.snackBars.last(), QString::fromUtf8(c.message));
}

// A BL invoice with status 1 is edited, and the lower-case "bl.1" shows that the case of the
// prefix does not matter. With status 4 it is a paused sale and is not edited. A DH order is not
// edited either, since it turns into an invoice.
INSTANTIATE_TEST_SUITE_P(
    Codes, QuickSaleLookup,
    ::testing::Values(QuickLookupCase{"StoredInvoice", false, "bl.1", "1", true, "bl.1 opened"},
                      QuickLookupCase{"PausedInvoice", false, "BL.2", "4", false, "BL.2 opened"},
                      QuickLookupCase{"OrderBecomesAnInvoice", true, "DH.3", "1", false, "DH.3 opened"}),
    [](const auto& info) { return std::string(info.param.name); });

// The customer has no other phone, so the landline is shown in the cart. Picking also switches
// back to the products, ready for the next entry.
TEST_F(QuickSaleStateTest, PickingACustomerReturnsToProducts) {
    quick->switchTab(PosTab::customers);
    Customer customer{.customerId = QStringLiteral("K5"), .customerName = QStringLiteral("Lan"),
                      .landline = QStringLiteral("028 3822")};
    quick->pickCustomer(customer);
    EXPECT_EQ(cart->state().customerId, QStringLiteral("K5"));
    EXPECT_EQ(cart->state().customerPhone, QStringLiteral("028 3822"));
    EXPECT_EQ(quick->tab(), PosTab::products);
}

// ---- editing a product from the list ----

struct QuickEditRightCase {
    const char* name;
    bool signedIn;
    const char* userType;
    const char* role;                     ///< the user's role at the store ("" none)
    // Three states: allowed, forbidden, and not loaded yet. The last one must not be treated as
    // forbidden.
    std::optional<bool> saleEditProduct;  ///< the store's rule; none: parameters not loaded
    bool allowed;
};

class QuickSaleEditRight : public QuickSaleStateTest, public ::testing::WithParamInterface<QuickEditRightCase> {};

// Checks the right in two places, the column's visibility and the action itself, because the right
// can change while the button is on screen. Both must give the same answer.
TEST_P(QuickSaleEditRight, EditColumnAndDialogFollowTheRule) {
    const QuickEditRightCase& c = GetParam();
    if (c.signedIn) {
        session->userType = QString::fromUtf8(c.userType);
        session->rolesByLocation.clear();
        // Roles are kept by store, so the role is entered under the session's own location; an
        // empty one leaves the user without any role there.
        if (*c.role) session->rolesByLocation[session->locationId] = {QString::fromUtf8(c.role)};
    } else {
        session.reset();
    }
    params.reset();
    if (c.saleEditProduct) {
        params = SystemParams{};
        params->saleEditProduct = *c.saleEditProduct;
    }
    EXPECT_EQ(quick->canEditProduct(), c.allowed);

    // The button's action checks again: a refused user gets no dialog.
    ASSERT_TRUE(runQuick(quick->editProduct(products[1])));
    // The row is marked as selected whether or not the edit is allowed; only the dialog depends on
    // the right.
    EXPECT_EQ(quick->selectedProductId().value_or(QString()), products[1].productId);
    EXPECT_EQ(quickHost.edited, c.allowed ? QStringList{products[1].productId} : QStringList{});
    EXPECT_EQ(quickHost.snackBars.contains(QStringLiteral("You are not allowed to edit products")), !c.allowed);
}

// User type 1 and the role QLCH may edit even where the store forbids it. NVBH follows the store's
// rule in both directions, and NVKH is allowed while the parameters are not loaded. NVTN is
// refused although the store allows editing, so the rule extends the right to certain roles and
// not to everyone. Without a session or a user type the answer is no.
INSTANTIATE_TEST_SUITE_P(
    Rights, QuickSaleEditRight,
    ::testing::Values(QuickEditRightCase{"NoSession", false, "", "", true, false},
                      QuickEditRightCase{"NoUserType", true, "", "", true, false},
                      QuickEditRightCase{"AdminWhereStoreForbids", true, "1", "", false, true},
                      QuickEditRightCase{"ManagerWhereStoreForbids", true, "3", "QLCH", false, true},
                      QuickEditRightCase{"SalesStaffWhereStoreAllows", true, "3", "NVBH", true, true},
                      QuickEditRightCase{"StockStaffWhileParamsLoad", true, "3", "NVKH", std::nullopt, true},
                      QuickEditRightCase{"SalesStaffWhereStoreForbids", true, "3", "NVBH", false, false},
                      QuickEditRightCase{"CashierWhereStoreAllows", true, "3", "NVTN", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyk
