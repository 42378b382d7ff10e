// The sale screens worked from the keyboard in the running application: Tab
// and Backtab reach every control of the bars (also of a row drawn scaled
// on a 1024×768 till) with a focus ring, never stop on nothing, and Enter
// presses what they reach; a check box takes Enter and Space as its own; a
// tap on a tile or a row leaves the keys in the search.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

#include "application/sale/quick/quick_sale_state.h"
#include "minimart_sale_app.h"
#include "support/tab_walk.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "application/sale/quick/quick_catalogue_model.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/tile_grid_view.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

/// A button of a scaled bar showing `text`.
QAbstractButton* barButton(QWidget* window, const QString& text) {
    for (FitWhenNarrow* view : window->findChildren<FitWhenNarrow*>()) {
        for (auto* button : view->row()->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == text) return button;
    }
    return nullptr;
}

class BarKeysApp : public MinimartSaleApp {
protected:
    using MinimartSaleApp::MinimartSaleApp;

    QWidget* topDialog() const { return V1OverlayStack::of(root.get())->top(); }

    /// From the search, Tab comes round visiting each control once, every
    /// control of each shown scaled row among them and never the shortcut
    /// host; Backtab visits the same in reverse.
    void expectTabReachesEveryBarControl(QLineEdit* search) {
        search->setFocus(Qt::OtherFocusReason);
        pump();
        const TabWalk forward = walkTab(true);
        EXPECT_TRUE(forward.cameRound) << stopNames(forward.visited).toStdString();
        QSet<QWidget*> seen;
        for (const QPointer<QWidget>& w : forward.visited) {
            EXPECT_FALSE(qobject_cast<PosShortcuts*>(w.data())) << "Tab stopped where nothing is drawn";
            EXPECT_TRUE(w && !seen.contains(w)) << "visited twice: " << stopName(w).toStdString();
            seen.insert(w);
        }
        int rows = 0;
        for (FitWhenNarrow* view : root->findChildren<FitWhenNarrow*>()) {
            if (!view->isVisible()) continue;
            ++rows;
            for (QWidget* stop : view->tabStops())
                EXPECT_TRUE(seen.contains(stop)) << "Tab never reaches " << stopName(stop).toStdString();
        }
        EXPECT_GT(rows, 0);
        search->setFocus(Qt::OtherFocusReason);
        pump();
        const TabWalk backward = walkTab(false);
        EXPECT_TRUE(backward.cameRound) << stopNames(backward.visited).toStdString();
        QList<QPointer<QWidget>> reversed(backward.visited.rbegin(), backward.visited.rend());
        EXPECT_EQ(stopNames(reversed), stopNames(forward.visited));
    }

    /// Tabs from the search until `control` holds the keys.
    bool tabTo(QLineEdit* search, QWidget* control) {
        search->setFocus(Qt::OtherFocusReason);
        pump();
        for (int i = 0; i < 200 && keyHolder() != control; ++i) pressFocused(Qt::Key_Tab);
        return keyHolder() == control;
    }

    void addABeer() {
        const auto beer = container().read(productSearchIndexProvider).matchExactCode(QStringLiteral("SP00001"));
        ASSERT_TRUE(beer.has_value());
        container().read(currentSaleProvider).addProduct(*beer, false, Decimal(1));
        pump(10);
    }
};

class NormalBarKeysApp : public BarKeysApp {
protected:
    NormalBarKeysApp() : BarKeysApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
    NormalSaleScreen* openTheShop() {
        auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
        EXPECT_NE(screen, nullptr);
        takeTheCounter(*root);
        return screen;
    }
};

class TileBarKeysApp : public BarKeysApp {
protected:
    TileBarKeysApp() : BarKeysApp(SaleMode::button, QStringLiteral("/pos")) {}
    PosQuickScreen* openTheShop() {
        auto* screen = qobject_cast<PosQuickScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
        EXPECT_NE(screen, nullptr);
        takeTheCounter(*root);
        return screen;
    }
};

// On a wide till and on narrower ones (the bottom bar drawn scaled), Tab
// and Backtab reach Lock, Minimise, the keyboard, Lookup, Reorder, Order and
// Return; Return reached so shows its ring and Enter starts a return.
TEST_F(NormalBarKeysApp, TabReachesEveryControlOfTheBarsAndEnterPressesIt) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    QLineEdit* search = screen->searchField()->lineEdit();
    for (const QSize size : {QSize(1366, 768), QSize(1024, 768), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        root->resize(size);
        pump(10);
        expectTabReachesEveryBarControl(search);
        if (HasFatalFailure()) return;
    }
    auto* bottom = FitWhenNarrow::hosting(barButton(root.get(), pickText("Trả hàng", "Return", "Retour")));
    ASSERT_NE(bottom, nullptr);
    EXPECT_LT(bottom->rowScale(), 1.0) << "the bar fits: the scaled case is not tested";
    QAbstractButton* returnButton = barButton(root.get(), pickText("Trả hàng", "Return", "Retour"));
    ASSERT_TRUE(tabTo(search, returnButton));
    EXPECT_TRUE(showsFocusRing(returnButton));
    int presses = 0;
    QObject::connect(returnButton, &QAbstractButton::clicked, returnButton, [&presses] { ++presses; });
    enter();
    EXPECT_EQ(presses, 1) << "Enter on Return did not press it";
}

// Enter on "Auto" reached by Tab switches Auto mode and pays nothing; Space
// switches it back.
TEST_F(NormalBarKeysApp, TheAutoBoxTakesEnterAndSpaceAsItsOwn) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    addABeer();
    ASSERT_EQ(cart().details.size(), 1u);
    auto* box = root->findChild<QCheckBox*>(QStringLiteral("auto-check"));
    ASSERT_NE(box, nullptr);
    const bool before = screen->state().autoMode();
    ASSERT_TRUE(tabTo(screen->searchField()->lineEdit(), box));
    enter();
    pump(10);
    EXPECT_EQ(topDialog(), nullptr) << "Enter on the box opened the payment";
    EXPECT_NE(screen->state().autoMode(), before);
    EXPECT_EQ(box->isChecked(), screen->state().autoMode());
    ASSERT_TRUE(tabTo(screen->searchField()->lineEdit(), box));
    pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    pump(10);
    EXPECT_EQ(screen->state().autoMode(), before);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(cart().details.size(), 1u);
}

// In a line's discount keypad, Enter on "By %" reached by Tab ticks it and
// leaves the dialog open; Space clears it.
TEST_F(NormalBarKeysApp, TheByPercentBoxTakesEnterAndSpaceAsItsOwn) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    addABeer();
    ASSERT_EQ(cart().details.size(), 1u);
    auto editing = screen->state().editLineDiscount(cart().details.front().id);
    QCheckBox* box = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        box = root->findChild<QCheckBox*>(QStringLiteral("keypadDiscountPercent"));
        return box && box->isVisible();
    }));
    QWidget* dialog = topDialog();
    const bool before = box->isChecked();
    for (int i = 0; i < 40 && keyHolder() != box; ++i) pressFocused(Qt::Key_Tab);
    ASSERT_EQ(keyHolder(), static_cast<QWidget*>(box));
    enter();
    pump(10);
    EXPECT_EQ(topDialog(), dialog) << "Enter on the box closed the keypad";
    EXPECT_NE(box->isChecked(), before);
    pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    pump(10);
    EXPECT_EQ(box->isChecked(), before);
    EXPECT_EQ(topDialog(), dialog);
}

// On a 1024×768 till the tile screen's top bar is drawn scaled too: Tab and
// Backtab reach every control of both bars.
TEST_F(TileBarKeysApp, TabReachesEveryControlOfTheBars) {
    PosQuickScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
        SCOPED_TRACE(size.width());
        root->resize(size);
        pump(10);
        expectTabReachesEveryBarControl(screen->searchBox());
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(screen->narrow());
}

// A tap on a tile leaves the keys in the search: Space then types there
// instead of adding the tapped product again, and Backspace edits the
// search instead of leaving the open category.
TEST_F(TileBarKeysApp, ATapOnATileLeavesTheKeysInTheSearch) {
    PosQuickScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    screen->state().setView(PosView::grid);
    pump(10);
    TileGridView* grid = screen->productGrid();
    ASSERT_TRUE(waitUntil([&] { return grid->isVisible() && grid->count() > 0; }));
    QLineEdit* search = screen->searchBox();
    search->setFocus(Qt::OtherFocusReason);
    int folder = -1;
    for (int i = 0; i < grid->count() && folder < 0; ++i)
        if (screen->catalogueModel()->isFolder(i)) folder = i;
    ASSERT_GE(folder, 0) << "no category tile";
    clickAt(grid->viewport(), grid->tileRect(folder).center());
    pump(10);
    ASSERT_TRUE(screen->state().openCategoryId().has_value());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(search)) << focusedName().toStdString();
    int product = -1;
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 0; i < grid->count() && product < 0; ++i)
            if (!screen->catalogueModel()->isFolder(i)) product = i;
        return product >= 0;
    }));
    clickAt(grid->viewport(), grid->tileRect(product).center());
    ASSERT_TRUE(waitUntil([&] { return cart().details.size() == 1; }));
    const Decimal quantity = cart().details.front().quantity;
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(search)) << focusedName().toStdString();
    pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    pump(10);
    EXPECT_EQ(cart().details.front().quantity, quantity) << "Space added the tapped product again";
    EXPECT_EQ(search->text(), QStringLiteral(" "));
    pressFocused(Qt::Key_Backspace);
    pump(10);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(screen->state().openCategoryId().has_value()) << "Backspace left the open category";
}

}  // namespace
}  // namespace vyk::test
