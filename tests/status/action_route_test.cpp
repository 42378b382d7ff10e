// Action routes: a route that runs its opener in place of showing a page
// (the customer display's window) still writes its navigation line; when the
// opener declines or throws, the route's page shows as usual.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "ui/app_router.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// Says what the customer display route's opener does when the router runs it: report success,
// report that it did not open, or throw.
enum class DisplayOpener { opens, declines, throws };

class ActionRouteTest : public ::testing::Test {
protected:
    void SetUp() override { AppLog::install(sink, {}, std::chrono::hours(1)); }
    // The router goes first: it holds a pointer to the stack and may still write log lines, so the
    // log is taken down after it.
    void TearDown() override {
        router.reset();
        AppLog::reset();
    }

    // Each page is a label showing its own path, so a test can tell from the text which route was
    // built. Only the third route has an opener, and it reads the `opener` field when it is run,
    // so a test picks the behaviour by setting the field before it navigates.
    void makeRouter() {
        auto page = [](const RouteLocation& location) -> QWidget* { return new QLabel(location.path); };
        std::vector<AppRouter::Route> routes{{QStringLiteral("/pos"), page}, {QStringLiteral("/orders"), page}};
        routes.push_back({QStringLiteral("/customer-display"), page, false, [this](const RouteLocation& location) {
                              // Noted before the throw or the return, so a call is counted
                              // whatever its outcome.
                              asked << location.location;
                              if (opener == DisplayOpener::throws) throw std::runtime_error("no window system");
                              return opener == DisplayOpener::opens;
                          }});
        router = std::make_unique<AppRouter>(&stack, std::move(routes));
        // The count runs on through the whole test, so a check compares it with a value taken
        // earlier.
        QObject::connect(router.get(), &AppRouter::changed, [this] { ++changes; });
    }
    // The log is flushed and the event loop run before the sink is read; without both, lines just
    // written could be missing from the result.
    QStringList navLines() {
        AppLog::flush();
        test::pump();
        return sink->lines().filter(QStringLiteral(" nav "));
    }

    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    QStackedWidget stack;
    std::unique_ptr<AppRouter> router;
    DisplayOpener opener = DisplayOpener::opens;
    QStringList asked;
    int changes = 0;
};

TEST_F(ActionRouteTest, AnOpenerThatOpensLeavesThePagesAndStillLogsTheNavigation) {
    makeRouter();
    router->go(QStringLiteral("/pos"));
    router->push(QStringLiteral("/orders"));
    QWidget* orders = router->currentPage();
    const int changesBefore = changes;

    // All three ways of navigating start from /orders, and each has to run the opener while
    // leaving the stack, the path and the page as they were.
    router->push(QStringLiteral("/customer-display"));
    router->replace(QStringLiteral("/customer-display"));
    router->go(QStringLiteral("/customer-display"));

    EXPECT_EQ(asked, QStringList(3, QStringLiteral("/customer-display")));
    EXPECT_EQ(router->depth(), 2);
    EXPECT_EQ(router->currentPath(), QStringLiteral("/orders"));
    EXPECT_EQ(router->currentPage(), orders);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(changes, changesBefore);
    const QStringList lines = navLines();
    // Two lines come from reaching /orders and three from the opener calls, so the opener's are at
    // indexes 2 to 4. The `go` reads as a replace, just like the line before it.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("push /customer-display")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("replace /orders → /customer-display")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("replace /orders → /customer-display")));
}

TEST_F(ActionRouteTest, AnOpenerThatDeclinesOrThrowsShowsTheRoutesPage) {
    struct Case {
        DisplayOpener opener;
        int errors;
    };
    // Both cases end on the route's page; the number is how many error lines the log gets, none
    // for a refusal and one for a throw.
    for (const Case& c : {Case{DisplayOpener::declines, 0}, Case{DisplayOpener::throws, 1}}) {
        AppLog::flush();
        // The sink is shared by both passes, so it is emptied for the second to count only its own
        // two navigation lines and its own error.
        sink->batches.clear();
        opener = c.opener;
        makeRouter();
        router->go(QStringLiteral("/pos"));
        router->push(QStringLiteral("/customer-display"));
        EXPECT_EQ(router->depth(), 2);
        EXPECT_EQ(router->currentPath(), QStringLiteral("/customer-display"));
        auto* page = qobject_cast<QLabel*>(router->currentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->text(), QStringLiteral("/customer-display"));
        const QStringList lines = navLines();
        ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("push /customer-display")));
        const QStringList errors = sink->lines().filter(QStringLiteral("running route /customer-display"));
        EXPECT_EQ(errors.size(), c.errors) << sink->lines().join('\n').toStdString();
        // Back goes to the page below, as from any pushed page.
        router->pop();
        EXPECT_EQ(router->currentPath(), QStringLiteral("/pos"));
    }
}

}  // namespace
}  // namespace vyk
