// Where the keys land after the page changes under the cashier's hands: a
// sale screen switched from the quick-access dialog, the receipt designer
// pushed over the sale screen and closed again. The next scan (digits, then
// Enter) must reach the field of the page now shown, never a page below it
// or nowhere.
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "application/sale/quick_access_groups.h"
#include "minimart_sale_app.h"
#include "application/receipt_designer/receipt_designer_state.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/screens/receipt_designer/receipt_designer_screen.h"
#include "ui/screens/shift/work_session_gate.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

/// The shown widget of that object name anywhere (the bottom bars may be
/// drawn scaled down through a view, outside the window's children).
QWidget* shownAnywhere(const QString& name) {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible() && widget->objectName() == name) return widget;
    return nullptr;
}

/// The search field of the sale screen the router shows now, once it is shown.
QLineEdit* saleSearchOf(AppRoot& root) {
    QWidget* page = root.router()->currentPage();
    if (!page) return nullptr;
    auto* gate = qobject_cast<WorkSessionGate*>(page);
    if (!gate) gate = page->findChild<WorkSessionGate*>();
    QWidget* screen = gate ? gate->child() : nullptr;
    if (!screen || !screen->isVisible()) return nullptr;
    if (auto* normal = qobject_cast<NormalSaleScreen*>(screen)) return normal->searchField()->lineEdit();
    if (auto* tiles = qobject_cast<PosQuickScreen*>(screen)) return tiles->searchBox();
    return nullptr;
}

/// A sale screen and the one its quick-access dialog switches to.
struct SwitchCase {
    const char* name;
    SaleMode from;
    const char* fromPath;
    const char* quickButton;  ///< the screen's button that opens the dialog
    QuickAccessAction action;
    const char* toPath;
};

class SaleSwitchKeysApp : public MinimartSaleApp, public ::testing::WithParamInterface<SwitchCase> {
protected:
    SaleSwitchKeysApp() : MinimartSaleApp(GetParam().from, QString::fromLatin1(GetParam().fromPath)) {}
};

TEST_P(SaleSwitchKeysApp, TheNextScanLandsInTheNewScreensSearch) {
    const SwitchCase& which = GetParam();
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    takeTheCounter(*root);
    root->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return saleSearchOf(*root) != nullptr; }));
    QLineEdit* before = saleSearchOf(*root);

    // The cashier clicks the quick access, then the other sale screen.
    QWidget* quick = shownAnywhere(QString::fromLatin1(which.quickButton));
    ASSERT_NE(quick, nullptr) << which.quickButton;
    clickAt(quick);
    const QString tileName = QStringLiteral("quick-%1").arg(static_cast<int>(which.action));
    ASSERT_TRUE(waitUntil([&] { return shownAnywhere(tileName) != nullptr; }));
    pump();
    clickAt(shownAnywhere(tileName));

    QLineEdit* search = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        search = saleSearchOf(*root);
        return path() == QString::fromLatin1(which.toPath) && search && search != before &&
               V1OverlayStack::of(root.get())->top() == nullptr;
    })) << path().toStdString();
    // The new screen has settled: its first frame and its loads.
    processEventsWaiting(300);
    pump(10);
    EXPECT_EQ(QApplication::focusWidget(), search) << focusedName().toStdString();
    pressFocused(Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
    EXPECT_EQ(search->text(), QStringLiteral("8")) << "the scan went to " << focusedName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SaleSwitchKeysApp,
    ::testing::Values(SwitchCase{"normalToTiles", SaleMode::normal, "/pos/normal", "pos-bottom-quick",
                                 QuickAccessAction::buttonMode, "/pos"},
                      SwitchCase{"normalToOrder", SaleMode::normal, "/pos/normal", "pos-bottom-quick",
                                 QuickAccessAction::orderMode, "/pos/order"},
                      SwitchCase{"tilesToNormal", SaleMode::button, "/pos", "quick-access-button",
                                 QuickAccessAction::normalMode, "/pos/normal"},
                      SwitchCase{"orderToTiles", SaleMode::order, "/pos/order", "pos-bottom-quick",
                                 QuickAccessAction::buttonMode, "/pos"}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

/// The text of a designer line's field, one line or several.
QString textOf(const QWidget* field) {
    if (auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(field)) return plain->toPlainText();
    return QString();
}

class DesignerKeysApp : public MinimartSaleApp {
protected:
    DesignerKeysApp() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}

    /// The gear menu's entry `value`, chosen with the mouse.
    void gearEntry(const QString& value) {
        QWidget* gear = shownAnywhere(QStringLiteral("pos-title-gear"));
        ASSERT_NE(gear, nullptr);
        clickAt(gear);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->data().toString() == value) entry = action;
        ASSERT_TRUE(entry && entry->isEnabled()) << value.toStdString();
        pump();
        clickAt(menu, menu->actionGeometry(entry).center());
    }
    /// The normal screen of the shop, its search holding the keys.
    NormalSaleScreen* openTheShop() {
        auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        takeTheCounter(*root);
        root->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->searchField()->lineEdit(); }))
            << focusedName().toStdString();
        return screen;
    }
    /// The designer opened from the gear menu, its template loaded.
    ReceiptDesignerScreen* openTheDesigner() {
        gearEntry(QStringLiteral("template"));
        ReceiptDesignerScreen* designer = nullptr;
        const bool loaded = waitUntil([&] {
            designer = root->findChild<ReceiptDesignerScreen*>();
            return designer && designer->isVisible() && !designer->state().loading() &&
                   designer->state().workingTemplate();
        }, 10000);
        EXPECT_TRUE(loaded);
        pump(10);
        return loaded ? designer : nullptr;
    }
    /// Close, clicked: the sale's search takes the next scan again.
    void closeIntoTheSearch(ReceiptDesignerScreen* designer, QLineEdit* search) {
        clickAt(shownChild(designer, QStringLiteral("v1CloseButton")));
        ASSERT_TRUE(waitUntil([&] { return path() == QStringLiteral("/pos/normal"); }));
        processEventsWaiting(100);
        pump(10);
        EXPECT_EQ(QApplication::focusWidget(), search) << focusedName().toStdString();
        pressFocused(Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
        EXPECT_EQ(search->text(), QStringLiteral("8")) << "the scan went to " << focusedName().toStdString();
    }
    /// The designer's field of the line `name`.
    static QWidget* lineField(ReceiptDesignerScreen* designer, const QString& name) {
        for (QWidget* box : designer->findChildren<QWidget*>())
            if (box->isVisible() && box->property("designerLine").toString() == name) return box;
        return nullptr;
    }
};

TEST_F(DesignerKeysApp, TheKeysStayInTheDesignerAndGoBackToTheSaleWhenItCloses) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    QLineEdit* search = screen->searchField()->lineEdit();
    ReceiptDesignerScreen* designer = openTheDesigner();
    ASSERT_NE(designer, nullptr);
    // The owner clicks the shop's name line and types in it.
    const QString chosenLine = QStringLiteral("LocationName");
    QWidget* field = lineField(designer, chosenLine);
    ASSERT_NE(field, nullptr);
    clickAt(field);
    pump();
    ASSERT_EQ(QApplication::focusWidget(), field) << focusedName().toStdString();
    pressFocused(Qt::Key_M, Qt::NoModifier, QStringLiteral("M"));
    ASSERT_TRUE(textOf(field).endsWith(u'M')) << textOf(field).toStdString();

    // After each click the next key reaches the chosen line's field.
    const std::vector<std::pair<const char*, std::function<void()>>> clicks{
        {"Save",
         [&] {
             clickAt(shownChild(designer, QStringLiteral("designer.save")));
             ASSERT_TRUE(waitUntil([&] { return !designer->state().saving(); }, 10000));
         }},
        {"the other template item",
         [&] {
             QWidget* other = nullptr;
             for (auto* item : designer->findChildren<QAbstractButton*>())
                 if (item->isVisible() && item->objectName().startsWith(QStringLiteral("designer.item.")) &&
                     item->objectName() != QStringLiteral("designer.item.Invoice"))
                     other = item;
             ASSERT_NE(other, nullptr);
             clickAt(other);
         }},
    };
    for (const auto& [what, click] : clicks) {
        SCOPED_TRACE(what);
        click();
        if (HasFatalFailure()) return;
        processEventsWaiting(100);
        pump(10);
        QWidget* chosen = lineField(designer, chosenLine);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), chosen) << focusedName().toStdString();
        const QString before = textOf(chosen);
        pressFocused(Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        EXPECT_NE(textOf(chosen), before) << "the key went to " << focusedName().toStdString();
        EXPECT_EQ(search->text(), QString()) << "the key went to the sale below";
    }

    closeIntoTheSearch(designer, search);
}

TEST_F(DesignerKeysApp, ClosedWhileTheKeysWereNowhereItGivesThemToTheSearch) {
    NormalSaleScreen* screen = openTheShop();
    ASSERT_NE(screen, nullptr);
    QLineEdit* search = screen->searchField()->lineEdit();
    // The keys were nowhere when the designer opened.
    search->clearFocus();
    ReceiptDesignerScreen* designer = openTheDesigner();
    ASSERT_NE(designer, nullptr);
    closeIntoTheSearch(designer, search);
}

}  // namespace
}  // namespace vyk::test
