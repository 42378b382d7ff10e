// The keyboard on the sale screens of the running application, pressed as a
// cashier presses it: Tab and Backtab walk each screen in reading order (the
// top bar, then top to bottom and left to right, the bottom bar last), a
// drop-down reached by Tab takes Enter as its own, and a list that loses its
// last item gives the keys back to the search.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>

#include "application/cart/cart_lines_model.h"
#include "application/providers/sale_state_providers.h"
#include "minimart_sale_app.h"
#include "support/tab_walk.h"
#include "ui/screens/pos/held_sale_chips.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/cart/cart_table.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk::test {
namespace {

/// The shown kit button whose caption is `text` (a scaled row's too).
QWidget* buttonCaptioned(const QString& text) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* button = qobject_cast<V1Button*>(widget);
        if (button && button->isVisible() && button->text() == text) return button;
    }
    return nullptr;
}

/// Where `widget` stands in the walk, or -1.
int placeIn(const TabWalk& walk, const QWidget* widget) {
    for (int i = 0; i < walk.visited.size(); ++i)
        if (widget && walk.visited[i] == widget) return i;
    return -1;
}

/// Whether `widget` lies inside `area` (a scaled row's control by its view).
bool within(const QWidget* widget, const QWidget* area) {
    if (!widget || !area) return false;
    if (area->isAncestorOf(widget)) return true;
    const FitWhenNarrow* view = FitWhenNarrow::hosting(widget);
    return view && area->isAncestorOf(view);
}

class NormalSaleKeysApp : public MinimartSaleApp {
protected:
    NormalSaleKeysApp() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {
        deviceLanguage = QStringLiteral("en");
    }

    NormalSaleScreen* openTheShop() {
        auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    bool paymentShown() { return shownChild(root.get(), QStringLiteral("payTileRow")) != nullptr; }
    QWidget* topDialog() { return V1OverlayStack::of(root.get())->top(); }
    /// Tabs from where the keys are until `control` holds them.
    static bool tabTo(QWidget* control) {
        for (int i = 0; i < 100 && keyHolder() != control; ++i) pressFocused(Qt::Key_Tab);
        return keyHolder() == control;
    }
};

// A product picked with its units in a cart that holds a line: Tab from the
// quantity reaches the unit picker, whose Enter opens its list (the screen
// does not pay); Down and Enter in the list choose the next unit, and the
// quantity's Enter then adds the product in that unit.
TEST_F(NormalSaleKeysApp, EnterOnTheUnitPickerOpensItsListAndNeverPays) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    sellOneByKeys(screen, QStringLiteral("SP00002"));
    typeInto(screen->searchField()->lineEdit(), QStringLiteral("SP00001"));
    enter();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }));
    ASSERT_TRUE(waitUntil([&] { return screen->state().units().size() > 1; }));
    pump();
    pressFocused(Qt::Key_Tab);
    auto* picker = qobject_cast<V1Dropdown*>(keyHolder());
    ASSERT_NE(picker, nullptr) << stopName(keyHolder()).toStdString();
    const int before = picker->currentIndex();

    pressFocused(Qt::Key_Return);
    pump(10);
    EXPECT_TRUE(picker->view()->isVisible()) << "Enter did not open the list";
    EXPECT_FALSE(paymentShown()) << "Enter on the unit picker paid";
    ASSERT_TRUE(picker->view()->isVisible());
    pressFocused(Qt::Key_Down);
    pressFocused(Qt::Key_Return);
    pump(10);
    EXPECT_FALSE(picker->view()->isVisible());
    EXPECT_FALSE(paymentShown());
    ASSERT_TRUE(screen->state().unit().has_value());
    EXPECT_NE(picker->currentIndex(), before);
    EXPECT_EQ(cart().details.size(), 1u);

    // Space opens the list too; Escape closes it with the unit kept.
    pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    pump(10);
    EXPECT_TRUE(picker->view()->isVisible());
    pressFocused(Qt::Key_Escape);
    pump(10);
    EXPECT_FALSE(picker->view()->isVisible());
    EXPECT_EQ(topDialog(), nullptr) << "Escape in the list reached the screen";
    screen->quantityField()->setFocus(Qt::OtherFocusReason);
    enter();
    ASSERT_TRUE(waitUntil([&] { return cart().details.size() == 2; }));
    EXPECT_FALSE(paymentShown());
}

// A paused sale resumed by Enter on its chip while the cart holds another:
// the cart's sale is paused in its place and the list is rebuilt under the
// keys. They go back to the search, where Delete and a scan's Enter land; no
// payment opens for the sale just resumed. The last chip resumed the same
// way leaves the keys in the search too.
TEST_F(NormalSaleKeysApp, ResumingAChipByEnterGivesTheKeysToTheSearch) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    sellOneByKeys(screen, QStringLiteral("SP00002"));
    const QString first = cart().id;
    pressFocused(Qt::Key_F6);
    ASSERT_TRUE(waitUntil([&] { return cart().details.empty(); }, 15000));
    sellOneByKeys(screen, QStringLiteral("SP00001"));
    const QString second = cart().id;
    auto* chips = root->findChild<HeldSaleChips*>();
    ASSERT_NE(chips, nullptr);
    ASSERT_TRUE(waitUntil([&] { return chips->isVisible() && chips->chipCount() == 1; }));

    ASSERT_TRUE(tabTo(chips));
    pressFocused(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart().id == first && cart().details.size() == 1; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return chips->chipCount() == 1; }));
    pump(10);
    EXPECT_EQ(keyHolder(), screen->searchField()->lineEdit()) << stopName(keyHolder()).toStdString();
    pressFocused(Qt::Key_Delete);
    pressFocused(Qt::Key_Return);
    pump(20);
    EXPECT_FALSE(paymentShown()) << "Enter after the resume paid (keys on " << stopName(keyHolder()).toStdString()
                                 << ")";
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(cart().id, first);
    EXPECT_EQ(chips->chipCount(), 1) << "Delete after the resume deleted a paused sale";

    // The last chip: the search again, and a scan lands there.
    ASSERT_TRUE(tabTo(chips));
    pressFocused(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart().id == second; }, 15000));
    pump(10);
    EXPECT_EQ(keyHolder(), screen->searchField()->lineEdit()) << stopName(keyHolder()).toStdString();
    typeInto(QApplication::focusWidget(), QStringLiteral("SP00002"));
    enter();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }));
    EXPECT_FALSE(paymentShown());
}

// Tab from the title bar's gear walks the header (customer row, then product
// row), the cart, its footer, the right column (Note, Surcharge, the
// salesperson, the pay row) and the bottom bar last, then comes round.
TEST_F(NormalSaleKeysApp, TabWalksTheNormalScreenInReadingOrder) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    sellOneByKeys(screen, QStringLiteral("SP00002"));
    QWidget* gear = shownChild(root.get(), QStringLiteral("pos-title-gear"));
    QWidget* pay = shownChild(root.get(), QStringLiteral("pos-pay-button"));
    ASSERT_TRUE(gear && pay);
    gear->setFocus(Qt::OtherFocusReason);
    pump();
    const TabWalk walk = walkTab(true, 150);
    const std::string names = stopNames(walk.visited).toStdString();
    EXPECT_TRUE(walk.cameRound) << names;
    const QStringList order{QStringLiteral("Select customer"), QStringLiteral("Add customer"),
                            QStringLiteral("Select product"), QStringLiteral("Select service"),
                            QStringLiteral("Note"), QStringLiteral("Surcharge")};
    int last = -1;
    for (const QString& caption : order) {
        const int at = placeIn(walk, buttonCaptioned(caption));
        EXPECT_GT(at, last) << caption.toStdString() << " out of order: " << names;
        last = std::max(last, at);
    }
    const int search = placeIn(walk, screen->searchField()->lineEdit());
    const int cartAt = placeIn(walk, screen->cartTable()->view());
    EXPECT_LT(placeIn(walk, buttonCaptioned(QStringLiteral("Add customer"))), search) << names;
    EXPECT_LT(search, placeIn(walk, buttonCaptioned(QStringLiteral("Select product")))) << names;
    EXPECT_LT(placeIn(walk, buttonCaptioned(QStringLiteral("Select service"))), cartAt) << names;
    EXPECT_LT(cartAt, placeIn(walk, buttonCaptioned(QStringLiteral("Note")))) << names;
    EXPECT_GT(placeIn(walk, pay), placeIn(walk, buttonCaptioned(QStringLiteral("Surcharge")))) << names;
    // The bottom bar is last: its stops come after every other, together.
    QWidget* quick = shownChild(root.get(), QStringLiteral("pos-bottom-quick"));
    const auto inBottomBar = [&](const QWidget* w) {
        return w && (w == quick || w->objectName() == QLatin1String("end-session") || FitWhenNarrow::hosting(w));
    };
    int bottom = -1;
    for (int i = 0; i < walk.visited.size() && bottom < 0; ++i)
        if (inBottomBar(walk.visited[i])) bottom = i;
    ASSERT_GE(bottom, 0) << names;
    EXPECT_GT(bottom, placeIn(walk, pay)) << names;
    EXPECT_GT(bottom, placeIn(walk, buttonCaptioned(QStringLiteral("Surcharge")))) << names;
    for (int i = bottom; i < walk.visited.size(); ++i) {
        QWidget* w = walk.visited[i];
        EXPECT_TRUE(!w || w == gear || inBottomBar(w)) << stopName(w).toStdString() << " after the bottom bar: " << names;
    }
    EXPECT_GE(placeIn(walk, quick), bottom) << names;
}

class QuickSaleKeysApp : public MinimartSaleApp {
protected:
    QuickSaleKeysApp() : MinimartSaleApp(SaleMode::button, QStringLiteral("/pos")) {
        deviceLanguage = QStringLiteral("en");
    }
    /// A control of the scaled row in the window's lower half: the bottom bar's.
    bool inTheBottomRow(const QWidget* widget) {
        const FitWhenNarrow* view = FitWhenNarrow::hosting(widget);
        return view && view->mapTo(root.get(), QPoint(0, 0)).y() > root->height() / 2;
    }
};

// The tile screen: from the top bar's first tab, Tab walks the top bar (the
// search among its items, or under it when narrow), the catalogue, the cart
// and the bottom bar last, then comes round.
TEST_F(QuickSaleKeysApp, TabWalksTheTileScreenFromTheTopBar) {
    auto* screen = qobject_cast<PosQuickScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    auto* searchBox = screen->findChild<V1TextInput*>(QStringLiteral("quick-search"));
    ASSERT_NE(searchBox, nullptr);
    ASSERT_TRUE(waitUntil([&] { return keyHolder() == searchBox->lineEdit(); }));
    const TabWalk round = walkTab(true, 200);
    EXPECT_TRUE(round.cameRound) << stopNames(round.visited).toStdString();
    // The round from the top bar's first tab.
    QWidget* products = buttonCaptioned(QStringLiteral("Products"));
    ASSERT_NE(products, nullptr);
    QList<QPointer<QWidget>> cycle{searchBox->lineEdit()};
    cycle << round.visited;
    const int first = int(cycle.indexOf(products));
    ASSERT_GE(first, 0) << stopNames(round.visited).toStdString();
    TabWalk walk;
    walk.visited = cycle.mid(first) + cycle.mid(0, first);
    const std::string names = stopNames(walk.visited).toStdString();
    const int search = placeIn(walk, searchBox->lineEdit());
    const int gear = placeIn(walk, screen->gearButton());
    const int list = placeIn(walk, screen->currentList());
    int cartFirst = -1;
    int bottomFirst = -1;
    QWidget* bottomBar = shownChild(root.get(), QStringLiteral("end-session"));
    ASSERT_NE(bottomBar, nullptr);
    for (int i = 0; i < walk.visited.size(); ++i) {
        if (cartFirst < 0 && within(walk.visited[i], screen->cartPanel())) cartFirst = i;
        if (bottomFirst < 0 && (inTheBottomRow(walk.visited[i]) || walk.visited[i] == bottomBar)) bottomFirst = i;
    }
    ASSERT_GE(search, 0) << names;
    ASSERT_GE(list, 0) << names;
    ASSERT_GE(cartFirst, 0) << names;
    ASSERT_GE(bottomFirst, 0) << names;
    // The search sits among the top bar's items on a wide window, in its
    // own strip under the bar on a narrow one.
    if (screen->narrow())
        EXPECT_LT(gear, search) << names;
    else
        EXPECT_LT(search, gear) << names;
    EXPECT_LT(std::max(gear, search), list) << "the top bar comes before the catalogue: " << names;
    EXPECT_LT(list, cartFirst) << names;
    EXPECT_LT(cartFirst, bottomFirst) << names;
    for (int i = bottomFirst; i < walk.visited.size(); ++i)
        EXPECT_FALSE(within(walk.visited[i], screen->cartPanel()) || walk.visited[i] == screen->gearButton())
            << stopName(walk.visited[i]).toStdString() << " after the bottom bar: " << names;
}

}  // namespace
}  // namespace vyk::test
