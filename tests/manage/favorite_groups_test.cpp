// The favourite lists of a store against the demo store's legacy service on
// 127.0.0.1, cached in a real database file.
#include "manage/favorite_groups_fixture.h"

namespace vyk::test {
namespace {

// With no cached lists the first sign-in has to ask the server, and the answer is written to the
// settings. The second store has its cache filled before the sign-in, so its load finds the lists
// there.
TEST_F(FavoriteGroupsTest, ListsComeFromTheServerOnceThenFromTheCache) {
    // Another terminal made a list on the server.
    ASSERT_TRUE(awaitTask(gateway->saveFavourite(at(DemoStore::kRestaurantId), std::nullopt, QStringLiteral("Sáng"),
                                                 {kFavPho}, QStringLiteral("x"), {}))
                    .value);
    signIn(DemoStore::kRestaurantId);
    EXPECT_EQ(favoriteNames(loaded()), QStringList{QStringLiteral("Sáng")});
    EXPECT_EQ(gateway->reads, 1);
    // The owner is the account id and the location id joined by a dot.
    EXPECT_EQ(setting(QStringLiteral("favorites.groups.owner")), kFavAccount + u'.' + DemoStore::kRestaurantId);
    const auto cached = setting(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId)));
    ASSERT_TRUE(cached);
    // The server chooses the id, so the JSON is checked on either side of it: the start up to the
    // id's opening quote, then the end from the name onwards.
    EXPECT_TRUE(cached->startsWith(QStringLiteral("[{\"favouriteId\":\"")));
    EXPECT_TRUE(cached->endsWith(QStringLiteral("\"name\":\"Sáng\",\"productIds\":[\"") + kFavPho +
                                 QStringLiteral("\"]}]")));

    // "[]" is a store with every list deleted: the server is not asked.
    container->read(settingsRepositoryProvider)->set(favoritesGroupsKeyFor(at(DemoStore::kMinimartId)), "[]");
    signIn(DemoStore::kMinimartId);
    EXPECT_TRUE(loaded().value->empty());
    // Still the one read of the first store, so the second was served from its cache alone.
    EXPECT_EQ(gateway->reads, 1);
}

// Starts a change while the list read is held. Had the change worked on the state before the load,
// it would have saved and cached its own list without the server's.
TEST_F(FavoriteGroupsTest, AChangeAskedDuringTheLoadWaitsForItAndKeepsTheServersLists) {
    ASSERT_TRUE(awaitTask(gateway->saveFavourite(at(DemoStore::kRestaurantId), std::nullopt, QStringLiteral("Sáng"),
                                                 {kFavPho}, QStringLiteral("x"), {}))
                    .value);
    gateway->holdReads = true;
    signIn(DemoStore::kRestaurantId);
    // Called for its effect: reading the provider starts the load that the next line waits for.
    notifier();
    spinUntil([this] { return gateway->reads == 1; });
    auto add = notifier().addGroup(QStringLiteral("Món hay gọi"));
    int steps = 0;
    // A plain delay: the condition turns true at its 21st test, after 20 rounds of 5 ms, about 100
    // ms in which a change that did not wait would have reached the server.
    waitFavorites([&steps] { return ++steps > 20; });
    EXPECT_EQ(gateway->saves, 1) << "only the set-up save so far";
    gateway->holdReads = false;
    ASSERT_TRUE(awaitTask(std::move(add)).value);
    // The server's list comes first and the new one is appended, which shows that the change began
    // from the loaded lists.
    EXPECT_EQ(favoriteNames(notifier().state()), (QStringList{QStringLiteral("Sáng"), QStringLiteral("Món hay gọi")}));
    // The cache must hold the same lists as the state, or the next start would show something
    // else.
    EXPECT_EQ(decodeFavoriteGroups(*setting(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId)))),
              *notifier().state().value);
}

// A cache that cannot be parsed counts as a failed load, not as an empty store. A change made on
// top of it would overwrite lists that nobody has seen, so it ends in an error, with nothing sent
// and the stored text left as it was.
TEST_F(FavoriteGroupsTest, AfterAFailedLoadAChangeIsRefusedAndTheCacheKept) {
    for (const QString& lang : {QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("fr")}) {
        LanguageScope scope(lang);
        const QString broken = QStringLiteral("{not json");
        container->read(settingsRepositoryProvider)->set(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId)), broken);
        signIn(DemoStore::kRestaurantId);
        EXPECT_TRUE(loaded().hasError());
        const auto refused = awaitTask(notifier().addGroup(QStringLiteral("X")));
        EXPECT_EQ(favoriteFailureText(refused.error),
                  lang == u"vi"   ? QStringLiteral("Không tải được danh sách ưa thích.")
                  : lang == u"fr" ? QStringLiteral("Impossible de charger les listes de favoris.")
                                  : QStringLiteral("The favourite lists could not be loaded."));
        EXPECT_EQ(gateway->saves, 0);
        EXPECT_EQ(setting(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId))), broken);
        // Signs out so that the next language begins with a sign-in of its own and not with this
        // round's failed state.
        container->read(sessionProvider).set(std::nullopt);
    }
}

// The edits of the other terminal go through the gateway directly, past the notifier, so its state
// and cache are out of date until the refresh.
TEST_F(FavoriteGroupsTest, OpeningTheScreenReloadsFromTheServerSoAnotherTerminalsEditIsKept) {
    signIn(DemoStore::kRestaurantId);
    loaded();
    ASSERT_TRUE(awaitTask(notifier().addGroup(QStringLiteral("Món hay gọi"))).value);
    // The id comes from the server with the first save; the edits below need it to reach the same
    // list.
    const QString mine = *(*notifier().state().value)[0].favouriteId;
    // Another terminal adds a list and a product to ours.
    ASSERT_TRUE(awaitTask(gateway->saveFavourite(at(DemoStore::kRestaurantId), std::nullopt, QStringLiteral("Tối"), {},
                                                 QStringLiteral("x"), {}))
                    .value);
    // With an id given, the save replaces that list's name and products instead of adding a list.
    ASSERT_TRUE(awaitTask(gateway->saveFavourite(at(DemoStore::kRestaurantId), mine, QStringLiteral("Món hay gọi"),
                                                 {kFavPho}, QStringLiteral("x"), {}))
                    .value);

    ASSERT_TRUE(awaitTask(notifier().refreshFromServer()).value);
    const auto& shown = *notifier().state().value;
    // Searched by id, because the refresh may return the lists in another order than the one they
    // were made in.
    const auto ours = std::find_if(shown.begin(), shown.end(), [&](const FavoriteGroup& g) { return g.favouriteId == mine; });
    ASSERT_NE(ours, shown.end());
    EXPECT_EQ(ours->productIds, QStringList{kFavPho});
    // The index is worked out before the toggle starts; the iterator points into the state that
    // the toggle changes and is not used after it.
    ASSERT_TRUE(awaitTask(notifier().toggleProduct(static_cast<int>(ours - shown.begin()), kFavCoffee)).value);
    const auto server = awaitTask(gateway->getFavourites(at(DemoStore::kRestaurantId))).value;
    ASSERT_TRUE(server);
    ASSERT_EQ(server->size(), 2u);
    for (const FavouriteGroup& group : *server) {
        if (group.id == mine) {
            // A change made from the old state would have sent the coffee alone and dropped the
            // phở that the other terminal added.
            EXPECT_EQ(group.productIds, (QStringList{kFavPho, kFavCoffee}));
        }
    }
    EXPECT_EQ(favoriteNames(notifier().state()).size(), 2);
    EXPECT_TRUE(favoriteNames(notifier().state()).contains(QStringLiteral("Tối")));
}

// The refresh still completes with a value when the server cannot be reached: the failure goes to
// the log and the lists on show stay.
TEST_F(FavoriteGroupsTest, ARefreshThatFailsKeepsTheCachedLists) {
    signIn(DemoStore::kRestaurantId);
    loaded();
    ASSERT_TRUE(awaitTask(notifier().addGroup(QStringLiteral("Món hay gọi"))).value);
    // Nobody listens on port 1 of this computer.
    gateway = gatewayAt(QStringLiteral("http://127.0.0.1:1/ZaReva/rest/dravel/"));
    // The provider already holds the working gateway, so it must be built again to pick up the
    // swapped member.
    container->invalidate(maintenanceGatewayProvider);
    ASSERT_TRUE(awaitTask(notifier().refreshFromServer()).value);
    EXPECT_EQ(favoriteNames(notifier().state()), QStringList{QStringLiteral("Món hay gọi")});
    // The flag has to fall on the failing path too, or the lists would seem to be refreshing for
    // good.
    EXPECT_FALSE(notifier().state().refreshing);
    EXPECT_EQ(log.count(QStringLiteral("ui"), QStringLiteral("favorite groups refresh failed, keeping cache")), 1);
}

// The store is changed while a save hangs. The change must finish for the store whose lists it was
// made on, not for the one signed in when the answer arrives.
TEST_F(FavoriteGroupsTest, AChangeIsStoredUnderTheStoreItBeganAt) {
    signIn(DemoStore::kRestaurantId);
    loaded();
    ASSERT_TRUE(awaitTask(notifier().addGroup(QStringLiteral("Phở"))).value);
    gateway->holdSaves = true;
    auto toggle = notifier().toggleProduct(0, kFavPho);
    // Adding the list was save 1, so 2 means that the toggle is now held in the gateway.
    spinUntil([this] { return gateway->saves == 2; });
    signIn(DemoStore::kMinimartId);
    gateway->holdSaves = false;
    ASSERT_TRUE(awaitTask(std::move(toggle)).value);
    // Read from the settings, because the notifier has moved on to the other store.
    const auto restaurant = decodeFavoriteGroups(*setting(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId))));
    ASSERT_EQ(restaurant.size(), 1u);
    EXPECT_EQ(restaurant[0].productIds, QStringList{kFavPho});
    // The minimart shows its own lists, untouched by the restaurant's change.
    EXPECT_TRUE(loaded().value->empty());
    // This store may have no cache entry at all, hence the empty default.
    EXPECT_FALSE(setting(favoritesGroupsKeyFor(at(DemoStore::kMinimartId))).value_or(QString()).contains(kFavPho));
}

TEST_F(FavoriteGroupsTest, ChangesFollowTheListRules) {
    signIn(DemoStore::kRestaurantId);
    loaded();
    ASSERT_TRUE(awaitTask(notifier().addGroup(QStringLiteral("A"))).value);
    // The products over the four toggles: phở; phở, coffee; coffee; coffee, phở. Taking one out
    // and putting it back therefore moves it behind the others.
    ASSERT_TRUE(awaitTask(notifier().toggleProduct(0, kFavPho)).value);
    ASSERT_TRUE(awaitTask(notifier().toggleProduct(0, kFavCoffee)).value);
    // In the list twice: it moves to the end.
    ASSERT_TRUE(awaitTask(notifier().toggleProduct(0, kFavPho)).value);
    ASSERT_TRUE(awaitTask(notifier().toggleProduct(0, kFavPho)).value);
    EXPECT_EQ((*notifier().state().value)[0].productIds, (QStringList{kFavCoffee, kFavPho}));
    const int saves = gateway->saves;
    // An index equal to the number of lists does nothing.
    ASSERT_TRUE(awaitTask(notifier().renameGroup(1, QStringLiteral("B"))).value);
    ASSERT_TRUE(awaitTask(notifier().toggleProduct(1, kFavPho)).value);
    ASSERT_EQ(notifier().state().value->size(), 1u);
    // The two calls with an index past the end completed normally but sent nothing.
    EXPECT_EQ(gateway->saves, saves);
    const auto renamed = awaitTask(notifier().renameGroup(0, QStringLiteral("B")));
    ASSERT_TRUE(renamed.value) << favoriteFailureText(renamed.error).toStdString();
    ASSERT_EQ(notifier().state().value->size(), 1u) << notifier().state().isLoading;
    EXPECT_EQ((*notifier().state().value)[0].name, QStringLiteral("B"));
    // A rename sends the whole list, so the products and their order must come through it
    // unchanged.
    EXPECT_EQ((*notifier().state().value)[0].productIds, (QStringList{kFavCoffee, kFavPho}));
    ASSERT_TRUE(awaitTask(notifier().deleteGroup(0)).value);
    EXPECT_TRUE(notifier().state().value->empty());
    EXPECT_TRUE(awaitTask(gateway->getFavourites(at(DemoStore::kRestaurantId))).value->empty());

    container->read(sessionProvider).set(std::nullopt);
    // The refusal arrives as the task's error, and the call itself does not throw.
    EXPECT_EQ(favoriteFailureText(awaitTask(notifier().addGroup(QStringLiteral("C"))).error),
              FavoriteGroupsNotifier::kNotLoggedIn);
}

TEST_F(FavoriteGroupsTest, AnUnreachableServerFallsBackToTheOldSingleList) {
    // Swapped before the favourites are first read, so no provider has to be invalidated.
    gateway = gatewayAt(QStringLiteral("http://127.0.0.1:1/ZaReva/rest/dravel/"));
    auto settings = container->read(settingsRepositoryProvider);
    // The old key holds one bare array of ids, here a string and the number 116; the number comes
    // out as the text "116" below.
    settings->set(QStringLiteral("favorites.productIds"), QStringLiteral("[\"") + kFavPho + "\",116]");
    signIn(DemoStore::kRestaurantId);
    const auto& state = loaded();
    ASSERT_EQ(state.value->size(), 1u);
    // The fallback list has no server id, which is why the delete below needs no server.
    EXPECT_EQ((*state.value)[0], (FavoriteGroup{std::nullopt, QStringLiteral("Ưa thích"), {kFavPho, "116"}}));
    // Without an id it is removed here only.
    ASSERT_TRUE(awaitTask(notifier().deleteGroup(0)).value);
    EXPECT_TRUE(notifier().state().value->empty());

    // Once any store's lists were written, the old keys no longer count.
    container->read(sessionProvider).set(std::nullopt);
    settings->set(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId)), QString());
    signIn(DemoStore::kRestaurantId);
    // The old key still holds its two products and the server is still out of reach, so an empty
    // result means that the old list was passed over.
    EXPECT_TRUE(loaded().value->empty());
}

}  // namespace
}  // namespace vyk::test

namespace vyk::test {
namespace {

// The user name sent with a save is the session's own string: the save must
// give back every reference it takes, or the session's copy is freed under it.
TEST_F(FavoriteGroupsTest, ASaveLeavesTheSessionsUserNameShared) {
    Session session;
    session.accountId = kFavAccount;
    session.accountNo = QStringLiteral("DEMO01");
    session.locationId = DemoStore::kRestaurantId;
    // Made at run time so that the string has a counted buffer. A literal has none and never
    // reports itself as detached, so the checks below could not fail.
    session.username = QString::fromUtf8("quanly");
    const QString held = session.username;
    container->read(sessionProvider).set(session);
    // Drops the local session's reference, so that it cannot hide a missing one later.
    session = Session{};
    loaded();
    ASSERT_FALSE(held.isDetached());  // the signed-in session holds it too
    ASSERT_TRUE(awaitTask(notifier().addGroup(QStringLiteral("Món hay gọi"))).value);
    // With held and the session as the holders, one reference released too often would leave a
    // count of one, and held would report itself as detached.
    EXPECT_FALSE(held.isDetached());
    EXPECT_EQ(container->read(sessionProvider).state()->username, QStringLiteral("quanly"));
}

}  // namespace
}  // namespace vyk::test
