// The table layout screen over a real database and table-order store, with a
// layout gateway held in memory so a change can be caught while it runs.
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>

#include "application/container/provider_container.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "application/table_layout/table_layout_state.h"
#include "domain/gateway/maintenance_gateway.h"
#include "domain/repository/restaurant_repository.h"
#include "l10n/app_localizations.h"
#include "restaurant_fixture.h"
#include "support/screen_pictures.h"
#include "ui/screens/table_layout/table_layout_screen.h"
#include "ui/screens/table_layout/table_tile_grid.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_nav_strip.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

/// Areas and tables saved in memory; calls wait while `hold` is set.
class MemoryLayoutGateway : public MaintenanceGateway {
public:
    // The new id is built before `value_or` looks at the option, so `ids` moves on even when an
    // existing area is saved and its own id is returned. Areas and tables share the counter: a new
    // area followed by a new table gives NA1 and NT2.
    QCoro::Task<QString> saveArea(PosIdentity, QString, QString, AreaSaveOptions options) override {
        co_await held();
        co_return options.areaId.value_or(QStringLiteral("NA%1").arg(++ids));
    }
    QCoro::Task<void> deleteArea(PosIdentity, QString) override { co_await held(); }
    // The name is recorded after the wait, so while a save is held `names` does not have it yet.
    // An edit passes its id in `options.tableId` and gets it back; a new table gets the next NT
    // id.
    QCoro::Task<QString> saveTable(PosIdentity, QString, std::int64_t, QString name, QString,
                                   TableSaveOptions options) override {
        co_await held();
        names.append(name);
        co_return options.tableId.value_or(QStringLiteral("NT%1").arg(++ids));
    }
    QCoro::Task<void> deleteTable(PosIdentity, QString) override { co_await held(); }
    QCoro::Task<std::vector<FavouriteGroup>> getFavourites(PosIdentity) override { co_return {}; }
    QCoro::Task<QString> saveFavourite(PosIdentity, std::optional<QString>, QString, QStringList, QString,
                                       FavouriteSaveOptions) override {
        co_return QString();
    }
    QCoro::Task<void> deleteFavourite(PosIdentity, QString) override { co_return; }
    QCoro::Task<std::vector<InvoiceTemplateRecord>> getInvoiceTemplates(PosIdentity) override { co_return {}; }
    QCoro::Task<QString> saveInvoiceTemplate(PosIdentity, QString, std::optional<QString>, QString, QString,
                                             QString) override {
        co_return QString();
    }

    // Counts the call first and then waits, so a test that sees `calls` go up knows the change is
    // under way and not finished. The wait looks at `hold` about every 5 ms through the event
    // loop, so clearing `hold` has no effect until the test processes events again.
    QCoro::Task<void> held() {
        ++calls;
        while (hold) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    // Set it before the action that should be caught; a call already past `held()` is not stopped
    // by it.
    bool hold = false;
    int calls = 0;
    int ids = 0;
    QStringList names;
};

// Runs what is already queued, in up to ten short rounds. A round ends early when nothing is
// pending, so this is no fixed delay; for results that come from a timer or a coroutine use
// `waitForTableLayout`.
void pumpTableLayout(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Polls `done` for up to five seconds while events run, and asks once more at the end so that a
// condition met in the last slice still counts. `done` is called many times and must not change
// anything. A caller that ignores the result goes on after a timeout, and its next check fails
// instead.
template <typename Done>
bool waitForTableLayout(Done done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        vyk::test::processEventsWaiting(20);
    return done();
}

// Sends the press and the release straight to `target`, without the window system, so the test
// does not depend on which window is active. Both go to the same pointer, so the widget must still
// exist after it has handled the press.
void pressOn(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class TableLayoutScreenTest : public RestaurantFixture {
protected:
    // The base goes first because `database`, `engine` and `session` below come from it. The
    // overrides must be in place before anything is read from the container, so that the screen
    // and the test meet the same database and the same in-memory gateway.
    void SetUp() override {
        RestaurantFixture::SetUp();
        applyAppLocale(QLocale(QStringLiteral("en")));
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            syncEngineProvider.overrideWithValue(engine),
            posTokenProvider.overrideWithValue(7),
            maintenanceGatewayProvider.overrideWith(
                [this](const Ref&) -> std::shared_ptr<MaintenanceGateway> { return gateway; }),
        });
        // The restaurant repository depends on the session's location, so the session is set
        // before a test asks for the repository or opens the screen.
        container->read(sessionProvider).set(*session);
    }
    // The screen was built on a reference to the container, so it goes first; the container holds
    // the base's database and engine, so it goes before the base is torn down. The locale belongs
    // to the whole application and is put back to English for the next test.
    void TearDown() override {
        screen.reset();
        container.reset();
        applyAppLocale(QLocale(QStringLiteral("en")));
        RestaurantFixture::TearDown();
    }

    // The keyboard test leans on this layout: T1 is the tile the grid starts on, and T2, occupied
    // through the open order O1, is one Right press away.
    void seedLayout() {
        auto layout = container->read(restaurantRepositoryProvider);
        layout->upsertArea(Area{QStringLiteral("A1"), QStringLiteral("Tầng trệt")});
        layout->upsertArea(Area{QStringLiteral("A2"), QStringLiteral("Sân thượng")});
        layout->upsertTable(DiningTable{QStringLiteral("T1"), QStringLiteral("A1"), QStringLiteral("Bàn 1"), 6});
        layout->upsertTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2"), 4});
        layout->upsertTable(
            DiningTable{QStringLiteral("T3"), QStringLiteral("A1"), QStringLiteral("Bàn VIP góc cửa sổ"), 0});
        layout->upsertTable(DiningTable{QStringLiteral("T9"), QStringLiteral("A2"), QStringLiteral("ST1"), 2});
        openOrder(QStringLiteral("O1"), QStringLiteral("T2"), {dish(QStringLiteral("L1"), 1)});
    }

    // The new screen is built before the assignment drops the old one, so a test that opens again
    // calls `screen.reset()` first and never has two screens on one container. The pump handles
    // the first events only; tests that need the tiles wait for them afterwards.
    void open(QSize size = QSize(900, 560)) {
        screen = std::make_unique<TableLayoutScreen>(*container, [this] { ++backs; });
        screen->resize(size);
        screen->show();
        pumpTableLayout();
    }

    // Null when no prompt is open, which is how the tests tell that one was closed or refused. The
    // screen must exist.
    QWidget* overlay() const { return V1OverlayStack::of(screen.get())->top(); }
    // Pumps first, so that pending layout and paint work is done before the picture is taken.
    bool shot(const QString& name, const QString& language) {
        pumpTableLayout();
        return savePicture(screen.get(), QStringLiteral("tables"), name, language);
    }

    // The container's override hands out this same object, so a test can switch `hold` and read
    // `calls` while the screen is using it.
    std::shared_ptr<MemoryLayoutGateway> gateway = std::make_shared<MemoryLayoutGateway>();
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<TableLayoutScreen> screen;
    int backs = 0;
};

// Area A1 is written under the fixture's location, then the session moves to location M with all
// else copied unchanged. The container must give out another repository, and a screen opened after
// that must read through the new one and find no areas.
TEST_F(TableLayoutScreenTest, TheRepositoryFollowsTheSessionsLocation) {
    auto layout = container->read(restaurantRepositoryProvider);
    layout->upsertArea(Area{QStringLiteral("A1"), QStringLiteral("Tầng trệt")});
    Session elsewhere = *session;
    elsewhere.locationId = QStringLiteral("M");
    container->read(sessionProvider).set(elsewhere);
    EXPECT_NE(container->read(restaurantRepositoryProvider), layout);
    open();
    EXPECT_TRUE(screen->state().areas().empty()) << "the other store's area is not shown";
}

TEST_F(TableLayoutScreenTest, TilesByKeyboardAndNothingStartsWhileAChangeRuns) {
    seedLayout();
    open();
    // Waits for the tiles and for the open order on T2, so both the layout and the occupied state
    // are shown to reach the screen from the store.
    ASSERT_TRUE(waitForTableLayout([&] { return screen->grid()->count() == 4 && screen->state().isOccupied(QStringLiteral("T2")); }));
    // Each language: the tiles, then Enter edits the current table.
    for (const QString& language : pictureLanguages()) {
        // Locale first, then a fresh screen, so that the picture shows a screen built in that
        // language from the start.
        applyAppLocale(QLocale(language));
        screen.reset();
        open();
        waitForTableLayout([&] { return screen->grid()->count() == 4; });
        screen->grid()->setFocus();
        EXPECT_TRUE(shot(QStringLiteral("layout"), language));

        pressOn(screen->grid(), Qt::Key_Enter);
        pumpTableLayout();
        ASSERT_NE(overlay(), nullptr);
        auto* name = overlay()->findChild<V1TextInput*>(QStringLiteral("tableNameField"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Bàn 1"));
        // The prompt's own labels are English in every language.
        const QStringList labels{QStringLiteral("Table name"), QStringLiteral("Seats"), QStringLiteral("Save")};
        // The prompt's wording is spread over labels and buttons, so the texts of both are
        // gathered before the expected ones are looked up. The match is on the whole text, not a
        // part of it.
        QStringList shown;
        for (auto* label : overlay()->findChildren<QLabel*>()) shown << label->text();
        for (auto* button : overlay()->findChildren<V1Button*>()) shown << button->text();
        for (const QString& text : labels) EXPECT_TRUE(shown.contains(text)) << text.toStdString();
        EXPECT_TRUE(shot(QStringLiteral("edit_table"), language));
        // The prompt has taken the focus, so the key goes to the focused widget and not to the
        // grid. Each round ends with no prompt open, which the next one needs.
        pressOn(QApplication::focusWidget(), Qt::Key_Escape);
        pumpTableLayout();
        EXPECT_EQ(overlay(), nullptr) << "Escape leaves the prompt";
    }
    // Back to English, because the refusal message below is compared word for word.
    applyAppLocale(QLocale(QStringLiteral("en")));
    screen.reset();
    open();
    waitForTableLayout([&] { return screen->grid()->count() == 4; });

    // Enter edits the current table, Escape leaves the prompt.
    screen->grid()->setFocus();
    pressOn(screen->grid(), Qt::Key_Enter);
    pumpTableLayout();
    ASSERT_NE(overlay(), nullptr);
    pressOn(QApplication::focusWidget(), Qt::Key_Escape);
    pumpTableLayout();
    EXPECT_EQ(overlay(), nullptr);

    // Delete on an occupied table: refused with the message.
    pressOn(screen->grid(), Qt::Key_Right);
    pressOn(screen->grid(), Qt::Key_Delete);
    pumpTableLayout();
    EXPECT_EQ(screen->state().lastMessage(), QStringLiteral("The table is occupied — it cannot be deleted."));

    // Insert adds a table; while it is being saved, chips and tiles are off.
    gateway->hold = true;
    // `hold` is already set, but the prompt still opens: the gateway is not called until Save is
    // clicked.
    pressOn(screen->grid(), Qt::Key_Insert);
    pumpTableLayout();
    ASSERT_NE(overlay(), nullptr);
    overlay()->findChild<V1TextInput*>(QStringLiteral("tableNameField"))->setText(QStringLiteral("Bàn 17"));
    overlay()->findChild<V1TextInput*>(QStringLiteral("tableSeatsField"))->setText(QStringLiteral("4"));
    overlay()->findChild<V1Button*>(QStringLiteral("promptSave"))->click();
    // The count reaches 1 with this save because the refused Delete never got to the gateway;
    // `deleteTable` would have counted in `held()` too.
    ASSERT_TRUE(waitForTableLayout([&] { return gateway->calls == 1; }));
    EXPECT_TRUE(screen->state().busy());
    EXPECT_FALSE(screen->grid()->isEnabled());
    EXPECT_FALSE(screen->areaStrip()->isEnabled());
    // The key is sent to the grid itself although it is disabled. The first prompt closed on Save,
    // so a null overlay here means that no new one came up.
    pressOn(screen->grid(), Qt::Key_Insert);
    pumpTableLayout();
    EXPECT_EQ(overlay(), nullptr) << "no second prompt while busy";
    gateway->hold = false;
    // The held save looks at `hold` again when its short sleep ends, and then the new table has to
    // be stored and shown. That takes several turns of the event loop, hence a wait for the fifth
    // tile.
    ASSERT_TRUE(waitForTableLayout([&] { return screen->grid()->count() == 5; }));
    EXPECT_TRUE(screen->grid()->isEnabled());
    EXPECT_EQ(gateway->names, QStringList{QStringLiteral("Bàn 17")});
}

// In each language the prompt is opened and the screen dropped without saving, so the store still
// has no area for the next round or for the English part that follows.
TEST_F(TableLayoutScreenTest, WithoutAreasTheScreenOffersTheFirstOne) {
    for (const QString& language : pictureLanguages()) {
        applyAppLocale(QLocale(language));
        open(QSize(700, 420));
        EXPECT_TRUE(shot(QStringLiteral("empty"), language));
        screen->findChild<V1Button*>(QStringLiteral("addAreaEmpty"))->click();
        pumpTableLayout();
        ASSERT_NE(overlay(), nullptr);
        EXPECT_TRUE(shot(QStringLiteral("add_area"), language));
        screen.reset();
    }
    applyAppLocale(QLocale(QStringLiteral("en")));
    open(QSize(700, 420));
    screen->findChild<V1Button*>(QStringLiteral("addAreaEmpty"))->click();
    pumpTableLayout();
    ASSERT_NE(overlay(), nullptr);
    // The spaces around the name are part of the test: the area must come back as "Tầng 2" without
    // them, and be selected by the id the gateway gave it.
    overlay()->findChild<V1TextInput*>(QStringLiteral("areaNameField"))->setText(QStringLiteral(" Tầng 2 "));
    overlay()->findChild<V1Button*>(QStringLiteral("promptSave"))->click();
    ASSERT_TRUE(waitForTableLayout([&] { return screen->state().areas().size() == 1; }));
    EXPECT_EQ(screen->state().areas().front().areaName, QStringLiteral("Tầng 2"));
    EXPECT_EQ(screen->state().selectedAreaId(), screen->state().areas().front().areaId);
    // With the prompt closed after the save, Escape on the screen itself calls the back callback,
    // which `backs` counts.
    pressOn(screen.get(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

}  // namespace
}  // namespace vyk::test
