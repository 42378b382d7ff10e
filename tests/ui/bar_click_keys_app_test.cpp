// A click on a sale screen's bottom bar beside its buttons, after a click on
// one of them, leaves the keys where the cashier types: the next scan and its
// Enter add the product instead of being lost and opening the payment.
#include <QAbstractButton>
#include <QLineEdit>

#include "minimart_sale_app.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/store_code_label.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

/// The shown bottom bar button captioned `text` (the bar may be drawn
/// scaled, so it is looked for among all widgets).
QAbstractButton* hostedBarButton(const QString& text) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button && FitWhenNarrow::hosting(button) && button->isVisible() && button->text() == text) return button;
    }
    return nullptr;
}

/// The store code shown in the bottom bar, beside its buttons.
QWidget* storeCode() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qobject_cast<StoreCodeLabel*>(widget) && FitWhenNarrow::hosting(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

/// The middle of the widest stretch of `row`, at half its height, where no
/// control lies; x is -1 when there is none.
QPoint blankSpotOf(QWidget* row) {
    const int y = row->height() / 2;
    int best = 0;
    int bestStart = -1;
    for (int x = 0; x < row->width();) {
        if (row->childAt(x, y)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < row->width() && !row->childAt(x, y)) ++x;
        if (x - start > best) {
            best = x - start;
            bestStart = start;
        }
    }
    return bestStart < 0 ? QPoint(-1, -1) : QPoint(bestStart + best / 2, y);
}

class BarClickKeysApp : public MinimartSaleApp {
protected:
    using MinimartSaleApp::MinimartSaleApp;

    QWidget* topDialog() const { return V1OverlayStack::of(root.get())->top(); }

    void addABeer() {
        const auto beer = container().read(productSearchIndexProvider).matchExactCode(QStringLiteral("SP00001"));
        ASSERT_TRUE(beer.has_value());
        container().read(currentSaleProvider).addProduct(*beer, false, Decimal(1));
        pump(10);
    }

    /// Clicks the bar button `caption`, closes the dialog it opened by
    /// Escape, then clicks the bar beside the buttons (each spot twice, as a
    /// restless hand does): the keys stay in `search`.
    void clickAButtonThenBesideIt(QLineEdit* search, const QString& caption) {
        root->activateWindow();
        pump(10);
        search->setFocus(Qt::OtherFocusReason);
        QAbstractButton* button = hostedBarButton(caption);
        ASSERT_NE(button, nullptr) << caption.toStdString();
        clickAt(button);
        ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; })) << "no dialog after " << caption.toStdString();
        pump(10);
        pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
        pump(10);
        // The store code where it has room, and the bar's widest blank
        // stretch between its controls, each clicked twice.
        FitWhenNarrow* bar = FitWhenNarrow::hosting(button);
        ASSERT_NE(bar, nullptr);
        QList<std::pair<QWidget*, QPoint>> spots;
        if (QWidget* code = storeCode(); code && code->width() >= 10) spots.append({code, code->rect().center()});
        const QPoint blank = blankSpotOf(bar->row());
        ASSERT_GE(blank.x(), 0) << "the bar has no blank stretch";
        spots.append({bar->row(), blank});
        for (const auto& [widget, at] : spots) {
            for (int click = 0; click < 2; ++click) {
                clickAt(widget, at);
                pump(10);
                EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(search))
                    << "after a click on " << widget->metaObject()->className() << " the keys are on "
                    << focusedName().toStdString();
            }
        }
        EXPECT_FALSE(bar->focusPolicy() & Qt::ClickFocus) << "the bar took click focus";
    }
};

class TileBarClickKeysApp : public BarClickKeysApp {
protected:
    TileBarClickKeysApp() : BarClickKeysApp(SaleMode::button, QStringLiteral("/pos")) {}
};

class NormalBarClickKeysApp : public BarClickKeysApp {
protected:
    NormalBarClickKeysApp() : BarClickKeysApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
};

// Reorder clicked on a cart, its question closed by Escape, a click on the
// store code, SP00002 scanned: it is added, and no payment opens.
TEST_F(TileBarClickKeysApp, AScanAfterAClickBesideTheBarButtonsIsAdded) {
    auto* screen = qobject_cast<PosQuickScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    takeTheCounter(*root);
    addABeer();
    ASSERT_EQ(cart().details.size(), 1u);
    clickAButtonThenBesideIt(screen->searchBox(), pickText("Đặt lại", "Reorder", "Recommander"));
    if (HasFatalFailure()) return;
    typeText(QApplication::focusWidget(), QStringLiteral("SP00002"));
    enter();
    EXPECT_TRUE(waitUntil([&] { return cart().details.size() == 2u; })) << "the scan was lost";
    pump(10);
    EXPECT_EQ(topDialog(), nullptr) << "the scan's Enter opened a dialog";
}

// The same on the normal screen after Order: the scan picks the product into the
// quantity field and its Enter adds it.
TEST_F(NormalBarClickKeysApp, AScanAfterAClickBesideTheBarButtonsIsAdded) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    takeTheCounter(*root);
    addABeer();
    ASSERT_EQ(cart().details.size(), 1u);
    clickAButtonThenBesideIt(screen->searchField()->lineEdit(), pickText("Đặt hàng", "Order", "Commande"));
    if (HasFatalFailure()) return;
    typeText(QApplication::focusWidget(), QStringLiteral("SP00002"));
    enter();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->quantityField(); }))
        << "the scan was lost; the keys are on " << focusedName().toStdString();
    EXPECT_EQ(topDialog(), nullptr) << "the scan's Enter opened a dialog";
    enter();
    EXPECT_TRUE(waitUntil([&] { return cart().details.size() == 2u; }));
    EXPECT_EQ(topDialog(), nullptr);
}

}  // namespace
}  // namespace vyk::test
