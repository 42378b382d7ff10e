/*
 * Takes a router over a QStackedWidget through go, push and pop to pin down how an overlay route
 * behaves. The push leaves the lower page current in the stack, while the new page is shown over
 * it at the stack's size and follows its resize. V1OverlayStack::isCovered must tell the two pages
 * apart until the pop clears it. Both factories keep their page in a QPointer, so the checks
 * notice when a page has been deleted.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "kit_test_support.h"
#include "ui/app_router.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

TEST(OverlayRouteTest, OverlayPageLiesOverThePageBelowUntilPopped) {
    AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
    QWidget window;
    window.resize(800, 600);
    auto* stack = new QStackedWidget(&window);
    stack->setGeometry(window.rect());
    QPointer<QWidget> below;
    QPointer<QWidget> over;
    AppRouter router(stack, {
                                {QStringLiteral("/pos"), [&](const RouteLocation&) -> QWidget* {
                                     below = new QLabel(QStringLiteral("sale"));
                                     return below;
                                 }},
                                {QStringLiteral("/settings/template"),
                                 [&](const RouteLocation&) -> QWidget* {
                                     over = new QLabel(QStringLiteral("designer"));
                                     return over;
                                 },
                                 true},
                            });
    window.show();
    router.go(QStringLiteral("/pos"));
    router.push(QStringLiteral("/settings/template"));
    test::pump();
    ASSERT_TRUE(below && over);
    EXPECT_EQ(router.depth(), 2);
    EXPECT_EQ(router.currentPath(), QStringLiteral("/settings/template"));
    EXPECT_EQ(stack->currentWidget(), below.data());  // still painted under the overlay
    EXPECT_TRUE(over->isVisible());
    EXPECT_EQ(over->geometry(), stack->rect());
    EXPECT_TRUE(V1OverlayStack::isCovered(below));
    EXPECT_FALSE(V1OverlayStack::isCovered(over));

    // Only the stack is resized; the page over it has to follow from 800 x 600 to 900 x 650.
    stack->resize(900, 650);
    test::pump();
    EXPECT_EQ(over->size(), QSize(900, 650));

    router.pop();
    test::pump();
    EXPECT_EQ(router.currentPath(), QStringLiteral("/pos"));
    EXPECT_EQ(stack->currentWidget(), below.data());
    EXPECT_FALSE(V1OverlayStack::isCovered(below));
    // The pop may delete the page or merely hide it: the pointer is then null or the page
    // invisible, and either passes.
    EXPECT_TRUE(!over || !over->isVisible());
    AppLog::reset();
}

}  // namespace
}  // namespace vyk
