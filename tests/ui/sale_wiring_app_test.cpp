// What the running application wires behind the normal and tile screens:
// the invoice discount refuses an amount above the cart's total, the
// customer picker's "Add new" creates a customer on the store only for a
// user who may manage customers, and a return of an inactive customer's
// invoice is refused.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "application/providers/invoice_rule_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/sale_completion.h"
#include "application/providers/database_providers.h"
#include "application/pay/return_sources.h"
#include "domain/json.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "application/providers/session_providers.h"
#include "ui/widgets/cart/cart_panel.h"
#include "application/sale/quick/quick_sale_state.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_form_row.h"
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


/// The signed-in user becomes a cashier of the shop (who may sell and pick
/// customers but not create them).
void becomeCashier(ProviderContainer& c) {
    Session session = *c.read(sessionProvider).state();
    session.role = UserRole::cashier;
    session.userType = QStringLiteral("3");
    session.rolesByLocation[session.locationId] = {QStringLiteral("NVTN")};
    c.read(sessionProvider).set(session);
    test::pump();
    ASSERT_EQ(c.read(currentRoleProvider), UserRole::cashier);
    ASSERT_FALSE(c.read(canProvider(Permission::manageCustomers)));
}

/// The search field of the customer picker, once it has the focus.
QLineEdit* pickerSearch() {
    QLineEdit* search = nullptr;
    const bool open = test::waitUntil([&] {
        search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return search && search->objectName() == QStringLiteral("customerPickerSearch");
    });
    return open ? search : nullptr;
}

/// The store's customers named `name`, as the upload left them.
int customersOnStoreNamed(const test::DemoStore& store, const QString& name) {
    int found = 0;
    for (const Json& customer : store.data()["customers"]) {
        if (QString::fromStdString(customer.value("customer_full_name", std::string())) == name) ++found;
    }
    return found;
}

/// In the open picker: a name typed that matches nobody, then "Add new"
/// opens the customer editor with that name; saving it puts the customer on
/// the cart and, uploaded, on the store.
template <class Fixture>
void expectAddNewCreatesTheCustomer(Fixture& app) {
    const QString name = QStringLiteral("Chị Lan Mới");
    QLineEdit* search = pickerSearch();
    ASSERT_NE(search, nullptr) << "the picker is open";
    test::typeText(search, name);
    test::pump();
    auto* add = app.root->template findChild<QAbstractButton*>(QStringLiteral("customerPickerAdd"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    add->click();
    QWidget* editorName = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        editorName = app.root->template findChild<QWidget*>(QStringLiteral("customerName"));
        return editorName && editorName->isVisible();
    })) << "Add new opens the customer editor";
    V1FormActions* actions = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (V1FormActions* candidate : app.root->template findChildren<V1FormActions*>()) {
            if (candidate->isVisible()) actions = candidate;
        }
        return actions != nullptr;
    }));
    actions->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return app.cart().customerName.value_or(QString()) == name; }))
        << "the new customer is the sale's customer";
    EXPECT_TRUE(test::waitUntil([&] { return customersOnStoreNamed(*app.store, name) == 1; }, 15000))
        << "the new customer reaches the store";
}

/// In the open picker of a user who may not manage customers: "Add new"
/// explains the refusal and opens no editor; the picker stays open.
template <class Fixture>
void expectAddNewRefused(Fixture& app) {
    QLineEdit* search = pickerSearch();
    ASSERT_NE(search, nullptr) << "the picker is open";
    const auto before = app.store->data()["customers"].size();
    auto* add = app.root->template findChild<QAbstractButton*>(QStringLiteral("customerPickerAdd"));
    ASSERT_NE(add, nullptr);
    add->click();
    EXPECT_TRUE(test::waitUntil([&] {
        return PosSnackBar::currentText(app.root.get()) == QStringLiteral("You are not authorized to add a customer.") ||
               PosSnackBar::currentText(app.root.get()) == QStringLiteral("Bạn không có quyền thêm khách hàng.");
    })) << PosSnackBar::currentText(app.root.get()).toStdString();
    test::pump(5);
    EXPECT_EQ(app.root->template findChild<QWidget*>(QStringLiteral("customerName")), nullptr)
        << "no customer editor opens";
    EXPECT_TRUE(app.root->template findChild<QWidget*>(QStringLiteral("customerPickerSearch")) != nullptr);
    EXPECT_EQ(app.store->data()["customers"].size(), before);
}

class NormalSaleWiringTest : public test::MinimartSaleApp {
public:
    NormalSaleWiringTest() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
    using MinimartSaleApp::cart;
    using MinimartSaleApp::root;
    using MinimartSaleApp::store;
};

class TileSaleWiringTest : public test::MinimartSaleApp {
public:
    TileSaleWiringTest() : MinimartSaleApp(SaleMode::button, QStringLiteral("/pos")) {}
    using MinimartSaleApp::cart;
    using MinimartSaleApp::root;
    using MinimartSaleApp::store;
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

TEST_F(NormalSaleWiringTest, AddNewInThePickerCreatesACustomerOnTheStore) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    auto picking = test::start(test::asDone(screen->state().pickCustomer()));
    expectAddNewCreatesTheCustomer(*this);
    EXPECT_TRUE(test::waitUntil([&] { return picking.finished(); }));
}

TEST_F(TileSaleWiringTest, AddNewInThePickerCreatesACustomerOnTheStore) {
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    auto* block = root->findChild<QAbstractButton*>(QStringLiteral("cart-customer"));
    ASSERT_NE(block, nullptr);
    block->click();
    expectAddNewCreatesTheCustomer(*this);
}

TEST_F(NormalSaleWiringTest, AddNewInThePickerIsRefusedToACashier) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    becomeCashier(container());
    auto picking = test::start(test::asDone(screen->state().pickCustomer()));
    expectAddNewRefused(*this);
    test::pressFocused(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return picking.finished(); }));
}

TEST_F(TileSaleWiringTest, AddNewInThePickerIsRefusedToACashier) {
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    becomeCashier(container());
    auto* block = root->findChild<QAbstractButton*>(QStringLiteral("cart-customer"));
    ASSERT_NE(block, nullptr);
    block->click();
    expectAddNewRefused(*this);
    test::pressFocused(Qt::Key_Escape);
}

// The screen's own "Add customer" (Alt+A) asks for the same right.
TEST_F(NormalSaleWiringTest, AddCustomerIsRefusedToACashier) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    becomeCashier(container());
    auto adding = test::start(test::asDone(screen->state().addCustomer()));
    EXPECT_TRUE(test::waitUntil([&] {
        return PosSnackBar::currentText(root.get()) == QStringLiteral("You are not authorized to add a customer.") ||
               PosSnackBar::currentText(root.get()) == QStringLiteral("Bạn không có quyền thêm khách hàng.");
    })) << PosSnackBar::currentText(root.get()).toStdString();
    test::pump(5);
    EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("customerName")), nullptr) << "no customer editor opens";
    if (!adding.finished()) test::pressFocused(Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return adding.finished(); }));
}

// A past invoice of a customer since made inactive on this terminal, opened
// in the cart: Return explains why and loads no return.
TEST_F(NormalSaleWiringTest, AReturnForAnInactiveCustomerIsRefused) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    ProviderContainer& c = container();
    c.read(counterOperatorNotifierProvider)
        .set(CounterOperator{QStringLiteral("2024120500020000002"), QStringLiteral("quanly"), QString(),
                             {QStringLiteral("Quản lý")},
                             {QStringLiteral("counter.sell"), QStringLiteral("counter.return")}});
    test::pump();
    std::optional<Customer> chosen;
    for (const Customer& customer : c.read(customerRepositoryProvider)->activeCustomers()) {
        if (customer.customerCode == QStringLiteral("KH0006")) chosen = customer;
    }
    ASSERT_TRUE(chosen.has_value());
    CurrentSale& sale = c.read(currentSaleProvider);
    CurrentSale::CustomerChoice choice;
    choice.customerId = chosen->customerId;
    choice.customerName = chosen->customerName;
    sale.setCustomer(choice);
    const QString locationId = c.read(sessionProvider).state()->locationId;
    for (const Product& product : c.read(productRepositoryProvider)->activeProducts(locationId)) {
        if (product.productCode == QStringLiteral("SP00001")) sale.addProduct(product, false, Decimal(2));
    }
    ASSERT_EQ(cart().details.size(), 1u);
    SaleDocument invoice = cart();
    invoice.code = QStringLiteral("BL00INACTIVE1");
    sale.load(invoice, true);
    Customer inactive = *chosen;
    inactive.dispStatus = QStringLiteral("0");
    c.read(customerRepositoryProvider)->upsert(inactive);

    auto returning = test::start(test::asDone(screen->state().returnGoods()));
    ASSERT_TRUE(test::waitUntil([&] { return returning.finished(); }, 20000));
    EXPECT_TRUE(test::waitUntil([&] { return PosSnackBar::currentText(root.get()) == inactiveCustomerText(); }))
        << PosSnackBar::currentText(root.get()).toStdString();
    EXPECT_FALSE(cart().refTransactionCode.has_value() && !cart().refTransactionCode->isEmpty())
        << "no return is loaded";
    EXPECT_EQ(cart().code, invoice.code);
}

}  // namespace
}  // namespace vyk
