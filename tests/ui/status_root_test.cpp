// The status parts inside the application root: the strips under every
// page, their place in the Tab chain, and the status routes.
#include <gtest/gtest.h>

#include <QListView>
#include <QTemporaryDir>

#include "application/providers/database_providers.h"
#include "data/local/pos_database.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/status/customer_display_screen.h"
#include "ui/screens/status/local_pending_screen.h"
#include "ui/screens/status/status_banners.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

TEST(StatusRootTest, StripsFollowThePageAndTheStatusRoutesOpenTheirScreens) {
    QTemporaryDir dir;
    const AppRoot::Options options = rootOptionsOnFreshDatabase(dir);
    AppRoot root({}, options);
    root.resize(1024, 700);
    root.show();
    ASSERT_TRUE(waitUntil([&] { return root.started(); }));
    ASSERT_NE(root.banners(), nullptr);

    root.router()->push(QStringLiteral("/orders/pending"));
    pump();
    auto* pending = qobject_cast<LocalPendingScreen*>(root.router()->currentPage());
    ASSERT_NE(pending, nullptr);
    // After the page's last control (the list) come the strips' buttons.
    QWidget* afterPage = pending->list()->nextInFocusChain();
    while (afterPage && pending->isAncestorOf(afterPage)) afterPage = afterPage->nextInFocusChain();
    EXPECT_EQ(afterPage, root.banners()->actions().first());

    // Escape goes back to the page below.
    pending->setFocus();
    press(pending, Qt::Key_Escape);
    pump();
    EXPECT_EQ(root.router()->depth(), 1);

    // One screen: the display is the pushed page.
    openCustomerDisplay(root.router()->currentPage());
    pump();
    if (QGuiApplication::screens().size() == 1) {
        EXPECT_NE(qobject_cast<CustomerDisplayScreen*>(root.router()->currentPage()), nullptr);
    }
}

}  // namespace
}  // namespace vyk::test
