// What the running application wires behind the normal and tile screens'
// invoice discount: an amount above the cart's total is refused, the dialog
// stays open and the cart keeps its figures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "application/sale/normal_sale_state.h"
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
    typeInto(screen->searchField()->lineEdit(), QStringLiteral("SP00001"));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }));
    enter();
    ASSERT_TRUE(test::waitUntil([&] { return cart().details.size() == 1; }));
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

}  // namespace
}  // namespace vyk
