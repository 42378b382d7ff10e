// The favourites screen and its product picker as widgets, by keys, against
// the demo store's legacy service; pictures in build/<preset>/screens/favorites.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "application/favorites/favorite_tile_model.h"
#include "application/favorites/favorites_screen_state.h"
#include "application/sale/product_search_index_provider.h"
#include "manage/favorite_groups_fixture.h"
#include "support/tab_walk.h"
#include "ui/screens/favorites/favorites_screen.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk::test {
namespace {

/// Renders `widget` to screens/favorites/<name>_<language>.png.
void saveFavoritesScreen(QWidget* widget, const QString& name, const QString& language) {
    // Lets pending events run first, so the picture shows the finished layout.
    pump();
    savePicture(widget, QStringLiteral("favorites"), name, language);
}

Product favoritesTestProduct(const QString& id, const QString& code, const QString& name) {
    Product product;
    product.productId = id;
    product.productCode = code;
    product.productName = name;
    return product;
}

// Puts the real screen on top of the fixture, with a product index of three known entries in place
// of a loaded one. The tests drive the widgets by object name and compare what the chips show with
// what the server holds.
class FavoritesScreenTest : public FavoriteGroupsTest {
protected:
    void SetUp() override {
        FavoriteGroupsTest::SetUp();
        // Replaces the container that the base SetUp made, since the index has to be among the
        // overrides when a container is built. The order of the entries matters: the tests take
        // row 0 of the picker for the phở and row 1 for the coffee.
        makeContainer({productSearchIndexProvider.overrideWithValue(ProductSearchIndex({
            favoritesTestProduct(kFavPho, QStringLiteral("SP00116"), QStringLiteral("Phở bò tái")),
            favoritesTestProduct(kFavCoffee, QStringLiteral("SP00139"), QStringLiteral("Cà phê sữa đá")),
            favoritesTestProduct(QStringLiteral("2024120500050000120"), QStringLiteral("SP00120"),
                                 QStringLiteral("Phở gà ta thả vườn nấu với nước dùng xương hầm tám tiếng")),
        }))});
    }
    // The frame owns the screen through its layout, so the pointer handed back is good only as
    // long as the returned frame lives. The screen also refers to the container, so the frame must
    // go before the container does.
    std::unique_ptr<QWidget> window(FavoritesScreen*& screen) {
        auto frame = std::make_unique<QWidget>();
        frame->resize(900, 600);
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new FavoritesScreen(*container, [this] { ++backs; });
        layout->addWidget(screen);
        frame->show();
        // Key focus needs an active window; without one the focus checks and key presses would not
        // reach the screen.
        frame->activateWindow();
        pump();
        return frame;
    }
    // Searches from the top-level window, because the prompt and the picker need not be children
    // of the screen. It looks again on every round, as the widget may be made only after the wait
    // has begun.
    QWidget* waitFor(QWidget* root, const QString& name) {
        QWidget* found = nullptr;
        waitUntil([&] {
            found = root->window()->findChild<QWidget*>(name);
            return found && found->isVisible();
        });
        return found;
    }
    /// Makes a list named `name` by keys and opens its product picker from
    /// its add tile; the picker's search field.
    QWidget* openThePickerOfANewList(FavoritesScreen* screen, const QString& name) {
        // This button belongs to the page without lists, so the helper works only on a store that
        // has none yet.
        screen->findChild<V1Button*>(QStringLiteral("favoritesAddFirst"))->click();
        auto* field = waitFor(screen, QStringLiteral("favoriteNameField"));
        if (!field) return nullptr;
        typeText(field->findChild<QLineEdit*>(), name);
        press(field->findChild<QLineEdit*>(), Qt::Key_Return);
        // Waits for the end of the save as well as for the chip, because a change asked while the
        // state is busy is turned away.
        if (!waitUntil([&] { return screen->chips().size() == 1 && !screen->state().busy(); })) return nullptr;
        screen->tiles()->setFocus();
        // In a list without products the add tile is the only one, so it sits at index 0.
        screen->tiles()->setCurrentIndex(screen->tileModel()->index(0));
        press(screen->tiles(), Qt::Key_Return);
        return waitFor(screen, QStringLiteral("favoritePickerSearch"));
    }
    // Asks the gateway past the notifier and its cache, so it shows what was really saved. A call
    // that fails gives an empty list, and each call adds to the gateway's read count.
    std::vector<FavouriteGroup> serverLists() {
        return awaitTask(gateway->getFavourites(at(DemoStore::kRestaurantId))).value.value_or(
            std::vector<FavouriteGroup>{});
    }

    // How often the screen has asked to go back.
    int backs = 0;
};

// Each language goes through the whole life of a list, from an empty store back to an empty store,
// so the next round finds the server as the first one did. The server is asked after the picker,
// the removal and the deletion, since a chip's text alone would not prove a save.
TEST_F(FavoritesScreenTest, ListsAreMadeRenamedAndFilledByKeys) {
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        signIn(DemoStore::kRestaurantId);
        // Keeps the server's answer away while the window is built, so the first picture is taken
        // before any read has finished.
        gateway->holdReads = true;
        FavoritesScreen* screen = nullptr;
        auto frame = window(screen);
        saveFavoritesScreen(frame.get(), QStringLiteral("loading"), lang);
        gateway->holdReads = false;
        // This page appears once the lists have loaded and there are none, so it also marks the
        // end of the load.
        auto* none = waitFor(screen, QStringLiteral("favoritesNone"));
        ASSERT_NE(none, nullptr);
        saveFavoritesScreen(frame.get(), QStringLiteral("empty"), lang);

        // Add a list: the prompt takes the name and Enter saves it.
        screen->findChild<V1Button*>(QStringLiteral("favoritesAddFirst"))->click();
        auto* field = waitFor(screen, QStringLiteral("favoriteNameField"));
        ASSERT_NE(field, nullptr);
        saveFavoritesScreen(frame.get(), QStringLiteral("name_prompt"), lang);
        // The named field wraps the line edit, and the keys have to go to the inner widget.
        QLineEdit* line = field->findChild<QLineEdit*>();
        typeText(line, QStringLiteral("Món hay gọi"));
        press(line, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return screen->chips().size() == 1 && !screen->state().busy(); }));
        // The number in brackets counts the list's products, none so far.
        EXPECT_EQ(screen->chips()[0]->text(), QStringLiteral("Món hay gọi (0)"));

        // The add tile opens the picker; typing without accents filters;
        // Down enters the list and Space ticks.
        screen->tiles()->setFocus();
        screen->tiles()->setCurrentIndex(screen->tileModel()->index(0));
        press(screen->tiles(), Qt::Key_Return);
        auto* search = waitFor(screen, QStringLiteral("favoritePickerSearch"));
        ASSERT_NE(search, nullptr);
        // Looked up from the window and not from the screen, for the same reason as in waitFor.
        auto* list = screen->window()->findChild<QListView*>(QStringLiteral("favoritePickerList"));
        EXPECT_EQ(list->model()->rowCount(), 3);
        typeText(search->findChild<QLineEdit*>(), QStringLiteral("pho bo"));
        // Both phở dishes contain "pho", but only "Phở bò tái" also has "bo", so one row of three
        // is left.
        EXPECT_EQ(list->model()->rowCount(), 1);
        press(search->findChild<QLineEdit*>(), Qt::Key_Down);
        press(list, Qt::Key_Space);
        // A tick changes the list at once; the chip counts it while the picker is still open,
        // before Done is pressed.
        ASSERT_TRUE(waitUntil([&] { return screen->chips()[0]->text().endsWith(QStringLiteral("(1)")); }));
        search->findChild<QLineEdit*>()->clear();
        pump();
        // The filter must be gone before the next step, which picks its row by its place in the
        // full list.
        EXPECT_EQ(list->model()->rowCount(), 3);
        // Row 1 of the unfiltered list is the coffee.
        list->setCurrentIndex(list->model()->index(1, 0));
        press(list, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return screen->chips()[0]->text().endsWith(QStringLiteral("(2)")); }));
        saveFavoritesScreen(frame.get(), QStringLiteral("picker"), lang);
        screen->window()->findChild<V1Button*>(QStringLiteral("favoritePickerDone"))->click();
        pump();
        ASSERT_EQ(serverLists().size(), 1u);
        // The products are stored in the order in which they were ticked.
        EXPECT_EQ(serverLists()[0].productIds, (QStringList{kFavPho, kFavCoffee}));
        // Two product tiles and the add tile.
        EXPECT_EQ(screen->tileModel()->rowCount(), 3);
        saveFavoritesScreen(frame.get(), QStringLiteral("lists"), lang);

        // F2 on the chip renames, keeping the products.
        screen->chips()[0]->setFocus();
        press(screen->chips()[0], Qt::Key_F2);
        field = waitFor(screen, QStringLiteral("favoriteNameField"));
        ASSERT_NE(field, nullptr);
        line = field->findChild<QLineEdit*>();
        // The prompt opens with the present name, so a rename starts from it and not from an empty
        // field.
        EXPECT_EQ(line->text(), QStringLiteral("Món hay gọi"));
        line->setText(QStringLiteral("Buổi sáng"));
        press(line, Qt::Key_Return);
        // The (2) shows that both products came through the rename.
        ASSERT_TRUE(waitUntil([&] { return screen->chips()[0]->text() == QStringLiteral("Buổi sáng (2)"); }));

        // Delete on a tile removes its product from the list.
        screen->tiles()->setFocus();
        // Now that the list has products, index 0 is the first of them, the phở, and no longer the
        // add tile. Deleting it leaves the coffee, as the server confirms below.
        screen->tiles()->setCurrentIndex(screen->tileModel()->index(0));
        press(screen->tiles(), Qt::Key_Delete);
        ASSERT_TRUE(waitUntil([&] { return screen->chips()[0]->text() == QStringLiteral("Buổi sáng (1)"); }));
        EXPECT_EQ(serverLists()[0].productIds, QStringList{kFavCoffee});

        // Delete on the chip asks; confirming deletes the last list.
        screen->chips()[0]->setFocus();
        press(screen->chips()[0], Qt::Key_Delete);
        // The question comes up after the key press, so its button is looked for until it is
        // visible.
        ASSERT_TRUE(waitUntil([&] {
            auto* yes = screen->window()->findChild<QAbstractButton*>(QStringLiteral("v1ConfirmYes"));
            return yes && yes->isVisible();
        }));
        saveFavoritesScreen(frame.get(), QStringLiteral("delete_question"), lang);
        screen->window()->findChild<QAbstractButton*>(QStringLiteral("v1ConfirmYes"))->click();
        // With the last list gone the screen returns to the page it began with.
        ASSERT_NE(waitFor(screen, QStringLiteral("favoritesNone")), nullptr);
        EXPECT_TRUE(serverLists().empty());

        press(screen, Qt::Key_Escape);
        // Escape on the screen itself calls the back callback exactly once.
        EXPECT_EQ(backs, 1);
        // Set back so that the next language can expect one call again.
        backs = 0;
        container->read(sessionProvider).set(std::nullopt);
    }
}

// A tap and a key press need different focus: after a tap the search keeps the keys, while Down
// moves them into the list. The test checks both, and then that typing in the list leads back to
// the search.
TEST_F(FavoritesScreenTest, ATappedPickerRowIsTickedOnceAndTheKeysStayInTheSearch) {
    signIn(DemoStore::kRestaurantId);
    FavoritesScreen* screen = nullptr;
    auto frame = window(screen);
    ASSERT_NE(waitFor(screen, QStringLiteral("favoritesNone")), nullptr);
    QWidget* search = openThePickerOfANewList(screen, QStringLiteral("Món hay gọi"));
    ASSERT_NE(search, nullptr);
    auto* list = screen->window()->findChild<QListView*>(QStringLiteral("favoritePickerList"));
    // The list must be laid out with its rows before the click, or the row's rectangle would have
    // no real position.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 3; }));

    // A tap ticks the row; the keys stay in the search, so a scan's Enter
    // does not tick it off again.
    clickAt(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return screen->chips()[0]->text().endsWith(QStringLiteral("(1)")); }));
    EXPECT_EQ(QApplication::focusWidget(), search->findChild<QLineEdit*>());
    // Sent to whichever widget has the focus, as a scanner's keys would be. Had the tap moved the
    // focus to the list, this Enter could act on the ticked row.
    pressFocused(Qt::Key_Return);
    pump();
    // Waits until no change is running, so that a wrong second toggle would have had time to turn
    // the count back to (0).
    ASSERT_TRUE(waitUntil([&] { return !screen->state().busy(); }));
    EXPECT_TRUE(screen->chips()[0]->text().endsWith(QStringLiteral("(1)")));

    // Typing while the list has the keys (reached by Down) goes on in the
    // search.
    press(search->findChild<QLineEdit*>(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), list);
    // The key goes to the list, which has to pass on both the letter and the focus: the search
    // then reads "c", with nothing lost.
    pressFocused(Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    EXPECT_EQ(search->findChild<QLineEdit*>()->text(), QStringLiteral("c"));
    EXPECT_EQ(QApplication::focusWidget(), search->findChild<QLineEdit*>());
}

// Two caches for the same store in each language: one that cannot be parsed, then one that parses
// but names products which the index does not hold.
TEST_F(FavoritesScreenTest, ABrokenCacheShowsItsErrorAndAMissingProductOnlyCounts) {
    for (const QString& lang : pictureLanguages()) {
        LanguageScope scope(lang);
        auto settings = container->read(settingsRepositoryProvider);
        settings->set(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId)), QStringLiteral("{broken"));
        signIn(DemoStore::kRestaurantId);
        FavoritesScreen* screen = nullptr;
        auto frame = window(screen);
        // The cast gives null for a missing widget and also for one that is not a label, so the
        // next line covers both.
        auto* error = qobject_cast<QLabel*>(waitFor(screen, QStringLiteral("favoritesError")));
        ASSERT_NE(error, nullptr);
        // A sentence in the screen's language; the parser's words go to the log.
        EXPECT_EQ(error->text(),
                  appL10n().pick(QStringLiteral("Lỗi: Không tải được danh sách ưa thích."),
                                 QStringLiteral("Error: The favourite lists could not be loaded."),
                                 QStringLiteral("Erreur: Impossible de charger les listes de favoris.")));
        EXPECT_EQ(log.count(QStringLiteral("ui"), QStringLiteral("favorite groups cache unreadable")), 1)
            << lang.toStdString();
        // The log lives as long as the test, so it is emptied here to let the next language count
        // from zero.
        log.lines().clear();
        saveFavoritesScreen(frame.get(), QStringLiteral("error"), lang);
        // The window goes before the sign-out, so the screen is no longer there to react to it.
        frame.reset();
        container->read(sessionProvider).set(std::nullopt);

        // A list whose products this terminal lacks: only the add tile, the
        // chip still counts every id.
        settings->set(favoritesGroupsKeyFor(at(DemoStore::kRestaurantId)),
                      QStringLiteral("[{\"favouriteId\":null,\"name\":\"Cũ\",\"productIds\":[\"x1\",\"x2\"]}]"));
        // Signed in only after the new cache is written, since the load reads it at that point.
        signIn(DemoStore::kRestaurantId);
        frame = window(screen);
        ASSERT_TRUE(waitUntil([&] { return screen->chips().size() == 1; }));
        EXPECT_EQ(screen->chips()[0]->text(), QStringLiteral("Cũ (2)"));
        // Neither x1 nor x2 is in the index, so no product tile is made and only the add tile is
        // left, while the chip above still says (2).
        EXPECT_EQ(screen->tileModel()->rowCount(), 1);
        frame.reset();
        container->read(sessionProvider).set(std::nullopt);
    }
}

// Tab reads the page as it stands: Back and "Add list" in the title bar,
// then each chip's name, ✎ and ✕, then the tiles. ✎ reached by Tab renames
// by Enter, and the keys stay on the renamed chip's ✎, the order kept.
TEST_F(FavoritesScreenTest, TabReachesEachChipsButtonsBeforeTheTilesAndKeepsThemAfterARename) {
    LanguageScope english(QStringLiteral("en"));
    signIn(DemoStore::kRestaurantId);
    FavoritesScreen* screen = nullptr;
    auto frame = window(screen);
    ASSERT_NE(waitFor(screen, QStringLiteral("favoritesNone")), nullptr);
    for (const QString& name : {QStringLiteral("Sáng"), QStringLiteral("Tối")}) {
        // The first list is added from the empty page's button and the second from the title bar,
        // because the empty page is gone once a chip exists.
        auto* add = screen->findChild<V1Button*>(screen->chips().isEmpty() ? QStringLiteral("favoritesAddFirst")
                                                                            : QStringLiteral("favoritesAddList"));
        ASSERT_NE(add, nullptr);
        clickAt(add);
        auto* field = waitFor(screen, QStringLiteral("favoriteNameField"));
        ASSERT_NE(field, nullptr);
        typeText(field->findChild<QLineEdit*>(), name);
        press(field->findChild<QLineEdit*>(), Qt::Key_Return);
        // One more than the chips on show: 0 + 1 for the first list, 1 + 1 for the second.
        const qsizetype lists = screen->chips().size() + 1;
        ASSERT_TRUE(waitUntil([&] { return screen->chips().size() == lists && !screen->state().busy(); }));
    }
    // Run before and after the rename, because the rename replaces the chips and could change the
    // tab order with them.
    const auto expectReadingOrder = [&] {
        // The chips a rebuild replaced go, as the application's event loop
        // deletes them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* back = screen->findChild<QWidget*>(QStringLiteral("favoritesBack"));
        ASSERT_NE(back, nullptr);
        // Gives the focus as the Tab key would, so the walk begins as it does for someone at the
        // keyboard.
        back->setFocus(Qt::TabFocusReason);
        pump();
        const TabWalk walk = walkTab(true);
        EXPECT_TRUE(walk.cameRound) << stopNames(walk.visited).toStdString() << " then "
                                    << stopName(walk.repeated).toStdString();
        QStringList order;
        for (const QPointer<QWidget>& w : walk.visited) {
            // The pointers turn null when their widget is deleted, so those are skipped. The
            // navigation strip's own stops are left out because the order checked here is that of
            // the page.
            if (w && !w->objectName().startsWith(QLatin1String("v1-nav-strip-"))) order << w->objectName();
        }
        // Compared as one string, so a failure shows the whole order at once and not just the
        // first difference.
        EXPECT_EQ(order.join(u' ').toStdString(),
                  "favoritesAddList favoritesChip_0 favoritesRename_0 favoritesDelete_0 favoritesChip_1 "
                  "favoritesRename_1 favoritesDelete_1 favoritesTiles")
            << stopNames(walk.visited).toStdString();
        for (const QPointer<QWidget>& w : walk.visited) {
            // Only the chips and their two buttons are tested for a focus ring.
            if (!w || !w->objectName().contains(QRegularExpression(QStringLiteral("^favorites(Chip|Rename|Delete)_"))))
                continue;
            w->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(showsFocusRing(w)) << stopName(w).toStdString();
        }
    };
    // A fatal failure inside the lambda ends only the lambda, so this wrapper is needed to end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(expectReadingOrder());

    // ✎ of the second list, reached by Tab, renames it by Enter.
    auto* rename = screen->findChild<V1Button*>(QStringLiteral("favoritesRename_1"));
    ASSERT_NE(rename, nullptr);
    screen->findChild<QWidget*>(QStringLiteral("favoritesBack"))->setFocus(Qt::TabFocusReason);
    // By the order above the button is six Tabs from Back, not counting the navigation strip. The
    // limit of 20 makes a button that cannot be reached fail the next check instead of looping
    // without end.
    for (int i = 0; i < 20 && keyHolder() != rename; ++i) pressFocused(Qt::Key_Tab);
    ASSERT_EQ(keyHolder(), rename);
    pressFocused(Qt::Key_Return);
    auto* field = waitFor(screen, QStringLiteral("favoriteNameField"));
    ASSERT_NE(field, nullptr);
    QLineEdit* line = field->findChild<QLineEdit*>();
    // Typing then replaces the old name instead of adding to it.
    line->selectAll();
    typeText(line, QStringLiteral("Trưa"));
    press(line, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        // The new name has to turn up at index 1, the place of the old one. Only the start is
        // compared, because the product count follows the name.
        return screen->chips().size() == 2 && screen->chips()[1]->text().startsWith(QStringLiteral("Trưa"));
    }));
    pump();
    // Looked up afresh through the new chip's parent: the button found earlier belonged to a chip
    // that the rename replaced, and a search from the screen could still meet that one under the
    // same name.
    EXPECT_EQ(keyHolder(), screen->chips()[1]->parentWidget()->findChild<V1Button*>(QStringLiteral("favoritesRename_1")))
        << stopName(keyHolder()).toStdString();
    expectReadingOrder();
}

// Tests the screen's state object without any widgets. The host's callbacks answer in place of the
// dialogs: the prompt gives blanks, the delete question is confirmed and the snack texts are
// collected in a list.
TEST_F(FavoritesScreenTest, OneChangeAtATimeAndFailuresEndInTheSnackBar) {
    LanguageScope english(QStringLiteral("en"));
    signIn(DemoStore::kRestaurantId);
    loaded();
    ASSERT_TRUE(awaitTask(notifier().addGroup(QStringLiteral("A"))).value);
    QStringList snacks;
    FavoritesScreenState state(notifier(), FavoritesScreenHost{
                                               .promptName = [](QString, QString) -> QCoro::Task<std::optional<QString>> {
                                                   // Three spaces, so the name is not empty until it is
                                                   // trimmed.
                                                   co_return QStringLiteral("   ");
                                               },
                                               .confirmDelete = [](QString) -> QCoro::Task<bool> { co_return true; },
                                               .snack = [&snacks](QString text) { snacks << text; }});
    // A name of blanks only does nothing.
    const int saves = gateway->saves;
    ASSERT_TRUE(awaitTask(state.addGroup()).value);
    // The task completes normally, so the unchanged save count is what shows that the blank name
    // was dropped.
    EXPECT_EQ(gateway->saves, saves);

    gateway->holdSaves = true;
    auto first = state.removeProduct(0, kFavPho);
    // Already true when the call returns, before the event loop has run, so a second key press
    // straight after the first finds the state busy.
    EXPECT_TRUE(state.busy());
    const auto second = awaitTask(state.run([this]() { return notifier().toggleProduct(0, kFavCoffee); }));
    // The second change is refused and not queued: its task ends at once with false while the
    // first still hangs, and no message is shown for it.
    EXPECT_EQ(second.value, std::optional<bool>(false));
    EXPECT_TRUE(snacks.isEmpty());
    gateway->holdSaves = false;
    ASSERT_TRUE(awaitTask(std::move(first)).value);
    // The mark must go once the change has ended, or every later one would be refused.
    EXPECT_FALSE(state.busy());

    // The server down: the offline text as the gateway words it.
    gateway = gatewayAt(QStringLiteral("http://127.0.0.1:1/ZaReva/rest/dravel/"));
    container->invalidate(maintenanceGatewayProvider);
    // The task has a value although the save failed: the state handles the failure itself and
    // tells the user through the snack callback.
    ASSERT_TRUE(awaitTask(state.removeProduct(0, kFavPho)).value);
    EXPECT_EQ(snacks, QStringList{QStringLiteral(
                          "This device is offline — a network connection is required to save changes.")});
    // The failed save is logged once, as blocked by the gateway's maintenance error.
    EXPECT_EQ(log.count(QStringLiteral("ui"), QStringLiteral("favorite groups update blocked (maintenance)")), 1);

    container->read(sessionProvider).set(std::nullopt);
    ASSERT_TRUE(awaitTask(state.removeProduct(0, kFavPho)).value);
    // The offline text is still in the list, so only the newest entry is compared.
    EXPECT_EQ(snacks.last(), QStringLiteral("Not signed in."));
}

}  // namespace
}  // namespace vyk::test
