// The store list screen on the demo store: one store opened without a tap,
// and when that is refused, the card and the reason stay on screen.
#include "application/sign_in/store_selection.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "support/tab_walk.h"
#include "ui/shell_fixture.h"
#include "widgets/kit_test_support.h"

#include <QApplication>
#include <QLineEdit>

namespace vyk {
namespace {

using test::waitUntil;

class LocationScreenTest : public test::ShellFixture {
protected:
    std::unique_ptr<LocationSelectScreen> makeScreen() {
        auto screen =
            std::make_unique<LocationSelectScreen>(*container, [this](const QString& route) { routes << route; });
        screen->resize(1024, 640);
        screen->show();
        return screen;
    }
    QStringList routes;
};

TEST_F(LocationScreenTest, ARefusedOnlyStoreShowsItsCardAndTheReason) {
    signInAs(QStringLiteral("thungan"));  // one store, and staff must use their PIN there
    auto screen = makeScreen();
    ASSERT_TRUE(waitUntil([&] { return !screen->errorBannerText().isEmpty(); }, 10000));
    EXPECT_TRUE(
        screen->errorBannerText().startsWith(QStringLiteral("The store's PIN counter setting could not be read.")));
    EXPECT_EQ(screen->cards().size(), 1u);
    EXPECT_FALSE(screen->busyOverlayShown());
    EXPECT_TRUE(routes.isEmpty());
    // The same in each language, each on a screen of its own.
    for (const QString& language : test::pictureLanguages()) {
        test::LanguageScope scope(language);
        auto shown = makeScreen();
        ASSERT_TRUE(waitUntil([&] { return !shown->errorBannerText().isEmpty(); }, 10000));
        test::saveShellScreen(shown.get(), QStringLiteral("location_refused"));
    }
}

TEST_F(LocationScreenTest, SearchFoldsAccentsAndMatchesTheAddressToo) {
    signInAs(QStringLiteral("owner"));
    auto screen = makeScreen();
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 2u; }, 10000));
    struct Case {
        QString query;
        std::size_t cards;
    };
    const Case cases[] = {
        {QStringLiteral("Phở SÀI"), 1}, {QStringLiteral("pho sai"), 1},   {QStringLiteral("hai ba trung"), 1},
        {QStringLiteral("   "), 2},     {QStringLiteral("anh 12 le"), 1}, {QStringLiteral("zzz"), 0},
    };
    for (const Case& c : cases) {
        screen->setQuery(c.query);
        EXPECT_EQ(screen->cards().size(), c.cards) << c.query.toStdString();
    }
    // Nothing found, in each language, each on a screen of its own.
    for (const QString& language : test::pictureLanguages()) {
        test::LanguageScope scope(language);
        auto shown = makeScreen();
        ASSERT_TRUE(waitUntil([&] { return shown->cards().size() == 2u; }, 10000));
        shown->setQuery(QStringLiteral("zzz"));
        test::saveShellScreen(shown.get(), QStringLiteral("location_no_match"));
    }
}

// Tab from the search walks the cards in reading order and comes round,
// Backtab the same way back; Enter on a card reached by Tab opens its store.
TEST_F(LocationScreenTest, TabWalksTheCardsInReadingOrderAndEnterOpensOne) {
    signInAs(QStringLiteral("owner"));
    auto screen = makeScreen();
    ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 2u; }, 10000));
    test::pump(5);
    QLineEdit* search = screen->findChild<QLineEdit*>();
    ASSERT_TRUE(search);
    search->setFocus(Qt::OtherFocusReason);
    test::pump(2);
    ASSERT_TRUE(search->hasFocus());
    const std::vector<LocationCard*> cards = screen->cards();
    const test::TabWalk forward = test::walkTab(true, 10);
    EXPECT_TRUE(forward.cameRound) << test::stopNames(forward.visited).toStdString();
    ASSERT_EQ(forward.visited.size(), 2) << test::stopNames(forward.visited).toStdString();
    EXPECT_EQ(forward.visited[0], cards[0]);
    EXPECT_EQ(forward.visited[1], cards[1]);
    const test::TabWalk backward = test::walkTab(false, 10);
    EXPECT_TRUE(backward.cameRound);
    ASSERT_EQ(backward.visited.size(), 2);
    EXPECT_EQ(backward.visited[0], cards[1]);

    search->setFocus(Qt::OtherFocusReason);
    test::press(search, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), cards[0]);
    EXPECT_TRUE(test::showsFocusRing(cards[0]));
    test::press(cards[0], Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !routes.isEmpty(); }, 10000)) << "Enter on the card opened nothing";
}

}  // namespace
}  // namespace vyk
