// The shell around the screens: the first route, redirects and the
// navigation log, pages that fail to build, the full-screen rule over a
// window that may fail, the text-scale cap, guarded tasks and the resume of
// a counter device that takes too long.
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QStackedWidget>

#include "application/counter/counter_resume.h"
#include "application/providers/shell_providers.h"
#include "core/error_handling.h"
#include "ui/app_fullscreen.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/shell_fixture.h"
#include "ui/widgets/sale_text_scale.h"

namespace vyk {
namespace {

using test::Latch;
using test::start;
using test::waitUntil;

/// A window that records what it was asked and fails when told to.
class FakeWindow : public WindowControl {
public:
    QCoro::Task<void> setFullScreen(bool on) override {
        calls << (on ? QStringLiteral("full") : QStringLiteral("normal"));
        if (failNext) {
            failNext = false;
            throw std::runtime_error("window manager refused");
        }
        co_return;
    }
    QCoro::Task<void> maximize() override {
        calls << QStringLiteral("maximize");
        co_return;
    }
    QStringList calls;
    bool failNext = false;
};

class RouterTest : public test::ShellFixture {
protected:
    AppRouter& router() {
        if (!_router) {
            std::vector<AppRouter::Route> routes;
            for (const char* path : {"/login", "/location", "/pos", "/restaurant", "/settings"}) {
                routes.push_back({QString::fromLatin1(path), [this](const RouteLocation& location) -> QWidget* {
                                      lastQuery = location.query;
                                      return new QLabel(location.path);
                                  }});
            }
            routes.push_back({QStringLiteral("/broken"),
                              [](const RouteLocation&) -> QWidget* { throw std::runtime_error("page exploded"); }});
            _router = std::make_unique<AppRouter>(&stack, std::move(routes));
            _router->setRedirect([this](const RouteLocation& location) -> std::optional<QString> {
                if (location.path != QLatin1String("/restaurant")) return std::nullopt;
                return restaurantRouteRedirect(session());
            });
        }
        return *_router;
    }
    QStringList navLines() { return logLines().filter(QStringLiteral(" nav ")); }

    QStackedWidget stack;
    std::unique_ptr<AppRouter> _router;
    QMap<QString, QString> lastQuery;
};

TEST_F(RouterTest, GoReplacesPushAndPopStackAndEveryStepIsLogged) {
    router().go(QStringLiteral("/login"));
    router().push(QStringLiteral("/settings?section=server"));
    EXPECT_EQ(router().currentPath(), QStringLiteral("/settings"));
    EXPECT_EQ(lastQuery.value(QStringLiteral("section")), QStringLiteral("server"));
    router().pop();
    EXPECT_EQ(router().currentPath(), QStringLiteral("/login"));
    router().go(QStringLiteral("/location"));
    EXPECT_EQ(router().depth(), 1);
    const QStringList lines = navLines();
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("push /login")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("push /settings")));  // the name stops at "?"
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("pop /settings")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("replace /login → /location")));
}

TEST_F(RouterTest, TheRestaurantRouteLeadsToQuickSaleWithoutTableService) {
    router().go(QStringLiteral("/restaurant"));  // no session: no redirect
    EXPECT_EQ(router().currentPath(), QStringLiteral("/restaurant"));
    Session shop;
    shop.accountId = QStringLiteral("1");
    shop.locationId = QStringLiteral("2");
    shop.locationFeatureGroups = QStringList{QStringLiteral("retail")};
    container->read(sessionProvider).set(shop);
    router().go(QStringLiteral("/restaurant"));
    EXPECT_EQ(router().currentPath(), QStringLiteral("/pos"));
}

TEST_F(RouterTest, APageThatThrowsBecomesTheDarkNoticeAndIsLogged) {
    router().go(QStringLiteral("/broken"));
    QWidget* page = router().currentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("ReleaseErrorArea"));
    auto* notice = page->findChild<QLabel*>(QStringLiteral("ReleaseErrorText"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("An error occurred while drawing this area; it has been logged"));
    const QStringList errors = logLines().filter(QStringLiteral(" E qt"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("page exploded")));
    // The notice in each language: the page thrown again in it.
    for (const QString& language : test::pictureLanguages()) {
        test::LanguageScope scope(language);
        router().go(QStringLiteral("/broken"));
        QWidget* shown = router().currentPage();
        ASSERT_NE(shown, nullptr);
        shown->resize(480, 200);
        test::saveShellScreen(shown, QStringLiteral("error_area"));
    }
}

TEST_F(RouterTest, FullScreenFollowsTheSettingOnInsideRoutesAndSurvivesAFailingWindow) {
    auto window = std::make_shared<FakeWindow>();
    router().go(QStringLiteral("/login"));
    AppFullscreen fullscreen(router(), window);
    router().go(QStringLiteral("/location"));
    EXPECT_TRUE(window->calls.isEmpty());  // no setting yet: the window is left alone

    window->failNext = true;
    fullscreen.setFullscreenSetting(true);  // inside: full screen, refused once
    ASSERT_TRUE(waitUntil([&] { return fullscreen.idle(); }));
    EXPECT_EQ(window->calls, QStringList{QStringLiteral("full")});
    EXPECT_FALSE(fullscreen.appliedFullScreen());
    EXPECT_FALSE(logLines().filter(QStringLiteral("set window fullscreen=true failed")).isEmpty());

    router().go(QStringLiteral("/login"));  // outside: nothing applied to take back
    router().go(QStringLiteral("/pos"));    // inside again: tried again, now it works
    ASSERT_TRUE(waitUntil([&] { return fullscreen.idle(); }));
    EXPECT_TRUE(fullscreen.appliedFullScreen());
    router().go(QStringLiteral("/login"));
    fullscreen.setFullscreenSetting(false);
    router().go(QStringLiteral("/pos"));  // off: maximised on inside routes
    ASSERT_TRUE(waitUntil([&] { return fullscreen.idle(); }));
    EXPECT_EQ(window->calls, (QStringList{QStringLiteral("full"), QStringLiteral("full"), QStringLiteral("normal"),
                                          QStringLiteral("maximize")}));
}

TEST(TextScaleTest, TheRootCapsTheTextScaleAt23Over17) {
    QTemporaryDir dir;
    const AppRoot::Options options = test::rootOptionsOnFreshDatabase(dir);
    AppRoot root({}, options);
    setSystemTextScale(2.0);
    EXPECT_DOUBLE_EQ(root.textScale(), 23.0 / 17.0);
    setSystemTextScale(0.8);
    EXPECT_DOUBLE_EQ(root.textScale(), 0.8);
    setSystemTextScale(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return root.started(); }));
}

TEST_F(RouterTest, AnErrorEscapingAStartedTaskIsLoggedNotThrown) {
    Latch later;
    auto failing = [](Latch& latch) -> QCoro::Task<void> {
        co_await latch.wait();
        throw std::runtime_error("timer callback failed");
    };
    startGuarded(failing(later));
    later.open();  // resumes it outside the caller, as a timer would
    ASSERT_TRUE(waitUntil([&] { return !logLines().filter(QStringLiteral("uncaught zone error")).isEmpty(); }));
    runGuardedNow([] { throw std::logic_error("handler failed"); });
    const QStringList zone = logLines().filter(QStringLiteral(" E zone"));
    ASSERT_EQ(zone.size(), 2);
    EXPECT_TRUE(zone[0].contains(QStringLiteral("timer callback failed")));
}

TEST_F(RouterTest, ACounterDeviceRestoreThatEndsLateSetsNothing) {
    Latch latch;
    auto wantedAtEnd = std::make_shared<std::optional<bool>>();
    neighbours.hooks->restoreCounterDeviceSession =
        [&latch, wantedAtEnd](std::function<bool()> stillWanted) -> QCoro::Task<std::optional<Session>> {
        co_await latch.wait();
        *wantedAtEnd = stillWanted();
        Session kept;
        kept.accountId = QStringLiteral("1");
        kept.locationId = QStringLiteral("2");
        co_return kept;
    };
    auto pending = start(resumeCounterDevice(*container, std::chrono::milliseconds(20)));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_EQ(*pending.value(), std::nullopt);
    EXPECT_FALSE(logLines().filter(QStringLiteral("counter device resume failed")).isEmpty());
    latch.open();
    ASSERT_TRUE(waitUntil([&] { return wantedAtEnd->has_value(); }));
    EXPECT_FALSE(**wantedAtEnd);
    EXPECT_FALSE(neighbours.called(QStringLiteral("startSyncEngine")));
}

TEST_F(RouterTest, AResumedCounterDeviceOpensItsSaleRoute) {
    neighbours.hooks->restoreCounterDeviceSession =
        [](std::function<bool()> stillWanted) -> QCoro::Task<std::optional<Session>> {
        Q_UNUSED(stillWanted);
        Session kept;
        kept.accountId = QStringLiteral("1");
        kept.locationId = QStringLiteral("2");
        kept.locationType = QStringLiteral("2");
        co_return kept;
    };
    auto pending = start(resumeCounterDevice(*container, std::chrono::milliseconds(1000)));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_EQ(*pending.value(), QStringLiteral("/restaurant"));
    EXPECT_TRUE(neighbours.called(QStringLiteral("startSyncEngine")));
    EXPECT_TRUE(neighbours.called(QStringLiteral("startPeriodicPull")));
}

}  // namespace
}  // namespace vyk
