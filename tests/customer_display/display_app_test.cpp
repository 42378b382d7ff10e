// The whole application on two screens: at the minimart's normal sale
// screen, quick access's "Turn on 2nd screen" opens the customer display on
// the customer's screen; the cashier's page keeps the keyboard, and a code
// typed and entered at the counter shows on the display.
#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QWindow>

#include "application/sale/quick_access_groups.h"
#include "core/money_format.h"
#include "domain/json.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/screens/status/customer_display_screen.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

class DisplayAppTest : public test::MinimartSaleApp {
protected:
    DisplayAppTest() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}
};

TEST_F(DisplayAppTest, TurnOn2ndScreenOpensTheDisplayThereAndItFollowsTheCounter) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json";
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(root->screen(), QGuiApplication::screens()[0]);
    const int depth = root->router()->depth();

    test::pressShownButton(root->window(), QStringLiteral("pos-bottom-quick"));
    const QString secondScreen = QStringLiteral("quick-%1").arg(static_cast<int>(QuickAccessAction::secondScreen));
    ASSERT_TRUE(test::waitShownChild(root->window(), secondScreen));
    test::pressShownButton(root->window(), secondScreen);
    ASSERT_TRUE(test::waitUntil([&] { return root->customerDisplay()->window() != nullptr; }));
    auto* display = qobject_cast<CustomerDisplayScreen*>(root->customerDisplay()->window());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->screen(), QGuiApplication::screens()[1]);
    EXPECT_TRUE(display->showsWelcome());
    // The sale screen stays the page, and its window keeps the keyboard.
    EXPECT_EQ(root->router()->depth(), depth);
    EXPECT_EQ(root->router()->currentPath(), QStringLiteral("/pos/normal"));
    EXPECT_EQ(QApplication::activeWindow(), root->window());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(screen->isAncestorOf(QApplication::focusWidget()));

    // A code entered at the counter shows on the customer's screen.
    screen->searchField()->lineEdit()->setFocus();
    ASSERT_NO_FATAL_FAILURE(sellOneByKeys(screen, QStringLiteral("SP00001")));
    test::pump();
    EXPECT_FALSE(display->showsWelcome());
    EXPECT_EQ(display->list()->model()->rowCount(), 1);
    EXPECT_EQ(display->totalText(), fmtMoney(cart().amount) + QStringLiteral(" đ"));
    EXPECT_EQ(display->windowHandle() && display->windowHandle()->isActive(), false);
    AppLog::flush();
    test::pump();
    EXPECT_EQ(sink->lines().filter(QStringLiteral("push /customer-display")).size(), 1);
}

}  // namespace
}  // namespace vyk
