// The restaurant menu's favourite lists: taken from the favourite lists'
// notifier on a real database, kept while they load again, reloaded once
// after a favourite tab is picked.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "application/container/provider_container.h"
#include "application/favorites/favorite_groups_provider.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/restaurant/restaurant_browse_state.h"
#include "application/restaurant/restaurant_menu_favorites.h"
#include "domain/repository/settings_repository.h"
#include "restaurant_fixture.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

// Keeps the order of the lists, so comparing the result checks their sequence as well as their
// names.
QStringList menuFavoriteNames(const std::vector<FavouriteGroup>& lists) {
    QStringList names;
    for (const FavouriteGroup& list : lists) names << list.name;
    return names;
}

// Adds a provider container on the base fixture's database, so the favourites come through the
// application's own providers. Tests fill the cache first and create the favourites themselves,
// which decides what the first load finds.
class RestaurantMenuFavoritesTest : public RestaurantFixture {
protected:
    // The base has to run first: it makes the database handed to the container and the session
    // that is dereferenced below.
    void SetUp() override {
        RestaurantFixture::SetUp();
        // No server: a list missing from this terminal's cache reads as none.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            maintenanceGatewayProvider.overrideWith(
                [](const Ref&) -> std::shared_ptr<MaintenanceGateway> { return nullptr; }),
        });
        // The cache key comes from the session's identity, so the container must know the same
        // session before any list is read.
        container->read(sessionProvider).set(*session);
    }
    // Takes things down against the order of building: the favourites use the container, and the
    // container uses the database that belongs to the base.
    void TearDown() override {
        favorites.reset();
        container.reset();
        RestaurantFixture::TearDown();
    }

    // Writes the lists straight into the settings under the key of the signed-in store. Each call
    // replaces the stored value, so adding a list means passing the earlier ones again.
    void cacheLists(const std::vector<FavoriteGroup>& lists) {
        container->read(settingsRepositoryProvider)
            ->set(favoritesGroupsKeyFor(session->identity()), encodeFavoriteGroups(lists));
    }

    // Keeps the event loop running in short turns until the condition holds or three seconds are
    // over. The condition is asked once more at the end, so a change during the last turn still
    // counts.
    template <typename Done>
    bool waitMenuFavorites(Done done) {
        QDeadlineTimer deadline(3000);
        while (!done() && !deadline.hasExpired())
            vyk::test::processEventsWaiting(10);
        return done();
    }

    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<RestaurantMenuFavorites> favorites;
};

// Checks the rule alone, without a container or database: shownFor takes the notifier's state and
// the lists now shown, and returns those to show next. Only a load in progress keeps the old ones;
// an error or an empty result clears them.
TEST(RestaurantMenuFavoritesRules, ListsShownForEachStateOfTheNotifier) {
    const std::vector<FavouriteGroup> shown = {{"F0", "Cũ", {"P1"}}};
    // A state starts out as loading, which is why every finished state here has to switch that
    // off.
    FavoriteGroupsState loaded;
    loaded.isLoading = false;
    loaded.value = std::vector<FavoriteGroup>{{QStringLiteral("F1"), QStringLiteral("Món chính"), {"P2", "P9"}},
                                              {std::nullopt, QStringLiteral("Uống"), {}}};
    FavoriteGroupsState reloading;  // a reload began: no value yet
    FavoriteGroupsState failed;
    failed.isLoading = false;
    failed.error = QStringLiteral("broken cache");
    FavoriteGroupsState none;
    none.isLoading = false;
    none.value = std::vector<FavoriteGroup>{};

    struct Case {
        const char* name;
        const FavoriteGroupsState* state;
        QStringList names;
    };
    const Case cases[] = {
        {"loaded lists replace the shown ones", &loaded, {"Món chính", "Uống"}},
        {"a reload keeps the shown lists", &reloading, {"Cũ"}},
        {"a failed load shows none", &failed, {}},
        {"a store without lists shows none", &none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(menuFavoriteNames(RestaurantMenuFavorites::shownFor(*c.state, shown)), c.names);
    }
    // Looks past the names at the conversion itself: product ids keep their order, and a list
    // without an id gets an empty string.
    const auto lists = RestaurantMenuFavorites::shownFor(loaded, shown);
    EXPECT_EQ(lists[0].id, QStringLiteral("F1"));
    EXPECT_EQ(lists[0].productIds, QStringList({"P2", "P9"}));
    EXPECT_EQ(lists[1].id, QString());  // never saved on the server
}

TEST_F(RestaurantMenuFavoritesTest, ShowsTheStoresCachedListsInTheirOrder) {
    cacheLists({{QStringLiteral("F1"), QStringLiteral("Món chính"), {"P1"}},
                {QStringLiteral("F2"), QStringLiteral("Đồ uống"), {"P3", "P4"}}});
    // Created after the cache is filled, so its first load already finds both lists.
    favorites = std::make_unique<RestaurantMenuFavorites>(*container);
    ASSERT_TRUE(waitMenuFavorites([this] { return favorites->lists().size() == 2; }));
    EXPECT_EQ(menuFavoriteNames(favorites->lists()), QStringList({"Món chính", "Đồ uống"}));
}

TEST_F(RestaurantMenuFavoritesTest, AStoreWithoutListsShowsNone) {
    favorites = std::make_unique<RestaurantMenuFavorites>(*container);
    // Waits for the end of loading rather than for an empty list, which would also be true before
    // anything was read and would prove nothing.
    ASSERT_TRUE(waitMenuFavorites([this] { return !container->read(favoriteGroupsProvider).state().isLoading; }));
    EXPECT_TRUE(favorites->lists().empty());
}

// Starts with one list, writes a second one into the cache behind the notifier's back, then picks
// a favourite tab. The count must go from 1 to 2 without touching 0.
TEST_F(RestaurantMenuFavoritesTest, AFavouriteTabReloadsTheListsAfterTheFrameWithoutDroppingThem) {
    cacheLists({{QStringLiteral("F1"), QStringLiteral("Món chính"), {"P1"}}});
    favorites = std::make_unique<RestaurantMenuFavorites>(*container);
    ASSERT_TRUE(waitMenuFavorites([this] { return favorites->lists().size() == 1; }));
    RestaurantBrowseState browse;
    // The test makes this connection itself, as the browse state only announces the pick and does
    // not know who reloads.
    QObject::connect(&browse, &RestaurantBrowseState::favoriteTabPicked, favorites.get(),
                     &RestaurantMenuFavorites::reloadAfterFrame);
    // Another terminal added a list meanwhile.
    cacheLists({{QStringLiteral("F1"), QStringLiteral("Món chính"), {"P1"}},
                {QStringLiteral("F2"), QStringLiteral("Tráng miệng"), {"P2"}}});
    // Notes the count at each change signal, so even a short moment with no lists would leave a 0
    // here, although the final count looks right.
    std::vector<std::size_t> seen;
    QObject::connect(favorites.get(), &RestaurantMenuFavorites::changed,
                     [this, &seen] { seen.push_back(favorites->lists().size()); });

    // Tab 0 stands before the lists, so tab 1 is the first favourite list, index 0.
    browse.selectMenuTab(1, true, {});
    EXPECT_EQ(favorites->lists().size(), 1u);  // not before the next frame
    ASSERT_TRUE(waitMenuFavorites([this] { return favorites->lists().size() == 2; }));
    EXPECT_EQ(browse.favoriteIndex(), 0);
    // The tabs never fell back to the categories while the lists reloaded.
    for (std::size_t size : seen) EXPECT_GT(size, 0u);
}

// The second argument tells whether the tabs are favourites. For categories the tab number is the
// position in the given names, so tab 1 is Phở and no signal is sent.
TEST_F(RestaurantMenuFavoritesTest, OnlyAFavouriteTabAsksForAReload) {
    RestaurantBrowseState browse;
    int picked = 0;
    QObject::connect(&browse, &RestaurantBrowseState::favoriteTabPicked, [&picked] { ++picked; });
    browse.selectMenuTab(1, false, {"Cà phê", "Phở"});
    EXPECT_EQ(picked, 0);
    EXPECT_EQ(browse.menuCategory(), QStringLiteral("Phở"));
    // Tab 0 of the favourites asks for a reload too, although it stands for no single list and
    // leaves the index empty.
    browse.selectMenuTab(0, true, {});
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(browse.favoriteIndex(), std::nullopt);
}

}  // namespace
}  // namespace vyk::test
