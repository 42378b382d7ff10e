// The restaurant screen over a real database and table-order store: keys
// alone reach a table and its menu, Enter in the search never pays, Escape
// empties the search before it locks, a swipe changes the area and a mouse
// drag does not; and its pictures in Vietnamese and English.
#include <algorithm>
#include <set>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QScrollEvent>

#include "application/container/provider_container.h"
#include "application/providers/code_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/sale/sale_screen_neighbours.h"
#include "ui/screens/orders/invoice_lookup_view.h"
#include <QLabel>
#include "data/remote/api_config.h"
#include "application/providers/master_data_providers.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "application/providers/database_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "application/favorites/favorite_group.h"
#include "application/restaurant/restaurant_browse_actions.h"
#include "application/restaurant/restaurant_browse_state.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "application/restaurant/restaurant_tile_models.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "application/providers/sale_providers.h"
#include "domain/repository/restaurant_repository.h"
#include "domain/repository/settings_repository.h"
#include "l10n/app_localizations.h"
#include "application/restaurant/save_chain.h"
#include "gated_store.h"
#include "restaurant_fixture.h"
#include "support/screen_pictures.h"
#include "support/scripted_sale_completion.h"
#include "ui/screens/restaurant/restaurant_menu_pages.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_screen_bars.h"
#include "ui/screens/restaurant/restaurant_side_workspaces.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/screens/restaurant/browse_buttons.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/screens/restaurant/tile_animations.h"
#include "ui/widgets/counter_lock_marks.h"
#include "widgets/bar_narrowing.h"
#include "widgets/picture_store_scope.h"
#include "widgets/kit_test_support.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/swipe_tabs.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "support/event_waits.h"
#include "support/cut_text_check.h"
#include "support/equal_digits.h"
#include "support/tab_walk.h"
#include "ui/widgets/kit_label.h"
#include <QRegularExpression>

namespace vyk::test {
namespace {

// Handles events that are already pending, with up to 5 ms a round, and does not wait for new ones
// to arrive. It suits queued updates; anything that hangs on a timer, an animation or a save needs
// waitForRestaurant.
void pumpRestaurant(int rounds = 12) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Turns the event loop until the condition holds or the time is up. The condition is called again
// on every round, so it may look things up and store them, as several tests do with model indexes.
// The result must be checked by the caller, because running out of time is reported by the return
// value alone.
template <typename Done>
bool waitForRestaurant(Done done, int limitMs = 5000) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        vyk::test::processEventsWaiting(20);
    // Asked once more after the loop, so a condition that came true during the last round still
    // counts.
    return done();
}

// Sends the press and the release straight to the target, whether or not it has the focus. Both
// are handled before the call returns, but updates they queue still need a pump. With a null
// target the assertion ends this helper only, and the calling test goes on.
void keyOn(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

/// A key to whatever has the focus, as the keyboard would send it.
void keyToFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    // Looked up anew for each key, so a key that moved the focus is followed by the next one.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    keyOn(focus, key, modifiers, text);
    pumpRestaurant(4);
}

/// The swipe pages stand still on `page` (no swipe or animation under way).
bool restaurantPagesAtRest(SwipeTabs* pages, int page) {
    // Pages lie side by side, one viewport wide each: with a width of 900, page 1 rests at 900. A
    // value between two multiples means the pages are still moving, and clicks or tile positions
    // taken then would miss.
    return pages && pages->horizontalScrollBar()->value() == page * pages->viewport()->width();
}

// Uses the id as the product code as well and places the dish at location "L", where the fixture's
// session works.
Product screenDish(const QString& id, const QString& name, const QString& category, int price) {
    Product p;
    p.productId = id;
    p.productCode = id;
    p.productName = name;
    p.categoryName = category;
    p.price = Decimal(price);
    p.locationId = QStringLiteral("L");
    return p;
}

/// Stock figures held in memory: the screen reaches no server.
class MemoryBalanceGateway : public CatalogExtrasGateway {
public:
    std::map<QString, Decimal> balances;
    QStringList asked;
    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity, QString) override { co_return {}; }
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity, QString, QString productId) override {
        asked << productId;
        // A product without an entry gives no figure, which differs from a stock of zero. With the
        // balances set in SetUp, P3 answers 0 while P2 and P4 answer nullopt.
        const auto found = balances.find(productId);
        co_return found == balances.end() ? std::nullopt : std::optional<Decimal>(found->second);
    }
    QCoro::Task<SystemParams> getSystemParams(PosIdentity) override { co_return SystemParams::defaults(); }
    QCoro::Task<std::vector<StaffUser>> getUsers(QString) override { co_return {}; }
};

// Joins a container over the fixture's database with a screen built on it. SetUp prepares and
// fills the container but opens no screen: a test calls open itself, after choosing the language,
// the window size and the kind of lookup. To reopen in another language, a test changes the
// locale, drops the old screen and opens a new one.
class RestaurantScreenTest : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        // Tests compare against English texts such as "Store code: ", so the language is fixed
        // before anything is built.
        applyAppLocale(QLocale(QStringLiteral("en")));
        // The list is moved out here, once. A derived class must add its overrides before it calls
        // this SetUp, since later additions would not reach the container.
        std::vector<Override> overrides = std::move(extraOverrides);
        overrides.insert(overrides.end(), {
            databaseProvider.overrideWithValue(database),
            syncEngineProvider.overrideWithValue(engine),
            posTokenProvider.overrideWithValue(7),
            saleCompletionProvider.overrideWithValue(std::shared_ptr<SaleCompletion>(completion)),
            catalogExtrasGatewayProvider.overrideWith(
                [this](const Ref&) -> std::shared_ptr<CatalogExtrasGateway> { return balances; }),
            masterDataSyncProvider.overrideWithValue(std::shared_ptr<MasterDataSync>()),
            saleScreenNeighboursProvider.overrideWithValue(hooks),
        });
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The orders tab's lookup: the real view for pictures, else a stand-in
        // that keeps the hand-over of a picked document.
        hooks->invoiceLookupView = [this](SaleScreenHost&, std::function<void(SaleDocument)> picked) -> QObject* {
            // Keeps the screen's callback so that a test can hand over a document as if the user
            // had picked it.
            lookupPicked = picked;
            // Read when the screen asks for its lookup, so a test sets the flag before it opens
            // the screen.
            if (realLookup) {
                InvoiceLookupView::Options options;
                // The callback is copied into the lambda because the view calls it after this hook
                // has returned.
                options.onPicked = [picked](const SaleDocument& document) { picked(document); };
                return new InvoiceLookupView(*container, options);
            }
            auto* stand = new QLabel(QStringLiteral("lookup"));
            stand->setObjectName(QStringLiteral("lookup-stand-in"));
            return stand;
        };
        // P1 has stock, P3 is sold out and the other seeded dishes have no figure, so the three
        // cases appear side by side.
        balances->balances = {{QStringLiteral("P1"), Decimal(12)}, {QStringLiteral("P3"), Decimal(0)}};
        // Every server address points at a closed port on this machine.
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = QStringLiteral("http://127.0.0.1:9/api/");
        config.legacyBaseUrl = QStringLiteral("http://127.0.0.1:9/legacy/");
        config.modernBaseUrl = QStringLiteral("http://127.0.0.1:9/modern/");
        container->read(apiConfigProvider).setState(config);
        // The session comes after the addresses, so whatever a sign-in starts finds the local ones
        // in place.
        container->read(sessionProvider).set(*session);
        seed();
    }
    void TearDown() override {
        // The order matters: the screen works on a reference to the container, and the container
        // was given the fixture's database and engine, so each goes before what it uses.
        screen.reset();
        container.reset();
        // A test that failed halfway through a language loop would otherwise leave its language to
        // the tests after it.
        applyAppLocale(QLocale(QStringLiteral("en")));
        RestaurantFixture::TearDown();
    }

    // The data the tests count on: ten tables, nine in A1 and one in A2, with open orders on T2
    // and T5. Adding or removing a table changes the row counts that open and the area tests
    // expect.
    void seed() {
        auto layout = container->read(restaurantRepositoryProvider);
        layout->upsertArea(Area{QStringLiteral("A1"), QStringLiteral("Tầng trệt")});
        layout->upsertArea(Area{QStringLiteral("A2"), QStringLiteral("Sân thượng")});
        for (int i = 1; i <= 9; ++i)
            layout->upsertTable(DiningTable{QStringLiteral("T%1").arg(i), QStringLiteral("A1"), QStringLiteral("Bàn %1").arg(i), 4});
        // The tenth table and the only one in A2, with a name long enough to strain a tile.
        layout->upsertTable(DiningTable{QStringLiteral("T20"), QStringLiteral("A2"), QStringLiteral("Sân thượng góc cửa sổ"), 6});
        auto products = container->read(productRepositoryProvider);
        // P1 and P2 share the category "Phở", which gives the menu its "PHỞ" tab, and both names
        // match a search for "pho" typed without accents.
        products->upsert(screenDish("P1", "Phở bò tái", "Phở", 65000));
        products->upsert(screenDish("P2", "Phở gà xé phay đặc biệt thêm trứng", "Phở", 70000));
        products->upsert(screenDish("P3", "Cà phê sữa đá", "Cà phê", 29000));
        products->upsert(screenDish("P4", "Trà đá", "Đồ uống", 0));
        // T2 holds two of a dish at 65000. The line is not counted towards P1, so P1's tile starts
        // without a count.
        openOrder(QStringLiteral("O1"), QStringLiteral("T2"), {dish(QStringLiteral("L1"), 2, 65000)});
        openOrder(QStringLiteral("O2"), QStringLiteral("T5"), {dish(QStringLiteral("L2"), 1, 29000)});
        Customer c1;
        c1.customerId = QStringLiteral("C1");
        c1.customerName = QStringLiteral("Nguyễn Văn An");
        c1.customerPhone = QStringLiteral("0909123456");
        c1.customerCategoryName = QStringLiteral("Khách quen");
        // A copy of the first customer, so both have the same phone number; the id, the name and
        // the missing category tell them apart.
        Customer c2 = c1;
        c2.customerId = QStringLiteral("C2");
        c2.customerName = QStringLiteral("Trần Thị Bình");
        c2.customerCategoryName = std::nullopt;
        container->read(customerRepositoryProvider)->upsert(c1);
        container->read(customerRepositoryProvider)->upsert(c2);
    }

    void open(QSize size = QSize(1280, 720)) {
        // The new screen is built before the old one is let go. Tests that reopen therefore call
        // screen.reset() first, so that two screens do not live on the container at once.
        screen = std::make_unique<RestaurantScreen>(*container, RestaurantScreen::Navigation{});
        screen->resize(size);
        screen->show();
        // Key tests send to the application's focus widget, which needs an active window.
        screen->activateWindow();
        // The tables reach the grid through the event loop; ten rows mean that the whole seed is
        // listed. A failure here ends open alone, not the test that called it.
        ASSERT_TRUE(waitForRestaurant([this] {
            auto* grid = screen->tablesWorkspace()->currentGrid();
            return grid && grid->model() && grid->model()->rowCount() >= 10;
        }));
        pumpRestaurant();
    }

    /// Opens the screen, Bàn 2 on it and the menu's "Phở" tab.
    RestaurantMenuPages* openTable2OnThePhoTab() {
        open();
        run(screen->state().selectTable(
            DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")}, QStringLiteral("Tầng trệt")));
        pumpRestaurant();
        RestaurantMenuPages* menu = screen->tablesWorkspace()->menu();
        // Tabs are named menu-tab-0, menu-tab-1 and so on, and the loop ends at the first missing
        // number. The tab is found by its label because its place depends on which categories
        // exist.
        for (int i = 0; auto* pill = menu->findChild<BrowsePillButton*>(QStringLiteral("menu-tab-%1").arg(i)); ++i) {
            if (pill->label().startsWith(QStringLiteral("PHỞ"), Qt::CaseInsensitive)) pill->click();
        }
        // The click may still be moving the pages when this returns. Callers wait for the page to
        // rest before they use tile positions.
        return menu;
    }

    // Brings the screen up to date, lets it settle and saves a picture of it. The result is that
    // of saving; tiles still blending after two seconds do not stop the picture.
    bool shot(const QString& name, const QString& language) {
        screen->refreshNow();
        pumpRestaurant(20);
        // Tiles whose colours changed finish blending first (at most 200 ms).
        waitForRestaurant([this] {
            for (auto* grid : screen->findChildren<DelegateTileGrid*>()) {
                // A grid without animations gives null here and counts as settled.
                if (const TileAnimations* animations = TileAnimations::of(grid); animations && animations->moving())
                    return false;
            }
            return true;
        }, 2000);
        return savePicture(screen.get(), QStringLiteral("restaurant"), name, language);
    }

    /// Tab from the search box until the focus is on `target`; false after 40 presses.
    bool tabTo(QWidget* target) {
        // Goes by real Tab presses, so reaching the target also shows that the keyboard alone can
        // get there. The limit stops a focus chain that leaves the target out.
        for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) keyToFocus(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }

    std::vector<Override> extraOverrides;
    // Shared with the container through an override. The lookup hook is filled in after the
    // container exists but before a screen asks for it.
    std::shared_ptr<SaleScreenNeighbours> hooks = std::make_shared<SaleScreenNeighbours>();
    std::function<void(SaleDocument)> lookupPicked;
    bool realLookup = false;
    std::shared_ptr<MemoryBalanceGateway> balances = std::make_shared<MemoryBalanceGateway>();
    // Records calls by name. Tests read its counts to tell whether a key started a payment or the
    // lock.
    std::shared_ptr<ScriptedSaleCompletion> completion = std::make_shared<ScriptedSaleCompletion>();
    // Declared before the screen, so that even without TearDown the screen would be destroyed
    // first.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<RestaurantScreen> screen;
};

// Follows one key, Enter, through three places. The count of ensureWorkSessionOpen shows whether a
// payment began: it stays 0 after Enter on the grid and in the search, and becomes 1 after Enter
// on a plain spot while an order is open.
TEST_F(RestaurantScreenTest, KeysAloneOpenATableAndEnterInTheSearchNeverPays) {
    open();
    EXPECT_EQ(QApplication::focusWidget(), screen->searchField());
    DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
    ASSERT_TRUE(tabTo(grid));
    // The grid starts on the first table; Right twice reaches the third.
    keyToFocus(Qt::Key_Right);
    keyToFocus(Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex().data(TableTilesModel::IdRole).toString(), QStringLiteral("T3"));
    keyToFocus(Qt::Key_Left);
    keyToFocus(Qt::Key_Return);  // Bàn 2 holds an open order
    ASSERT_TRUE(waitForRestaurant([this] { return screen->state().order().has_value(); }));
    EXPECT_EQ(screen->state().table()->tableId, QStringLiteral("T2"));
    EXPECT_EQ(completion->count(QStringLiteral("ensureWorkSessionOpen")), 0);  // the grid took Enter

    // Typing in the search and Enter: the search only.
    screen->searchField()->setFocus();
    // The event carries the text "z" as well as the key, because a line edit inserts the text of
    // the event.
    keyOn(screen->searchField(), Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    keyOn(screen->searchField(), Qt::Key_Return);
    pumpRestaurant();
    EXPECT_EQ(completion->count(QStringLiteral("ensureWorkSessionOpen")), 0);
    EXPECT_EQ(screen->browse().search(), QStringLiteral("z"));

    // Escape empties the search first, then locks.
    keyOn(screen->searchField(), Qt::Key_Escape);
    pumpRestaurant();
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    // The first Escape was used up by the text in the field, so the lock must not have been asked
    // for yet.
    EXPECT_EQ(completion->count(QStringLiteral("showUnlockDialog")), 0);
    // The same key again, now on an empty field, goes on to the lock.
    keyOn(screen->searchField(), Qt::Key_Escape);
    pumpRestaurant();
    EXPECT_EQ(completion->count(QStringLiteral("showUnlockDialog")), 1);

    // Enter with the focus on a plain spot pays the open order.
    screen->shortcuts()->setFocus();
    keyOn(screen->shortcuts(), Qt::Key_Return);
    ASSERT_TRUE(waitForRestaurant([this] { return completion->count(QStringLiteral("ensureWorkSessionOpen")) == 1; }));
}

TEST_F(RestaurantScreenTest, ArrowsAtTheMapsEndsKeepThePagesStillAndTheKeypadsEnterOpensATable) {
    open();
    DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
    SwipeTabs* pages = screen->tablesWorkspace()->pages();
    ASSERT_TRUE(grid && pages);
    ASSERT_TRUE(tabTo(grid));
    // The grid sits inside the swipe pages. A key it left unhandled would go on to its parent, and
    // the pages could scroll by it, so their position is compared before and after.
    const int rest = pages->horizontalScrollBar()->value();
    // Past the last table and before the first: the map keeps the keys, the area stays.
    for (int key : {Qt::Key_End, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown}) keyToFocus(key);
    // End already lands on the last row, so Right, Down and PageDown have nowhere to go and must
    // leave it selected.
    EXPECT_EQ(grid->currentIndex().row(), grid->model()->rowCount() - 1);
    EXPECT_EQ(pages->horizontalScrollBar()->value(), rest) << "the pages stay on their area";
    for (int key : {Qt::Key_Home, Qt::Key_Left, Qt::Key_Up, Qt::Key_PageUp}) keyToFocus(key);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(pages->horizontalScrollBar()->value(), rest);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // Bàn 2 by the keypad's Enter: opened, not paid.
    keyToFocus(Qt::Key_Right);
    // The keypad's Enter has its own key code, apart from the main Key_Return, and needs its own
    // check.
    keyToFocus(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(waitForRestaurant([this] { return screen->state().order().has_value(); }));
    EXPECT_EQ(screen->state().table()->tableId, QStringLiteral("T2"));
    EXPECT_EQ(completion->count(QStringLiteral("ensureWorkSessionOpen")), 0);
}

TEST_F(RestaurantScreenTest, ATappedDishRepaintsItsOwnTileAndNoOther) {
    RestaurantMenuPages* menu = openTable2OnThePhoTab();
    DelegateTileGrid* grid = nullptr;
    // A persistent index keeps pointing at the dish when the model changes, where a plain index
    // could go stale between events.
    QPersistentModelIndex pho;
    ASSERT_TRUE(waitForRestaurant([&] {
        grid = menu->activeGrid();
        for (int row = 0; grid && grid->isVisible() && row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (index.data(DishTilesModel::IdRole).toString() == QStringLiteral("P1")) pho = index;
        }
        // The page has to be at rest as well as filled, since the tile's rectangle below is used
        // for clicks and for the painted area.
        return pho.isValid() && restaurantPagesAtRest(menu->pages(), menu->activePage());
    }));
    const auto ordered = [&] { return pho.data(DishTilesModel::OrderedRole).toString(); };
    // A grid without its animations object is not settled yet, unlike in shot, so the wait goes on
    // until there is one.
    const auto settled = [&] {
        const TileAnimations* animations = TileAnimations::of(grid);
        return animations && !animations->moving();
    };
    const QRect tile = grid->visualRect(pho);
    // The first tap also brings the focus to the dishes.
    const QString before = ordered();
    clickAt(grid->viewport(), tile.center());
    ASSERT_TRUE(waitForRestaurant([&] { return ordered() != before; }));
    run(screen->state().waitForSaves());
    // The first tap's save and colour change must be over before watching starts, or their late
    // repaints would be counted as the second tap's.
    ASSERT_TRUE(waitForRestaurant(settled));
    pumpRestaurant();

    QRegion painted;
    int paints = 0;
    // Adds up the areas of the paint events and counts them, then passes the event on so that the
    // viewport still draws.
    struct Watch : QObject {
        QRegion* painted;
        int* paints;
        Watch(QRegion* r, int* n) : painted(r), paints(n) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                *painted += static_cast<QPaintEvent*>(e)->region();
                ++*paints;
            }
            return QObject::eventFilter(o, e);
        }
    } watch(&painted, &paints);
    // An item view paints its tiles on the viewport, so a filter on the grid itself would miss
    // them.
    grid->viewport()->installEventFilter(&watch);
    const QString once = ordered();
    clickAt(grid->viewport(), tile.center());
    ASSERT_TRUE(waitForRestaurant([&] { return ordered() != once; }));
    run(screen->state().waitForSaves());
    ASSERT_TRUE(waitForRestaurant(settled));
    pumpRestaurant();
    // Taken off before the checks, so that paints from here on do not enter the result.
    grid->viewport()->removeEventFilter(&watch);
    ASSERT_GT(paints, 0) << "the tile shows its new count";
    // The margin of 4 pixels lets drawing reach slightly over the tile's edge. The bounding box is
    // tested, so one stray spot elsewhere would stretch it and fail.
    EXPECT_TRUE(tile.adjusted(-4, -4, 4, 4).contains(painted.boundingRect()))
        << "painted " << painted.boundingRect().x() << "," << painted.boundingRect().y() << " "
        << painted.boundingRect().width() << "x" << painted.boundingRect().height();
}

// A dish's picture that lands in the account's picture store shows on its
// tile at once, and only that tile repaints. The store is one in a folder of
// the test's own.
TEST_F(RestaurantScreenTest, ADishTileRepaintsAloneWhenItsPictureLands) {
    auto products = container->read(productRepositoryProvider);
    // Two more dishes with pictures, added before the screen opens: one gets its picture during
    // the test, the other is a neighbour that must stay unpainted.
    for (const auto& [id, name] : {std::pair{"901", "Phở cuốn"}, std::pair{"902", "Phở xào"}}) {
        Product pho = screenDish(QString::fromLatin1(id), QString::fromUtf8(name), QStringLiteral("Phở"), 55000);
        pho.imageData = QStringLiteral("http://127.0.0.1:9/api/product/%1/image").arg(QString::fromLatin1(id));
        products->upsert(pho);
    }
    // In place before the screen is built and kept to the end of the test, so the screens reopened
    // for the pictures find the landed image too.
    test::PictureStoreScope pictures({QStringLiteral("902")});

    RestaurantMenuPages* menu = openTable2OnThePhoTab();
    DelegateTileGrid* grid = nullptr;
    QPersistentModelIndex plain, landing;
    ASSERT_TRUE(waitForRestaurant([&] {
        grid = menu->activeGrid();
        for (int row = 0; grid && grid->isVisible() && row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (index.data(DishTilesModel::IdRole).toString() == QStringLiteral("901")) plain = index;
            if (index.data(DishTilesModel::IdRole).toString() == QStringLiteral("902")) landing = index;
        }
        // Both tiles must be listed; without the neighbour the check for foreign repaints would
        // prove little.
        return plain.isValid() && landing.isValid() && restaurantPagesAtRest(menu->pages(), menu->activePage());
    }));
    pumpRestaurant();

    // Watching begins after the pump, which keeps the paints of opening the page out of the
    // region.
    test::PaintedRegion painted(grid->viewport());
    pictures.land(QStringLiteral("902"), Qt::green);
    const QRect tile = grid->visualRect(landing);
    // A point in the upper part of the tile, centred across it, where the dish's picture is drawn.
    const QPoint picture(tile.center().x(), tile.top() + 33);
    // The picture is decoded off the paint: it shows once the decode is in.
    QColor shown;
    // The result is not checked here, because the colour checks below fail on a timeout and name
    // the colour that was seen.
    waitForRestaurant([&] {
        // A grab paints the whole viewport: it is no repaint of the screen's.
        const QRegion repainted = painted.region;
        shown = grid->viewport()->grab().toImage().pixelColor(picture);
        painted.region = repainted;
        // Pure green is 0, 255, 0. The loose limits leave room for scaling and smoothing at the
        // sampled point.
        return shown.green() > 200 && shown.red() < 60;
    });
    pumpRestaurant();
    EXPECT_TRUE(painted.region.contains(picture)) << "the dish whose picture landed repaints";
    EXPECT_TRUE(painted.region.subtracted(QRegion(tile.adjusted(-4, -4, 4, 4))).isEmpty()) << "and no other tile";
    EXPECT_GT(shown.green(), 200) << shown.name().toStdString();
    EXPECT_LT(shown.red(), 60) << shown.name().toStdString();
    // The landed picture on a screen of its own in each language.
    for (const QString& language : test::pictureLanguages()) {
        applyAppLocale(QLocale(language));
        // From here on the grid and the indexes found above belong to a screen that is gone and
        // must not be used; the loop works on the new menu.
        screen.reset();
        RestaurantMenuPages* shown = openTable2OnThePhoTab();
        EXPECT_TRUE(waitForRestaurant([&] {
            DelegateTileGrid* active = shown->activeGrid();
            return active && active->isVisible() && active->model()->rowCount() >= 2 &&
                   restaurantPagesAtRest(shown->pages(), shown->activePage());
        }));
        EXPECT_TRUE(shot(QStringLiteral("dish_picture_landed"), language));
    }
    applyAppLocale(QLocale(QStringLiteral("en")));
}

// The bottom bar gives way as the window narrows: first the store code is
// cut shorter, and only when the buttons alone no longer fit is the bar
// scaled down.
TEST_F(RestaurantScreenTest, NarrowingTheWindowShortensTheStoreCodeBeforeTheBarScales) {
    // Starts wide, so that the store code has room to be shortened as the window narrows.
    open(QSize(1400, 720));
    run(screen->state().selectTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")},
                                    QStringLiteral("Tầng trệt")));
    pumpRestaurant();
    test::expectLabelGivesWayBeforeTheBarScales(screen.get(), QStringLiteral("Store code: "), 1400, 560, 20);
    test::expectStoreCodeAtTheMetricsSize(screen.get(), QStringLiteral("Store code: "));
    for (const QString& language : test::pictureLanguages()) {
        applyAppLocale(QLocale(language));
        screen.reset();
        // At this width the picture shows the state between the two steps, with the code cut and
        // the buttons at full size.
        open(QSize(900, 720));
        run(screen->state().selectTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")},
                                        QStringLiteral("Tầng trệt")));
        EXPECT_TRUE(shot(QStringLiteral("bottom_bar_store_code_cut"), language));
    }
}

TEST_F(RestaurantScreenTest, ANarrowMapRowHoldsTheTilesItsWidthsWereCutFor) {
    // In English the narrow screen's map has room for five tiles narrowed
    // to fit: the row must hold all five, not leave the fifth's room empty.
    const QString language = appL10n().localeName();
    applyAppLocale(QLocale(QStringLiteral("en")));
    open(QSize(900, 700));
    DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* tiles = grid->model();
    // The row length is taken from the grid and not written as five, so the checks hold for
    // whatever count the grid settles on.
    const int columns = grid->columns();
    // At least one tile must fall into a second row, or the check of the row break at the end
    // would have no tile to look at.
    ASSERT_GT(tiles->rowCount(), columns);
    const QRect first = grid->visualRect(tiles->index(0, 0));
    // With five columns, rows 0 to 4 of the model fill the first line of tiles and row 5 starts
    // the next.
    const QRect endOfRow = grid->visualRect(tiles->index(columns - 1, 0));
    EXPECT_EQ(endOfRow.top(), first.top()) << columns << " columns";
    EXPECT_LE(endOfRow.right(), grid->viewport()->width());
    // Space as wide as a tile or wider at the end of the line would mean that one more could have
    // stood there.
    EXPECT_LT(grid->viewport()->width() - endOfRow.right(), first.width()) << "no tile's room left empty";
    EXPECT_GT(grid->visualRect(tiles->index(columns, 0)).top(), first.top());
    screen.reset();
    applyAppLocale(QLocale(language));
}

TEST_F(RestaurantScreenTest, SearchFiltersTablesAndDishesAndTabsKeepTheirSearch) {
    open();
    auto* grid = screen->tablesWorkspace()->currentGrid();
    screen->searchField()->setFocus();
    // Typed one character at a time with key code 0: the line edit goes by the event's text, and
    // the search sees each step as it would from a keyboard.
    for (const QChar ch : QStringLiteral("pho")) keyOn(screen->searchField(), 0, Qt::NoModifier, QString(ch));
    pumpRestaurant();
    // "pho" matches no table; the dishes show the two phở on every page.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    DelegateTileGrid* dishes = screen->tablesWorkspace()->menu()->activeGrid();
    ASSERT_NE(dishes, nullptr);
    // The seed has exactly two dishes with "Phở" in the name, P1 and P2, so the search has to
    // match without accents.
    EXPECT_EQ(dishes->model()->rowCount(), 2);
    // Each tab keeps a search of its own: the products tab starts empty, and going back to the
    // tables brings "pho" back.
    screen->browse().selectTab(RestTab::products);
    pumpRestaurant();
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    screen->browse().selectTab(RestTab::tables);
    pumpRestaurant();
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("pho"));
    // Alt+P by the hotkey path changes the tab too.
    EXPECT_TRUE(screen->shortcuts()->runBinding(Qt::Key_P, true, false, false));
    pumpRestaurant();
    EXPECT_EQ(screen->browse().tab(), RestTab::products);
}

// The figures of the table tiles and the order's amount are drawn in digits
// of one width, so a running time or a growing amount keeps its place.
TEST_F(RestaurantScreenTest, TheTilesFiguresAndTheOrderAmountHaveDigitsOfOneWidth) {
    open();
    run(screen->state().selectTable(
        DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")}, QStringLiteral("Tầng trệt")));
    pumpRestaurant();
    // Found by its object name as a plain widget and then cast; a missing widget and one of
    // another class both end as null and are caught below.
    auto* amount = qobject_cast<KitElidedLabel*>(screen->orderPanel()->findChild<QWidget*>(QStringLiteral("order-panel-amount")));
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(test::digitsOfOneWidth(amount->textFont())) << amount->textFont().family().toStdString();

    DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
    ASSERT_NE(grid, nullptr);
    // The grid's area in the screen's coordinates, since the painted texts are gathered from the
    // whole screen.
    const QRect tiles(grid->mapTo(screen.get(), QPoint(0, 0)), grid->size());
    // Bàn 2's amount and its time, as the tiles paint them.
    static const QRegularExpression figures(QStringLiteral("^[0-9][0-9.,:h]*$"));
    int checked = 0;
    for (const test::PaintedRun& run : test::checkCutText(screen.get()).painted) {
        if (!tiles.contains(run.box.center()) || !figures.match(run.text).hasMatch()) continue;
        ++checked;
        EXPECT_TRUE(test::digitsOfOneWidth(run.font)) << run.text.toStdString() << " in " << run.font.family().toStdString();
    }
    // Without this the test would pass when no painted text matched at all.
    EXPECT_GE(checked, 1) << "no figures on the tiles";
}

// The products tab reads top to bottom: the top bar, the breadcrumb above
// the tiles, the tiles, the order panel, the bottom bar last.
TEST_F(RestaurantScreenTest, TheProductsBreadcrumbComesBeforeTheBottomBar) {
    open();
    screen->browse().selectTab(RestTab::products);
    pumpRestaurant();
    auto* crumb = screen->productsWorkspace()->findChild<QWidget*>(QStringLiteral("folder-crumb-0"));
    ASSERT_TRUE(crumb && crumb->isVisible());
    // The walk begins at the search field, so positions in it count from there.
    screen->searchField()->setFocus();
    pumpRestaurant();
    const test::TabWalk walk = test::walkTab(true, 80);
    // A walk that did not come round covers part of the stops, and comparing positions in it would
    // say little.
    EXPECT_TRUE(walk.cameRound) << test::stopNames(walk.visited).toStdString();
    // Gives a widget's place in the Tab order, or -1 when Tab does not stop on it. Checks have to
    // allow for -1, which is smaller than a real position.
    const auto at = [&](const QWidget* w) {
        for (int i = 0; i < walk.visited.size(); ++i)
            if (walk.visited[i] == w) return i;
        return -1;
    };
    const int crumbAt = at(crumb);
    const int gridAt = at(screen->productsWorkspace()->focusTarget());
    // Needed before the comparisons: a crumb that was not visited would have -1 and seem to come
    // before everything.
    ASSERT_GE(crumbAt, 0) << test::stopNames(walk.visited).toStdString();
    // With the crumb at 0 or later, this also proves that the grid was reached, since -1 could not
    // be greater.
    EXPECT_LT(crumbAt, gridAt) << test::stopNames(walk.visited).toStdString();
    for (QWidget* button : screen->bottomBar()->buttons()) {
        // Buttons that Tab does not stop on have no place in the order and are skipped.
        if (at(button) >= 0) {
            EXPECT_LT(crumbAt, at(button)) << test::stopNames(walk.visited).toStdString();
        }
    }
    EXPECT_GT(crumbAt, at(screen->topBar()->gear())) << test::stopNames(walk.visited).toStdString();
}

TEST_F(RestaurantScreenTest, ASwipeChangesTheAreaAndAMouseDragDoesNot) {
    open();
    SwipeTabs* pages = screen->tablesWorkspace()->pages();
    ASSERT_NE(pages, nullptr);
    QWidget* viewport = pages->viewport();
    // A mouse drag across the pages.
    const QPoint from(viewport->width() - 20, viewport->height() / 2), to(20, viewport->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    pumpRestaurant();
    // No area id stands for the first page, which shows the tables of all areas.
    EXPECT_EQ(screen->browse().areaId(), std::nullopt);
    // A finger swipe brings the next page to rest.
    pages->horizontalScrollBar()->setValue(viewport->width());
    pages->settle();
    pumpRestaurant();
    EXPECT_EQ(screen->browse().areaId(), QStringLiteral("A1"));
    // T1 to T9 belong to A1; T20 in A2 is left out.
    EXPECT_EQ(screen->tablesWorkspace()->currentGrid()->model()->rowCount(), 9);
}

TEST_F(RestaurantScreenTest, FavouriteListsAreTheMenuTabsAndATapShowsTheListsDishes) {
    // The store's lists as this terminal cached them; one names a dish not downloaded.
    container->read(settingsRepositoryProvider)
        ->set(favoritesGroupsKeyFor(session->identity()),
              encodeFavoriteGroups({{QStringLiteral("F1"), QStringLiteral("Món nước"), {"P2", "P1", "GONE"}},
                                    {QStringLiteral("F2"), QStringLiteral("Đồ uống"), {"P4", "P3"}}}));
    for (const QString& lang : pictureLanguages()) {
        applyAppLocale(QLocale(lang));
        open();
        run(screen->state().selectTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")},
                                        QStringLiteral("Tầng trệt")));
        RestaurantMenuPages* menu = screen->tablesWorkspace()->menu();
        // The tab for all dishes and the two lists take numbers 0 to 2, so the last number shows
        // that the row of tabs is complete.
        ASSERT_TRUE(waitForRestaurant([menu] { return menu->findChild<BrowsePillButton*>("menu-tab-2") != nullptr; }));
        QStringList labels;
        for (int i = 0; auto* pill = menu->findChild<BrowsePillButton*>(QStringLiteral("menu-tab-%1").arg(i)); ++i)
            labels << pill->label();
        // The label for all dishes follows the language, with English for languages other than
        // Vietnamese and French. The names of the lists are data and are merely put in capitals.
        const QString all = lang == QStringLiteral("vi")   ? QStringLiteral("TẤT CẢ")
                            : lang == QStringLiteral("fr") ? QStringLiteral("TOUT")
                                                           : QStringLiteral("ALL");
        EXPECT_EQ(labels, QStringList({all, QStringLiteral("MÓN NƯỚC"), QStringLiteral("ĐỒ UỐNG")}));
        EXPECT_EQ(menu->activePage(), 0);

        menu->findChild<BrowsePillButton*>(QStringLiteral("menu-tab-1"))->click();
        ASSERT_TRUE(waitForRestaurant([menu] { return menu->activePage() == 1; }));
        // Tab 1 is list 0, because the tab for all dishes comes before the lists.
        EXPECT_EQ(screen->browse().favoriteIndex(), 0);
        DelegateTileGrid* grid = menu->activeGrid();
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->model()->rowCount(), 2);  // in the list's order, the missing dish skipped
        // P2 comes first as in the list, although P1 was seeded before it.
        EXPECT_EQ(static_cast<DishTilesModel*>(grid->model())->shown().front().name,
                  QStringLiteral("Phở gà xé phay đặc biệt thêm trứng"));
        // The page changes before its sliding ends, and a picture taken between the two would show
        // half of each page.
        ASSERT_TRUE(waitForRestaurant([menu] { return restaurantPagesAtRest(menu->pages(), 1); }));
        EXPECT_TRUE(shot(QStringLiteral("tables_menu_favorites"), lang));
        screen.reset();
    }
}

/// A cashier whose counter set lacks the right to see others' documents.
class RestaurantScreenCashierTest : public RestaurantScreenTest {
protected:
    // The override has to be in the list before the base SetUp builds the container from it.
    void SetUp() override {
        CounterPermissionSet cashier;
        cashier.keys = {QStringLiteral("counter.sell")};
        extraOverrides.push_back(counterPermissionsProvider.overrideWithValue(cashier));
        RestaurantScreenTest::SetUp();
    }
};

// The counterpart of the cashier test below: no permission set is overridden here, and the badge
// exists but shows no lock.
TEST_F(RestaurantScreenTest, TheOrdersTabShowsNoLockWhenTheCounterAllowsIt) {
    open();
    ASSERT_NE(screen->topBar()->ordersLock(), nullptr);
    EXPECT_FALSE(screen->topBar()->ordersLock()->showsLock());
}

TEST_F(RestaurantScreenCashierTest, TheOrdersTabCarriesALockMarkAndStillOpens) {
    open();
    CounterLockBadge* lock = screen->topBar()->ordersLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->showsLock());
    EXPECT_EQ(lock->child(), screen->topBar()->tabButton(RestTab::orders));
    EXPECT_EQ(lock->width(), lock->child()->width()) << "the mark adds no room beside its tab";
    // The mark is a notice and no barrier: the click must still reach the tab beneath it and open
    // the orders.
    clickAt(screen->topBar()->tabButton(RestTab::orders));
    pumpRestaurant();
    EXPECT_EQ(screen->browse().tab(), RestTab::orders);
    for (const QString& lang : pictureLanguages()) {
        applyAppLocale(QLocale(lang));
        screen.reset();
        open();
        EXPECT_TRUE(shot(QStringLiteral("tables_cashier_locks"), lang));
    }
}

TEST_F(RestaurantScreenTest, CompactLayoutCollapsesToAStripAndTheToggleExpandsIt) {
    open(QSize(1024, 600));
    EXPECT_EQ(screen->tablesWorkspace()->mode(), TableBoxMode::fullMap);
    EXPECT_TRUE(screen->tablesWorkspace()->menu()->isHidden());
    // The condition is never true, so this just turns the event loop until the 1 ms limit has
    // passed.
    waitForRestaurant([] { return false; }, 1);
    run(screen->state().selectTable(DiningTable{QStringLiteral("T5"), QStringLiteral("A1"), QStringLiteral("Bàn 5")},
                                    QStringLiteral("Tầng trệt")));
    screen->refreshNow();
    pumpRestaurant();
    // Choosing a table gives the room to the menu: the map shrinks from the full area to a strip
    // 96 pixels high, and the toggle appears to bring it back.
    EXPECT_EQ(screen->tablesWorkspace()->mode(), TableBoxMode::collapsed);
    EXPECT_EQ(screen->tablesWorkspace()->box()->height(), 96);
    ASSERT_FALSE(screen->tablesWorkspace()->mapToggle()->isHidden());
    screen->tablesWorkspace()->mapToggle()->click();
    screen->refreshNow();
    pumpRestaurant();
    EXPECT_EQ(screen->tablesWorkspace()->mode(), TableBoxMode::expanded);
}

TEST(RestaurantTablesWorkspaceChips, ABookingWhoseTimeHasComeCountsAsOccupiedLikeItsTile) {
    // The store's reserved set was judged when the orders were written; by
    // now T1's guests have arrived and only T2 still waits for its booking.
    RestaurantBrowseState browse;
    RestaurantTablesWorkspace workspace(browse, {});
    workspace.resize(1400, 700);
    workspace.show();
    RestaurantBrowseData data;
    data.screenWidth = 1400;
    // A fixed time, so that the bookings are judged the same whenever the test runs.
    data.now = *DateTime::local(2026, 12, 14, 19, 0);
    data.areas = {Area{QStringLiteral("A1"), QStringLiteral("Tầng trệt")}};
    for (const char* id : {"T1", "T2", "T3"})
        data.tables.push_back(DiningTable{QString::fromLatin1(id), QStringLiteral("A1"), QString::fromLatin1(id), 4});
    data.sets.occupied = {QStringLiteral("T1"), QStringLiteral("T2")};
    data.sets.reserved = {QStringLiteral("T1"), QStringLiteral("T2")};
    // T1's booking was ten minutes ago and T2's is an hour ahead, though both are in the reserved
    // set. T3 is in no set. That gives one busy, one reserved and one free table.
    data.sets.summaries[QStringLiteral("T1")].checkinDate = data.now.addSeconds(-600);
    data.sets.summaries[QStringLiteral("T2")].checkinDate = data.now.addSeconds(3600);
    workspace.apply(data);
    pumpRestaurant();
    // The chips are found by the number of their status in the enum.
    const auto chip = [&](TableTileStatus status) { return workspace.statusChips().at(int(status)); };
    ASSERT_FALSE(chip(TableTileStatus::reserved)->isHidden());
    EXPECT_EQ(chip(TableTileStatus::reserved)->count(), 1);
    EXPECT_EQ(chip(TableTileStatus::busy)->count(), 1);
    EXPECT_EQ(chip(TableTileStatus::free)->count(), 1);
    // Each chip's count is what filtering by it shows.
    for (TableTileStatus status : {TableTileStatus::free, TableTileStatus::busy, TableTileStatus::reserved}) {
        chip(status)->click();
        // The data is handed over by the test here, so it is applied again after the click for the
        // filter to reach the map.
        workspace.apply(data);
        pumpRestaurant();
        ASSERT_NE(workspace.currentGrid(), nullptr);
        // A chip without a count becomes -1, which no number of rows can equal.
        EXPECT_EQ(workspace.currentGrid()->model()->rowCount(), chip(status)->count().value_or(-1)) << int(status);
        // A second click takes the filter off, so that the next status is counted on its own.
        chip(status)->click();
    }
}

TEST_F(RestaurantScreenTest, PullingTheStripPastAnEndChangesTheAreaOncePerGesture) {
    open(QSize(1024, 600));
    run(screen->state().selectTable(DiningTable{QStringLiteral("T5"), QStringLiteral("A1"), QStringLiteral("Bàn 5")},
                                    QStringLiteral("Tầng trệt")));
    screen->refreshNow();
    pumpRestaurant();
    ASSERT_EQ(screen->tablesWorkspace()->mode(), TableBoxMode::collapsed);
    // A finger's scroll on the strip as the scroller reports it: the whole
    // overshoot so far with each update.
    const auto gesture = [this](std::initializer_list<qreal> overshoots) {
        QWidget* viewport = screen->tablesWorkspace()->currentGrid()->viewport();
        QScrollEvent started(QPointF(), QPointF(), QScrollEvent::ScrollStarted);
        QApplication::sendEvent(viewport, &started);
        for (qreal x : overshoots) {
            // The second argument is the overshoot. The content position stays at zero, as it
            // would when the strip is already at its end.
            QScrollEvent update(QPointF(), QPointF(x, 0), QScrollEvent::ScrollUpdated);
            QApplication::sendEvent(viewport, &update);
        }
        QScrollEvent finished(QPointF(), QPointF(), QScrollEvent::ScrollFinished);
        QApplication::sendEvent(viewport, &finished);
        pumpRestaurant();
        screen->refreshNow();
        pumpRestaurant();
    };
    gesture({-60});  // past the start of "ALL": no page before it
    EXPECT_EQ(screen->browse().areaId(), std::nullopt);
    // The values are running totals and not steps: 20 and then 39 is a pull of 39, not 59, and so
    // stays short of 40.
    gesture({20, 39});
    EXPECT_EQ(screen->browse().areaId(), std::nullopt) << "short of 40";
    // 25 does nothing, 45 passes 40 and moves from all areas to A1, and 90 and 140 change nothing
    // more because this gesture has already moved a page.
    gesture({25, 45, 90, 140});
    EXPECT_EQ(screen->browse().areaId(), QStringLiteral("A1")) << "one page on, however far the pull";
    gesture({45});
    EXPECT_EQ(screen->browse().areaId(), QStringLiteral("A2"));
    gesture({45});
    EXPECT_EQ(screen->browse().areaId(), QStringLiteral("A2")) << "no page after the last area";
    // Pulling the other way goes back one page, from A2 to A1.
    gesture({-41});
    EXPECT_EQ(screen->browse().areaId(), QStringLiteral("A1"));
}

TEST_F(RestaurantScreenTest, ADocumentPickedInTheOrdersTabOpensItsTable) {
    open();
    screen->browse().selectTab(RestTab::orders);
    pumpRestaurant();
    ASSERT_NE(screen->ordersWorkspace()->findChild<QLabel*>(QStringLiteral("lookup-stand-in")), nullptr);
    // Set by the hook when the screen asked for its lookup view; calling it when empty would
    // throw.
    ASSERT_TRUE(lookupPicked);
    // Carries just an id, a code and a table, and matches the seeded order O2 on T5.
    SaleDocument picked;
    picked.id = QStringLiteral("O2");
    picked.code = QStringLiteral("dh.261214.7.00002");
    picked.tableId = QStringLiteral("T5");
    lookupPicked(picked);
    // Opening the table goes through the event loop, so the table is awaited and not read at once.
    ASSERT_TRUE(waitForRestaurant([this] { return screen->state().table().has_value(); }));
    EXPECT_EQ(screen->state().table()->tableId, QStringLiteral("T5"));
    pumpRestaurant();
    EXPECT_EQ(screen->browse().tab(), RestTab::tables);
    // An order without a table stays where it is, with a word.
    picked.tableId.clear();
    screen->browse().selectTab(RestTab::orders);
    lookupPicked(picked);
    pumpRestaurant();
    EXPECT_EQ(screen->browse().tab(), RestTab::orders);
    // The table opened before stays chosen: a document without a table must not clear it.
    EXPECT_EQ(screen->state().table()->tableId, QStringLiteral("T5"));
}

TEST_F(RestaurantScreenTest, AnOrderChangeTouchesOnlyItsDishesAndOtherTablesLeaveThePanelAlone) {
    open();
    run(screen->state().selectTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")},
                                    QStringLiteral("Tầng trệt")));
    pumpRestaurant();
    RestaurantMenuPages* menu = screen->tablesWorkspace()->menu();
    // The Phở page, where the order's dish is.
    for (int i = 0; auto* pill = menu->findChild<BrowsePillButton*>(QStringLiteral("menu-tab-%1").arg(i)); ++i) {
        if (pill->label().startsWith(QStringLiteral("PHỞ"), Qt::CaseInsensitive)) pill->click();
    }
    pumpRestaurant();
    DelegateTileGrid* grid = menu->activeGrid();
    ASSERT_NE(grid, nullptr);
    QAbstractItemModel* dishes = grid->model();
    int phoRow = -1;
    for (int row = 0; row < dishes->rowCount(); ++row) {
        if (dishes->index(row, 0).data(DishTilesModel::IdRole).toString() == QStringLiteral("P1")) phoRow = row;
    }
    ASSERT_GE(phoRow, 0);

    // Taken after the page has settled, so that the filling done while opening does not count.
    const int fills = menu->pageFills();
    std::vector<int> changedRows;
    int reshaped = 0;
    // The connections hang on this object. It is declared after the variables the lambdas write
    // to, so it goes first at the end of the test and cuts them in time.
    QObject watcher;
    QObject::connect(dishes, &QAbstractItemModel::dataChanged, &watcher,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         // A notice can span several rows. Unrolling it lets the check below catch
                         // a range that is wider than the one dish.
                         for (int row = from.row(); row <= to.row(); ++row) changedRows.push_back(row);
                     });
    // A reset, removed rows and inserted rows all mean that the list was built again and not just
    // updated in place.
    QObject::connect(dishes, &QAbstractItemModel::modelReset, &watcher, [&] { ++reshaped; });
    QObject::connect(dishes, &QAbstractItemModel::rowsRemoved, &watcher, [&] { ++reshaped; });
    QObject::connect(dishes, &QAbstractItemModel::rowsInserted, &watcher, [&] { ++reshaped; });
    screen->state().mutate([](SaleDocument& order) {
        // A line of its own with P1 as its product. The seeded line does not count towards P1, so
        // the tile must show this line's quantity, 2.
        SaleLine line = RestaurantFixture::dish(QStringLiteral("L9"), 2, 65000);
        line.productId = QStringLiteral("P1");
        order.details.push_back(line);
    });
    pumpRestaurant();
    EXPECT_EQ(menu->pageFills(), fills) << "the menu did not change: no page is listed again";
    EXPECT_EQ(reshaped, 0);
    // Compares the whole list, so the row has to be told exactly once.
    EXPECT_EQ(changedRows, std::vector<int>{phoRow});
    EXPECT_EQ(dishes->index(phoRow, 0).data(DishTilesModel::OrderedRole).toString(), QStringLiteral("2"));

    // A search still lists the pages again.
    screen->browse().setSearchText(QStringLiteral("pho"));
    pumpRestaurant();
    EXPECT_GT(menu->pageFills(), fills);

    // Another table opening elsewhere leaves the shown order's panel as it is.
    RestaurantOrderPanel* panel = screen->orderPanel();
    ASSERT_NE(panel, nullptr);
    const int refreshes = panel->refreshCount();
    // Opened through the fixture and not through the screen, as an order from elsewhere would be.
    openOrder(QStringLiteral("O7"), QStringLiteral("T7"), {dish(QStringLiteral("L7"), 1, 29000)});
    // The news must have reached the container before the panel's count is compared; an unchanged
    // count would prove nothing earlier.
    ASSERT_TRUE(waitForRestaurant([this] {
        const auto& occupied = container->read(occupiedTablesProvider);
        return occupied.value && occupied.value->contains(QStringLiteral("T7"));
    }));
    pumpRestaurant();
    EXPECT_EQ(panel->refreshCount(), refreshes);
}

TEST_F(RestaurantScreenTest, ASaveRepaintsOnlyItsTableTileAndAnotherTerminalsTableStillShows) {
    open();
    run(screen->state().selectTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")},
                                    QStringLiteral("Tầng trệt")));
    pumpRestaurant();
    DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
    ASSERT_NE(grid, nullptr);
    auto* tiles = qobject_cast<TableTilesModel*>(grid->model());
    ASSERT_NE(tiles, nullptr);
    const int rowT2 = tiles->rowOf(QStringLiteral("T2"));
    const int rowT7 = tiles->rowOf(QStringLiteral("T7"));
    ASSERT_GE(rowT2, 0);
    ASSERT_GE(rowT7, 0);
    // Only occupied tiles show figures that move; a free one is never told.
    std::set<int> occupiedRows{rowT2, tiles->rowOf(QStringLiteral("T5")), rowT7};
    std::vector<std::pair<int, int>> notices;
    int reshaped = 0;
    QObject watcher;
    QObject::connect(tiles, &QAbstractItemModel::dataChanged, &watcher,
                     [&](const QModelIndex& from, const QModelIndex& to) { notices.emplace_back(from.row(), to.row()); });
    QObject::connect(tiles, &QAbstractItemModel::modelReset, &watcher, [&] { ++reshaped; });
    // A change of layout counts as reshaping too, since it lets the view lay out every tile again.
    QObject::connect(tiles, &QAbstractItemModel::layoutChanged, &watcher, [&] { ++reshaped; });
    QObject::connect(tiles, &QAbstractItemModel::rowsInserted, &watcher, [&] { ++reshaped; });
    QObject::connect(tiles, &QAbstractItemModel::rowsRemoved, &watcher, [&] { ++reshaped; });
    // Collects the rows told so far and checks on the way that each notice names a single row,
    // because a range would repaint the tiles in between.
    auto toldRows = [&] {
        std::set<int> rows;
        for (const auto& [from, to] : notices) {
            EXPECT_EQ(from, to) << "a notice spans rows " << from << ".." << to;
            rows.insert(from);
        }
        return rows;
    };

    const QString amountBefore = tiles->index(rowT2).data(TableTilesModel::SecondRole).toString();
    screen->state().mutate([this](SaleDocument& order) {
        order.details.push_back(RestaurantFixture::dish(QStringLiteral("L9"), 3, 65000));
        // The line is added by hand, so the order's amounts must be worked out again for the tile
        // to have a new figure to show.
        calculator->calculateAmounts(order);
    });
    run(screen->state().waitForSaves());
    // The change is seen on the tile after the save has come back through the container, hence the
    // wait for a different text.
    ASSERT_TRUE(waitForRestaurant([&] {
        return tiles->index(rowT2).data(TableTilesModel::SecondRole).toString() != amountBefore;
    })) << "the saved amount reaches the table's tile";
    pumpRestaurant();
    std::set<int> told = toldRows();
    EXPECT_TRUE(told.contains(rowT2));
    // T2 must be told, and the other occupied tiles may be, as their figures can move too. Both
    // sides are sets, which gives the sorted ranges that std::includes needs.
    EXPECT_TRUE(std::includes(occupiedRows.begin(), occupiedRows.end(), told.begin(), told.end()));
    EXPECT_EQ(reshaped, 0);

    // Another terminal opens T7: its tile turns busy, told alone.
    notices.clear();
    openOrder(QStringLiteral("O7"), QStringLiteral("T7"), {dish(QStringLiteral("L7"), 1, 29000)});
    ASSERT_TRUE(waitForRestaurant([&] {
        return TableTileStatus(tiles->index(rowT7).data(TableTilesModel::StatusRole).toInt()) == TableTileStatus::busy;
    })) << "another terminal's order shows";
    pumpRestaurant();
    told = toldRows();
    EXPECT_TRUE(told.contains(rowT7));
    EXPECT_TRUE(std::includes(occupiedRows.begin(), occupiedRows.end(), told.begin(), told.end()));
    EXPECT_EQ(reshaped, 0);
}

/// The screen's store holds every save until the test lets it go.
class HeldSaveStore : public GatedStore {
public:
    using GatedStore::GatedStore;
    // Shared by the saves of this store: they wait on it until the test finishes it.
    std::shared_ptr<SaveChain::Completion> gate = std::make_shared<SaveChain::Completion>();
    // Raised when a save arrives and lowered once it passes the gate, so a test can see how many
    // are held.
    int waiting = 0;
    QCoro::Task<SaleDocument> saveOpen(SaleDocument order) override {
        ++waiting;
        co_await SaveChain::wait(gate);
        --waiting;
        // The real save starts after the gate opens. Whether the order is stale is therefore
        // judged against what is stored then, not at the time of the tap.
        co_return co_await GatedStore::saveOpen(std::move(order));
    }
};

class RestaurantScreenHeldSavesTest : public RestaurantScreenTest {
protected:
    void SetUp() override {
        extraOverrides.push_back(tableOrderStoreProvider.overrideWith([this](const Ref&) {
            // Made when the provider is first read and reused if it is read anew, so that the test
            // and the screen share one gate and one counter.
            if (!held) held = std::make_shared<HeldSaveStore>(store);
            return std::static_pointer_cast<TableOrderStore>(held);
        }));
        RestaurantScreenTest::SetUp();
    }
    std::shared_ptr<HeldSaveStore> held;
};

TEST_F(RestaurantScreenHeldSavesTest, ATappedDishShowsBeforeItsSaveEndsAndARefusedSaveTakesItBack) {
    open();
    run(screen->state().selectTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")},
                                    QStringLiteral("Tầng trệt")));
    pumpRestaurant();
    // The provider creates the store when it is first read, so it exists once the screen is open
    // and not before.
    ASSERT_TRUE(held);
    RestaurantMenuPages* menu = screen->tablesWorkspace()->menu();
    for (int i = 0; auto* pill = menu->findChild<BrowsePillButton*>(QStringLiteral("menu-tab-%1").arg(i)); ++i) {
        if (pill->label().startsWith(QStringLiteral("PHỞ"), Qt::CaseInsensitive)) pill->click();
    }
    QPersistentModelIndex pho;
    ASSERT_TRUE(waitForRestaurant([&] {
        DelegateTileGrid* dishes = menu->activeGrid();
        for (int row = 0; dishes && dishes->isVisible() && row < dishes->model()->rowCount(); ++row) {
            const QModelIndex index = dishes->model()->index(row, 0);
            if (index.data(DishTilesModel::IdRole).toString() == QStringLiteral("P1")) pho = index;
        }
        return pho.isValid();
    }));
    ASSERT_TRUE(pho.data(DishTilesModel::OrderedRole).toString().isEmpty());
    // These two values are what the screen must come back to after the refused save.
    const QString amountBefore = screen->orderPanel()->view().amount;
    const std::size_t linesBefore = screen->state().order()->details.size();

    // The tap: the line, the amount and the dish's count show while its save waits.
    run(screen->browseActions().addDish(screenDish("P1", "Phở bò tái", "Phở", 65000), std::nullopt));
    pumpRestaurant();
    ASSERT_EQ(held->waiting, 1) << "the save has not ended";
    EXPECT_EQ(screen->state().order()->details.size(), linesBefore + 1);
    EXPECT_NE(screen->orderPanel()->view().amount, amountBefore);
    EXPECT_EQ(pho.data(DishTilesModel::OrderedRole).toString(), QStringLiteral("1"));

    // Another terminal stores the order meanwhile: the held save is refused
    // as stale once it goes, and the screen shows the stored order again.
    SaleDocument elsewhere = *run(store->findOpenByTable(QStringLiteral("T2")));
    // A number of guests to recognise the stored version by.
    elsewhere.numOfGuest = 5;
    run(store->saveOpen(elsewhere));
    held->gate->finish();
    run(screen->state().waitForSaves());
    ASSERT_TRUE(waitForRestaurant([&] { return pho.data(DishTilesModel::OrderedRole).toString().isEmpty(); }))
        << "the dish's count goes back";
    ASSERT_TRUE(screen->state().order().has_value());
    // The added line is gone and the guests are 5, so the screen took over the stored order and
    // did not merely drop its own line.
    EXPECT_EQ(screen->state().order()->details.size(), linesBefore);
    EXPECT_EQ(screen->state().order()->numOfGuest, 5);
    EXPECT_EQ(screen->orderPanel()->view().amount, amountBefore);
    EXPECT_EQ(held->waiting, 0);
}

TEST_F(RestaurantScreenTest, PicturesInEachLanguage) {
    // Set before the first screen opens, so that the orders picture shows the actual lookup view.
    realLookup = true;
    for (const QString& lang : pictureLanguages()) {
        applyAppLocale(QLocale(lang));
        open();
        EXPECT_TRUE(shot(QStringLiteral("tables_wide"), lang));
        run(screen->state().selectTable(DiningTable{QStringLiteral("T2"), QStringLiteral("A1"), QStringLiteral("Bàn 2")},
                                        QStringLiteral("Tầng trệt")));
        // The screen is kept for the pictures that follow, so the tabs are shown with T2's order
        // open beside them.
        EXPECT_TRUE(shot(QStringLiteral("tables_wide_open"), lang));
        screen->browse().selectTab(RestTab::products);
        EXPECT_TRUE(shot(QStringLiteral("products"), lang));
        screen->browse().setProductView(BrowseView::list);
        EXPECT_TRUE(shot(QStringLiteral("products_list"), lang));
        screen->browse().selectTab(RestTab::customers);
        EXPECT_TRUE(shot(QStringLiteral("customers"), lang));
        screen->browse().setCustomerView(BrowseView::list);
        EXPECT_TRUE(shot(QStringLiteral("customers_list"), lang));
        screen->browse().selectTab(RestTab::orders);
        EXPECT_TRUE(shot(QStringLiteral("orders"), lang));
        screen.reset();

        // A small window has its own layout, so it gets a new screen and three pictures: the full
        // map, the strip after a table is chosen and the map opened again.
        open(QSize(1024, 600));
        EXPECT_TRUE(shot(QStringLiteral("tables_compact_map"), lang));
        run(screen->state().selectTable(DiningTable{QStringLiteral("T5"), QStringLiteral("A1"), QStringLiteral("Bàn 5")},
                                        QStringLiteral("Tầng trệt")));
        EXPECT_TRUE(shot(QStringLiteral("tables_compact_strip"), lang));
        // Set through the state and not by a click, because the toggle itself is covered by the
        // compact layout test.
        screen->state().setMapExpanded(true);
        EXPECT_TRUE(shot(QStringLiteral("tables_compact_expanded"), lang));
        screen.reset();

        open(QSize(900, 700));
        EXPECT_TRUE(shot(QStringLiteral("tables_narrow"), lang));
        screen.reset();
    }
}

}  // namespace
}  // namespace vyk::test
