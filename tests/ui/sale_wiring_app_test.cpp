// What the running application wires behind the normal and tile screens'
// invoice discount: an amount above the cart's total is refused, the dialog
// stays open and the cart keeps its figures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "application/providers/invoice_rule_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/sale_completion.h"
#include "application/providers/database_providers.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "application/providers/session_providers.h"
#include "ui/widgets/cart/cart_panel.h"
#include "application/sale/quick/quick_sale_state.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

/// Types `amount` into the open invoice discount dialog and presses Enter:
/// true when the dialog refused it (still open, the cart untouched), after
/// which Escape closes it.
template <class Fixture, class Task>
void expectDiscountAboveTotalRefused(Fixture& app, Task pending) {
    ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(app.root.get())->top() != nullptr; }));
    const Decimal total = app.cart().totalAmount;
    ASSERT_GT(total, Decimal(0));
    test::typeText(QApplication::focusWidget(), (total + Decimal(1000)).toString());
    test::pressFocused(Qt::Key_Return);
    test::pump(10);
    EXPECT_TRUE(V1OverlayStack::of(app.root.get())->top()) << "the dialog stays open";
    EXPECT_FALSE(pending.finished());
    EXPECT_TRUE(app.cart().reductionAmount.isZero());
    EXPECT_EQ(app.cart().amount, total);
    test::pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    EXPECT_TRUE(app.cart().reductionAmount.isZero());
    EXPECT_GT(app.cart().amount, Decimal(0));
}

/// Once the store's invoice rules are in, the cart holds the delivery fee
/// alone (the line the rules speak of).
void putTheDeliveryFeeInTheCart(ProviderContainer& c) {
    ASSERT_TRUE(test::waitUntil([&] { return c.read(invoiceRuleBundleProvider).state().has_value(); }, 10000));
    CurrentSale& cart = c.read(currentSaleProvider);
    const QString locationId = c.read(sessionProvider).state()->locationId;
    for (const Product& product : c.read(productRepositoryProvider)->activeProducts(locationId)) {
        if (product.productName == QStringLiteral("Phí giao hàng")) cart.addProduct(product, false, Decimal(1));
    }
    ASSERT_EQ(cart.state().details.size(), 1u);
}

/// The invoice-rule gate on a cart with the delivery fee (a rule wants a
/// named customer): "Pick customer" in the gate opens the screen's picker and
/// the chosen customer lands on the cart.
template <class Fixture>
void expectGatePicksTheCustomer(Fixture& app, SaleScreenHost& host) {
    ProviderContainer& c = *app.root->container();
    ASSERT_NO_FATAL_FAILURE(putTheDeliveryFeeInTheCart(c));
    CurrentSale& cart = c.read(currentSaleProvider);
    const std::shared_ptr<SaleCompletion> completion = c.read(saleCompletionProvider);
    auto passed = test::start(completion->passCartInvoiceRules(host, cart.state(), {}, {}));
    QWidget* pick = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        pick = app.root->template findChild<QWidget*>(QStringLiteral("ruleGatePickCustomer:2024120500140000001:button"));
        return pick && pick->isVisible();
    }));
    test::pump();
    pick->setFocus();
    test::press(pick, Qt::Key_Return);
    QLineEdit* search = test::waitFocusedLineEdit(QStringLiteral("customerPickerSearch"));
    ASSERT_NE(search, nullptr) << "the gate's Pick customer opens the picker";
    test::typeText(search, QStringLiteral("quoc ha"));
    test::pump();
    test::press(search, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil(
        [&] { return cart.state().customerName.value_or(QString()).contains(QStringLiteral("Quốc Hà")); }));
    // Back out of the gate: nothing is paid here.
    test::pump();
    for (int i = 0; i < 5 && !passed.finished(); ++i) {
        test::pressFocused(Qt::Key_Escape);
        test::pump(5);
    }
    EXPECT_TRUE(test::waitUntil([&] { return passed.finished(); }));
}

/// The line edit dialog of the delivery fee shows its "More information"
/// field (the waybill code the store's rules ask for).
template <class Fixture>
void expectLineDialogAsksForItsFields(Fixture& app, SaleScreenHost& host) {
    ProviderContainer& c = *app.root->container();
    ASSERT_NO_FATAL_FAILURE(putTheDeliveryFeeInTheCart(c));
    CurrentSale& cart = c.read(currentSaleProvider);
    const std::shared_ptr<SaleCompletion> completion = c.read(saleCompletionProvider);
    auto edited = test::start(test::asDone(completion->editCartLine(host, cart.state().details.front())));
    QWidget* field = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
        field = app.root->template findChild<QWidget*>(QStringLiteral("lineCustomField:2024120500130000001"));
        return field && field->isVisible();
    })) << "More information shows the line's field";
    test::pressFocused(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return edited.finished(); }));
}

class NormalSaleWiringTest : public test::MinimartSaleApp {
public:
    NormalSaleWiringTest() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
    using MinimartSaleApp::cart;
    using MinimartSaleApp::root;
};

class TileSaleWiringTest : public test::MinimartSaleApp {
public:
    TileSaleWiringTest() : MinimartSaleApp(SaleMode::button, QStringLiteral("/pos")) {}
    using MinimartSaleApp::cart;
    using MinimartSaleApp::root;
};

TEST_F(NormalSaleWiringTest, AnInvoiceDiscountAboveTheTotalIsRefused) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(sellOneByKeys(screen, QStringLiteral("SP00001")));
    expectDiscountAboveTotalRefused(*this, test::start(test::asDone(screen->state().editInvoiceDiscount())));
}

TEST_F(TileSaleWiringTest, AnInvoiceDiscountAboveTheTotalIsRefused) {
    auto* screen = qobject_cast<PosQuickScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->searchBox(); }));
    typeInto(screen->searchBox(), QStringLiteral("SP00001"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return cart().details.size() == 1; }));
    expectDiscountAboveTotalRefused(*this, test::start(test::asDone(screen->state().invoiceDiscountShortcut())));
}

TEST_F(NormalSaleWiringTest, TheRuleGatesPickCustomerOpensThePicker) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    expectGatePicksTheCustomer(*this, *screen);
}

// The normal and tile screens with a customer whose custom-field value (the
// birthday the store's rules ask for) shows beside the customer.
TEST_F(NormalSaleWiringTest, PicturesOfACustomerWithCustomFieldValues) {
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    ProviderContainer& c = container();
    ASSERT_TRUE(test::waitUntil([&] { return c.read(invoiceRuleBundleProvider).state().has_value(); }, 10000));
    CurrentSale& sale = c.read(currentSaleProvider);
    std::optional<Customer> chosen;
    for (const Customer& customer : c.read(customerRepositoryProvider)->activeCustomers()) {
        if (customer.customerName.contains(QStringLiteral("Quốc Hà"))) chosen = customer;
    }
    ASSERT_TRUE(chosen.has_value());
    CurrentSale::CustomerChoice choice;
    choice.customerId = chosen->customerId;
    choice.customerName = chosen->customerName;
    choice.customerCategoryId = chosen->customerCategoryId.value_or(QString());
    sale.setCustomer(choice);
    sale.document().customerFields.insert(QStringLiteral("2024120500130000002"), QStringLiteral("1990-04-30"));
    sale.bump();
    for (const char* language : {"vi", "en", "fr"}) {
        const QString lang = QString::fromLatin1(language);
        storeLanguage(lang);
        NormalSaleScreen normal(c, false, NormalSaleScreen::Navigation{});
        normal.resize(1280, 760);
        normal.show();
        test::pump(10);
        auto* fields = normal.findChild<QWidget*>(QStringLiteral("customer-fields"));
        ASSERT_NE(fields, nullptr);
        EXPECT_TRUE(fields->isVisible()) << "the custom-field value shows beside the customer";
        test::saveScreenIn(&normal, QStringLiteral("sale"), QStringLiteral("customer_fields_normal"), lang);
        PosQuickScreen quick(c, PosQuickScreen::Navigation{});
        quick.resize(1280, 760);
        quick.show();
        test::pump(10);
        test::saveScreenIn(&quick, QStringLiteral("sale"), QStringLiteral("customer_fields_tile"), lang);
    }
}

TEST_F(NormalSaleWiringTest, TheLineDialogShowsMoreInformation) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    expectLineDialogAsksForItsFields(*this, *screen);
}

TEST_F(TileSaleWiringTest, TheLineDialogShowsMoreInformation) {
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    auto* panel = root->findChild<CartPanel*>();
    ASSERT_NE(panel, nullptr);
    expectLineDialogAsksForItsFields(*this, *panel);
}

TEST_F(TileSaleWiringTest, TheRuleGatesPickCustomerOpensThePickerFromTheCartPanel) {
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    auto* panel = root->findChild<CartPanel*>();
    ASSERT_NE(panel, nullptr);
    expectGatePicksTheCustomer(*this, *panel);
}

}  // namespace
}  // namespace vyk
