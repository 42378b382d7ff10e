// Where the keys land after the page changes under the cashier's hands: a
// sale screen switched from the quick-access dialog, the receipt designer
// pushed over the sale screen and closed again. The next scan (digits, then
// Enter) must reach the field of the page now shown, never a page below it
// or nowhere.
#include <QLineEdit>

#include "application/sale/quick_access_groups.h"
#include "minimart_sale_app.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/screens/shift/work_session_gate.h"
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

}  // namespace
}  // namespace vyk::test
