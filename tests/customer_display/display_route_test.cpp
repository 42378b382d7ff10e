// "/customer-display" inside the application root with two screens: the
// route opens the display window on the customer's screen and leaves the
// cashier's page and focus where they were; the navigation is logged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "core/app_log.h"
#include "core/current_sale.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "data/local/pos_database.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/status/customer_display_screen.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

// The path, page and focus are recorded before the push and compared afterwards, which is how the
// test shows that "/customer-display" is answered with a window and not with a page.
TEST(DisplayRouteTest, TheRouteOpensTheWindowOnTheOtherScreenAndKeepsThePage) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json";
    auto sink = std::make_shared<testing::CapturingLogSink>();
    // Installed before the root exists, so that the route pushes made below land in this sink and
    // can be counted at the end.
    AppLog::install(sink, {}, std::chrono::hours(1));
    QTemporaryDir dir;
    const AppRoot::Options options = rootOptionsOnFreshDatabase(dir);
    {
        // The root lives in a block of its own: it has to be destroyed before the search for
        // leftover display windows that follows the block.
        AppRoot root({}, options);
        root.setGeometry(QGuiApplication::screens()[0]->geometry().adjusted(0, 0, -100, -100));
        root.show();
        root.activateWindow();
        // The path, page and focus are read only once the root has started and pending events have
        // run; earlier values could still change by themselves.
        ASSERT_TRUE(waitUntil([&] { return root.started(); }));
        pump();
        const QString firstPath = root.router()->currentPath();
        QWidget* firstPage = root.router()->currentPage();
        QWidget* focused = QApplication::focusWidget();

        root.router()->push(QStringLiteral("/customer-display"));
        pump(10);
        QWidget* display = root.customerDisplay()->window();
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->screen(), QGuiApplication::screens()[1]);
        EXPECT_EQ(display->geometry(), QGuiApplication::screens()[1]->geometry());
        // The push added nothing to the page stack, so going back from here cannot land on a
        // display page.
        EXPECT_EQ(root.router()->depth(), 1);
        EXPECT_EQ(root.router()->currentPath(), firstPath);
        EXPECT_EQ(root.router()->currentPage(), firstPage);
        EXPECT_EQ(QApplication::focusWidget(), focused);

        // Again (the menu entry pressed twice): still the one window.
        openCustomerDisplay(firstPage);
        pump();
        // The same pointer means that the second opening kept the window, where closing it and
        // making another would fail.
        EXPECT_EQ(root.customerDisplay()->window(), display);
        // Counted over the whole application, since a second window unknown to customerDisplay()
        // would slip past the pointer check.
        int windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<CustomerDisplayScreen*>(top) && top->isVisible()) ++windows;
        EXPECT_EQ(windows, 1);

        // It follows the cart.
        auto* screen = qobject_cast<CustomerDisplayScreen*>(display);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->showsWelcome());
        SaleLine line;
        line.id = QStringLiteral("L1");
        line.productName = QStringLiteral("Bia Sài Gòn Xanh lon 330ml");
        line.quantity = Decimal(2);
        line.amount = Decimal(30000);
        auto& sale = root.container()->read(currentSaleProvider);
        sale.document().details = {line};
        sale.document().amount = Decimal(30000);
        // The document is edited in place through a reference, which by itself tells no one;
        // bump() announces the change.
        sale.bump();
        pump();
        EXPECT_FALSE(screen->showsWelcome());
        EXPECT_EQ(screen->totalText(), fmtMoney(Decimal(30000)) + QStringLiteral(" đ"));

        AppLog::flush();
        pump();
        // Two lines: the direct push and openCustomerDisplay(), which takes the same route even
        // while the window is open.
        const QStringList opened = sink->lines().filter(QStringLiteral("push /customer-display"));
        EXPECT_EQ(opened.size(), 2) << sink->lines().join('\n').toStdString();
    }
    // The root took its window with it.
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<CustomerDisplayScreen*>(top), nullptr);
    // Done after the root is gone, so that lines logged during its destruction still reach this
    // test's sink.
    AppLog::reset();
}

}  // namespace
}  // namespace vyk::test
