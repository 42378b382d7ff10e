// The restaurant screen's whole road on two applications sharing Bàn 3 over
// loopback, by keys and mouse: A takes the order and sends it to the kitchen,
// B adopts A's addition, splits the bill by items and pays both parts.
#include "application/providers/sale_providers.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "domain/sale/order_calculator.h"
#include "domain/table_order/table_order_store.h"
#include "application/restaurant/restaurant_browse_rules.h"
#include "application/restaurant/restaurant_tile_models.h"
#include "restaurant/scripted_host.h"
#include "restaurant_pair_fixture.h"
#include "support/screen_pictures.h"
#include "ui/screens/restaurant/browse_buttons.h"
#include "ui/screens/restaurant/new_ticket_dialog.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/screens/restaurant/restaurant_menu_pages.h"
#include "ui/screens/restaurant/tile_animations.h"
#include "ui/widgets/swipe_tabs.h"
#include "ui/screens/restaurant/restaurant_screen_bars.h"
#include "ui/widgets/v1_button.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "widgets/tile_clicks.h"
#include <QScopeGuard>
#include <QScrollBar>

namespace vyk::test {
namespace {

class RestaurantPairAppTest : public RestaurantPairFixture {
protected:
    /// The restaurant screen shown in `terminal`'s window.
    static RestaurantScreen* screenOf(const PairTerminal& terminal) {
        for (auto* screen : terminal.root->findChildren<RestaurantScreen*>())
            if (screen->isVisible()) return screen;
        return nullptr;
    }
    /// Both terminals on the restaurant, paired; B's screen on the map with
    /// Bàn 3 opened with a Phở bò tái, and the kitchen's jobs held open until
    /// released (the sender waits that long for it to end the connection), so
    /// what B does next lands while the ticket prints, however slow the
    /// machine. Fails the test (and answers null) when a step does not go.
    RestaurantScreen* bOnTable3WithAHeldKitchen() {
        const auto steps = [&](RestaurantScreen*& onB) {
            ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
            ASSERT_NE(openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0)), nullptr);
            pairTheTerminals();
            onB = screenOf(b);
            ASSERT_TRUE(onB);
            ASSERT_TRUE(showTheMap(onB));
            ASSERT_TRUE(
                openWithDish(b, onB, QStringLiteral("Bàn 3"), QStringLiteral("Phở"), QStringLiteral("Phở bò tái")));
        };
        RestaurantScreen* onB = nullptr;
        steps(onB);
        if (HasFatalFailure()) return nullptr;
        TcpPrintTimeouts patient;
        patient.linger = std::chrono::seconds(30);
        KitchenPrintService::setRoutedTimeouts(patient);
        hotKitchen.hold();
        return onB;
    }
    void TearDown() override {
        KitchenPrintService::setRoutedTimeouts({});
        RestaurantPairFixture::TearDown();
    }
    /// Tab on the focused widget until `target` has the focus; false after 40.
    static bool tabTo(QWidget* target) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) pressFocused(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }
    /// Clicks the tile of `grid` whose display text is `name`; false when none.
    static bool clickTile(DelegateTileGrid* grid, const QString& name) { return clickTileNamed(grid, name); }
    /// Clicks the menu tab of that category (its label in any case).
    static bool clickMenuTab(RestaurantScreen* screen, const QString& category) {
        for (auto* pill : screen->tablesWorkspace()->menu()->findChildren<BrowsePillButton*>()) {
            if (pill->label().compare(category, Qt::CaseInsensitive) != 0) continue;
            clickAt(pill);
            pump();
            // A waiter taps a dish once the tab's page has slid into view.
            return waitUntil([&] { return pagesAtRest(screen); }, 10000);
        }
        return false;
    }
    static std::optional<TableTileStatus> tileStatus(RestaurantScreen* screen, const QString& tableId) {
        auto* grid = screen->tablesWorkspace()->currentGrid();
        auto* model = grid ? qobject_cast<TableTilesModel*>(grid->model()) : nullptr;
        const int row = model ? model->rowOf(tableId) : -1;
        if (row < 0) return std::nullopt;
        return TableTileStatus(model->index(row, 0).data(TableTilesModel::StatusRole).toInt());
    }
    /// The swipe pages stand still: the menu on its selected tab's page and
    /// every other row of pages on a whole page (no swipe or slide under
    /// way); no tile is still blending its colours.
    static bool pagesAtRest(RestaurantScreen* screen) {
        RestaurantMenuPages* menu = screen->tablesWorkspace()->menu();
        for (auto* pages : screen->findChildren<SwipeTabs*>()) {
            if (!pages->isVisible()) continue;
            const int width = pages->viewport()->width();
            const int value = pages->horizontalScrollBar()->value();
            if (width <= 0) continue;
            if (value % width != 0) return false;
            if (menu && pages == menu->pages() && menu->activePage() >= 0 && value != menu->activePage() * width)
                return false;
        }
        for (auto* grid : screen->findChildren<DelegateTileGrid*>()) {
            if (const TileAnimations* animations = TileAnimations::of(grid); animations && animations->moving())
                return false;
        }
        return true;
    }
    /// What pagesAtRest found moving, for a failure's message.
    static QString restlessPages(RestaurantScreen* screen) {
        QString out;
        RestaurantMenuPages* menu = screen->tablesWorkspace()->menu();
        for (auto* pages : screen->findChildren<SwipeTabs*>()) {
            if (!pages->isVisible()) continue;
            out += QStringLiteral(" [%1: width %2 value %3 menu %4 active %5]")
                       .arg(pages->objectName())
                       .arg(pages->viewport()->width())
                       .arg(pages->horizontalScrollBar()->value())
                       .arg(menu && pages == menu->pages())
                       .arg(menu ? menu->activePage() : -1);
        }
        for (auto* grid : screen->findChildren<DelegateTileGrid*>()) {
            if (const TileAnimations* animations = TileAnimations::of(grid); animations && animations->moving())
                out += QStringLiteral(" [tiles of %1 blending]").arg(grid->objectName());
        }
        return out;
    }
    static void settle(RestaurantScreen* screen, const QString& name) {
        screen->refreshNow();
        pump(10);
        EXPECT_TRUE(waitUntil([screen] { return pagesAtRest(screen); })) << name.toStdString() << ": pages still moving"
                                                                         << restlessPages(screen).toStdString();
    }
    /// The terminal's window as it stands, in Vietnamese (the device's
    /// language); then the same moment in English and French, each on a
    /// restaurant screen of its own over `terminal`'s services, opened on
    /// the same table (texts are chosen when a screen is built).
    static void shot(PairTerminal& terminal, RestaurantScreen* live, const QString& name) {
        settle(live, name);
        EXPECT_TRUE(saveWindowPicture(live, QStringLiteral("restaurant"), name, QStringLiteral("vi")));
        const std::optional<DiningTable> table = live->state().table();
        const std::optional<QString> area = live->state().order() ? live->state().order()->areaName : std::nullopt;
        const QString device = appL10n().localeName();
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
            applyAppLocale(QLocale(language));
            RestaurantScreen other(terminal.container(), RestaurantScreen::Navigation{});
            other.resize(live->window()->size());
            other.show();
            EXPECT_TRUE(waitUntil([&] {
                auto* grid = other.tablesWorkspace()->currentGrid();
                return grid && grid->model() && grid->model()->rowCount() > 0;
            }, 10000));
            if (table) {
                auto opened = start(asDone(other.state().selectTable(*table, area.value_or(QString()))));
                EXPECT_TRUE(waitUntil([&] { return opened.finished() && other.state().order().has_value(); }, 10000))
                    << name.toStdString() << ": the table did not open in " << language.toStdString();
            }
            settle(&other, name);
            EXPECT_TRUE(savePicture(&other, QStringLiteral("restaurant"), name, language));
        }
        applyAppLocale(QLocale(device));
        terminal.activate();
    }
    /// "<dish> ×<quantity>" of each change on the ticket for that printer.
    static QStringList ticketLines(const std::vector<KitchenTicket>& tickets, const QString& ip) {
        QStringList lines;
        for (const KitchenTicket& ticket : tickets) {
            if (ticket.ipAddress != ip) continue;
            for (const KitchenChange& change : ticket.changes)
                lines << change.line.productName + QStringLiteral(" ×") + change.delta.toString();
        }
        return lines;
    }
    /// Alt+B: the tables workspace, once its map shows the demo tables.
    static bool showTheMap(RestaurantScreen* screen) {
        if (!screen->shortcuts()->runBinding(Qt::Key_B, true, false, false)) return false;
        return waitUntil([&] {
            auto* grid = screen->tablesWorkspace()->currentGrid();
            return grid && grid->model() && grid->model()->rowCount() >= 10;
        }, 10000);
    }
    /// Taps the table on `terminal`'s map and, when it asks for a new ticket,
    /// takes it as offered; true once the screen shows that table.
    static bool openTable(PairTerminal& terminal, RestaurantScreen* screen, const QString& name) {
        terminal.activate();
        if (!clickTile(screen->tablesWorkspace()->currentGrid(), name)) return false;
        const auto opened = [&] { return screen->state().table() && screen->state().table()->tableName == name; };
        NewTicketPanel* ticket = nullptr;
        if (!waitUntil([&] {
                for (auto* panel : terminal.root->findChildren<NewTicketPanel*>(QStringLiteral("new-ticket-popup")))
                    if (panel->isVisible()) ticket = panel;
                return ticket != nullptr || opened();
            }, 10000))
            return false;
        if (ticket && !opened()) {
            ticket->setFocus();
            press(ticket, Qt::Key_Return);
        }
        return waitUntil(opened, 10000);
    }
    /// Opens the table and adds one dish of that menu tab, stored.
    static bool openWithDish(PairTerminal& terminal, RestaurantScreen* screen, const QString& table,
                             const QString& tab, const QString& dish) {
        if (!openTable(terminal, screen, table) || !clickMenuTab(screen, tab)) return false;
        if (!clickTile(screen->tablesWorkspace()->menu()->activeGrid(), dish)) return false;
        if (!waitUntil([&] { return !namesOn(screen->state().order()).empty(); })) return false;
        return awaitTask(screen->state().waitForSaves()).finished;
    }
    /// Bàn 3 and the restaurant screens of both applications.
    struct Ban3 {
        DiningTable table;
        QString area;
        RestaurantScreen* onA = nullptr;
        RestaurantScreen* onB = nullptr;
    };
    /// Both applications in the restaurant, B the client of A; none when a
    /// step failed (its failure is reported).
    std::optional<Ban3> pairOnBan3() {
        if (!openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0))) return std::nullopt;
        if (!openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0))) return std::nullopt;
        pairTheTerminals();
        const auto table3 = demoTable(*a.database, QStringLiteral("Bàn 3"));
        if (HasFatalFailure() || !table3 || !screenOf(a) || !screenOf(b)) return std::nullopt;
        return Ban3{table3->first, table3->second, screenOf(a), screenOf(b)};
    }
    static std::vector<QString> namesOn(const std::optional<SaleDocument>& order) {
        std::vector<QString> names;
        if (order)
            for (const SaleLine& line : order->details) names.push_back(line.productName);
        return names;
    }
};

/// The road on the restaurant screens themselves: A by keys to Bàn 3 and by
/// mouse through the menu, F6 to the kitchen printers; B sees the table busy,
/// opens it and adopts A's addition.
// The "Debug" ribbon of a loopback store leaves the restaurant screen's
// buttons uncovered at a common laptop width.
TEST_F(RestaurantPairAppTest, DebugRibbonCoversNoButton) {
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    ASSERT_NE(screenOf(a), nullptr);
    expectRibbonClearOfButtons(a.root.get(), QSize(1366, 768));
}

TEST_F(RestaurantPairAppTest, TheScreensShareBan3ByKeysAndMouse) {
    const std::optional<Ban3> ban3 = pairOnBan3();
    ASSERT_TRUE(ban3);
    const QString table3Id = ban3->table.tableId;
    RestaurantScreen* onA = ban3->onA;
    RestaurantScreen* onB = ban3->onB;

    // A: Alt+B (the hotkey path), Tab to the map, arrows to Bàn 3, Enter.
    a.activate();
    ASSERT_TRUE(onA->shortcuts()->runBinding(Qt::Key_B, true, false, false));
    pump();
    ASSERT_TRUE(waitUntil([&] {
        auto* grid = onA->tablesWorkspace()->currentGrid();
        return grid && grid->model() && grid->model()->rowCount() >= 10;
    }, 10000));
    DelegateTileGrid* map = onA->tablesWorkspace()->currentGrid();
    onA->searchField()->setFocus();
    ASSERT_TRUE(tabTo(map));
    for (int i = 0; i < 30 && map->currentIndex().data(TableTilesModel::IdRole).toString() != table3Id; ++i)
        pressFocused(Qt::Key_Right);
    ASSERT_EQ(map->currentIndex().data(TableTilesModel::IdRole).toString(), table3Id);
    pressFocused(Qt::Key_Return);
    // A free table asks for the new ticket first: Backspace 4 Enter seats four.
    NewTicketPanel* ticket = nullptr;
    const auto opened = [&] { return onA->state().table() && onA->state().table()->tableId == table3Id; };
    ASSERT_TRUE(waitUntil([&] {
        for (auto* panel : a.root->findChildren<NewTicketPanel*>(QStringLiteral("new-ticket-popup")))
            if (panel->isVisible()) ticket = panel;
        return ticket != nullptr || opened();
    }, 10000)) << "Enter on the free Bàn 3 neither opened it nor asked for the ticket";
    if (ticket) {
        ticket->setFocus();
        press(ticket, Qt::Key_Backspace);
        press(ticket, Qt::Key_4, Qt::NoModifier, QStringLiteral("4"));
        press(ticket, Qt::Key_Return);
        ASSERT_TRUE(waitUntil(opened, 10000));
        EXPECT_EQ(onA->state().order()->numOfGuest, 4);
    }
    ASSERT_TRUE(opened());

    // By mouse: the PHỞ tab, Phở bò tái twice, CÀ PHÊ, Cà phê sữa đá.
    ASSERT_TRUE(clickMenuTab(onA, QStringLiteral("Phở")));
    ASSERT_TRUE(clickTile(onA->tablesWorkspace()->menu()->activeGrid(), QStringLiteral("Phở bò tái")));
    ASSERT_TRUE(clickTile(onA->tablesWorkspace()->menu()->activeGrid(), QStringLiteral("Phở bò tái")));
    ASSERT_TRUE(clickMenuTab(onA, QStringLiteral("Cà phê")));
    ASSERT_TRUE(clickTile(onA->tablesWorkspace()->menu()->activeGrid(), QStringLiteral("Cà phê sữa đá")));
    ASSERT_TRUE(waitUntil([&] { return namesOn(onA->state().order()).size() == 2; }));
    ASSERT_TRUE(awaitTask(onA->state().waitForSaves()).finished);
    EXPECT_EQ(onA->state().order()->details.front().quantity + onA->state().order()->details.back().quantity,
              Decimal(3));
    shot(a, onA, QStringLiteral("pair_a_ban3_ordered"));

    // F6: the phở to 127.0.0.21, the coffee to 127.0.0.22.
    const SaleDocument beforeKitchen = *onA->state().order();
    const auto tickets = ticketsOf(a, beforeKitchen);
    const QString minute = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    onA->shortcuts()->setFocus();
    press(onA->shortcuts(), Qt::Key_F6);
    ASSERT_TRUE(hotKitchen.waitForJobs(1, 15000));
    ASSERT_TRUE(bar.waitForJobs(1, 15000));
    ASSERT_EQ(tickets.size(), 2u);
    for (const KitchenTicket& ticket : tickets) {
        const TcpCaptureServer& printer = ticket.ipAddress == QStringLiteral("127.0.0.21") ? hotKitchen : bar;
        const auto same = jobShowsTicket(printer.jobs().first(), beforeKitchen, ticket, minute);
        if (same) {
            EXPECT_TRUE(*same) << ticket.printerName.toStdString();
        }
    }
    EXPECT_EQ(ticketLines(tickets, QStringLiteral("127.0.0.21")), QStringList{QStringLiteral("Phở bò tái ×2")});
    EXPECT_EQ(ticketLines(tickets, QStringLiteral("127.0.0.22")), QStringList{QStringLiteral("Cà phê sữa đá ×1")});

    // B shows Bàn 3 busy and opens it by a tap.
    b.activate();
    ASSERT_TRUE(waitUntil([&] {
        onB->refreshNow();
        const auto status = tileStatus(onB, table3Id);
        return status && *status != TableTileStatus::free;
    }, 10000));
    shot(b, onB, QStringLiteral("pair_b_ban3_busy"));
    ASSERT_TRUE(clickTile(onB->tablesWorkspace()->currentGrid(), QStringLiteral("Bàn 3")));
    ASSERT_TRUE(waitUntil([&] { return namesOn(onB->state().order()).size() == 2; }, 10000));

    // A adds a Trà đá by mouse; B adopts it.
    a.activate();
    ASSERT_TRUE(clickMenuTab(onA, QStringLiteral("Trà")));
    ASSERT_TRUE(clickTile(onA->tablesWorkspace()->menu()->activeGrid(), QStringLiteral("Trà đá")));
    ASSERT_TRUE(awaitTask(onA->state().waitForSaves()).finished);
    ASSERT_TRUE(waitUntil([&] { return namesOn(onB->state().order()).size() == 3; }, 15000));
    const auto onBNames = namesOn(onB->state().order());
    EXPECT_NE(std::find(onBNames.begin(), onBNames.end(), QStringLiteral("Trà đá")), onBNames.end());
    shot(b, onB, QStringLiteral("pair_b_ban3_adopted"));

    // On B by keys: Split bill, Split by items, one Phở, cash.
    b.activate();
    const auto shownInB = [&](const QString& name) { return b.shown(name); };
    const auto spaceOn = [&](QWidget* button) {
        ASSERT_NE(button, nullptr);
        button->setFocus();
        press(button, Qt::Key_Space);
        pump();
    };
    // The payment kinds, when they are offered, open with cash first: Enter on it.
    const auto takeCash = [&] {
        ASSERT_TRUE(waitUntil([&] {
            return shownInB(QStringLiteral("payTile0")) != nullptr || shownInB(QStringLiteral("payConfirm")) != nullptr;
        }, 10000));
        if (QWidget* cash = shownInB(QStringLiteral("payTile0")); cash && !shownInB(QStringLiteral("payConfirm"))) {
            cash->setFocus();
            press(cash, Qt::Key_Return);
        }
        ASSERT_TRUE(waitUntil([&] { return shownInB(QStringLiteral("payConfirm")) != nullptr; }, 10000));
    };
    spaceOn(onB->bottomBar()->splitButton());
    ASSERT_TRUE(waitUntil([&] { return shownInB(QStringLiteral("split-method-by-item")) != nullptr; }));
    spaceOn(shownInB(QStringLiteral("split-method-by-item")));
    ASSERT_TRUE(waitUntil([&] { return shownInB(QStringLiteral("item-pick-confirm")) != nullptr; }));
    int phoRow = -1;
    for (int i = 0; i < int(onB->state().order()->details.size()); ++i)
        if (onB->state().order()->details[size_t(i)].productName == QStringLiteral("Phở bò tái")) phoRow = i;
    ASSERT_GE(phoRow, 0);
    spaceOn(shownInB(QStringLiteral("item-pick-plus-%1").arg(phoRow)));
    spaceOn(shownInB(QStringLiteral("item-pick-confirm")));
    takeCash();
    spaceOn(shownInB(QStringLiteral("payConfirm")));
    ASSERT_TRUE(waitUntil([&] {
        return onB->state().order() && onB->state().order()->details.size() == 3 &&
               std::any_of(onB->state().order()->details.begin(), onB->state().order()->details.end(),
                           [](const SaleLine& line) { return line.quantity == Decimal(1) &&
                                                             line.productName == QStringLiteral("Phở bò tái"); });
    }, 15000)) << "one Phở paid off the table";

    // Enter pays the rest: Bàn 3 is free on both, the demo store holds both invoices.
    onB->shortcuts()->setFocus();
    press(onB->shortcuts(), Qt::Key_Return);
    takeCash();
    spaceOn(shownInB(QStringLiteral("payConfirm")));
    ASSERT_TRUE(waitUntil([&] { return !onB->state().order(); }, 15000));
    EXPECT_TRUE(waitUntil([&] {
        onA->refreshNow();
        onB->refreshNow();
        const auto onAStatus = tileStatus(onA, table3Id);
        const auto onBStatus = tileStatus(onB, table3Id);
        return onAStatus == TableTileStatus::free && onBStatus == TableTileStatus::free;
    }, 15000));
    EXPECT_TRUE(waitUntil([&] { return invoicesOnStoreFor(table3Id) == 2; }, 15000))
        << "invoices on the store: " << store.invoices().size();
    shot(b, onB, QStringLiteral("pair_b_paid"));
}

TEST_F(RestaurantPairAppTest, ARouteWhoseAddressNamesAPortPrintsTheKitchenTicketThere) {
    // The back office points the hot kitchen's routes at a printer port of its own.
    TcpCaptureServer routed;
    store.setRouteAddress(QStringLiteral("2024120500120000001"),
                          QStringLiteral("127.0.0.1:") + QString::number(routed.port()));
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    RestaurantScreen* onA = screenOf(a);
    ASSERT_TRUE(onA);
    const auto table5 = demoTable(*a.database, QStringLiteral("Bàn 5"));
    ASSERT_TRUE(table5);
    ASSERT_TRUE(onA->shortcuts()->runBinding(Qt::Key_B, true, false, false));
    pump();
    ASSERT_TRUE(waitUntil([&] {
        auto* grid = onA->tablesWorkspace()->currentGrid();
        return grid && grid->model() && grid->model()->rowCount() >= 10;
    }, 10000));
    ASSERT_TRUE(clickTile(onA->tablesWorkspace()->currentGrid(), QStringLiteral("Bàn 5")));
    const auto opened = [&] { return onA->state().table() && onA->state().table()->tableId == table5->first.tableId; };
    NewTicketPanel* ticket = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto* panel : a.root->findChildren<NewTicketPanel*>(QStringLiteral("new-ticket-popup")))
            if (panel->isVisible()) ticket = panel;
        return ticket != nullptr || opened();
    }, 10000));
    if (ticket) {
        ticket->setFocus();
        press(ticket, Qt::Key_Return);
    }
    ASSERT_TRUE(waitUntil(opened, 10000));
    ASSERT_TRUE(clickMenuTab(onA, QStringLiteral("Phở")));
    ASSERT_TRUE(clickTile(onA->tablesWorkspace()->menu()->activeGrid(), QStringLiteral("Phở bò tái")));
    ASSERT_TRUE(waitUntil([&] { return namesOn(onA->state().order()).size() == 1; }));
    ASSERT_TRUE(awaitTask(onA->state().waitForSaves()).finished);

    // F6: the ticket goes to that port, not to the printer's port 9100.
    onA->shortcuts()->setFocus();
    press(onA->shortcuts(), Qt::Key_F6);
    ASSERT_TRUE(routed.waitForJobs(1, 15000));
    ASSERT_TRUE(waitUntil([&] { return !onA->state().pendingKitchen() && !onA->state().sending(); }, 10000));
    EXPECT_TRUE(hotKitchen.jobs().isEmpty());
    EXPECT_TRUE(decodeEscPos(routed.jobs().first()).error.isEmpty());
}

/// The same road on the two applications' screen states, their dialogs
/// answered by scripted hosts: kitchen tickets, the shared order, the split
/// and both invoices on the demo store.
TEST_F(RestaurantPairAppTest, TheTableRoadOnTheScreenStatesOfBothApplications) {
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    ASSERT_NE(openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0)), nullptr);
    pairTheTerminals();
    const auto table3 = demoTable(*a.database, QStringLiteral("Bàn 3"));
    ASSERT_TRUE(table3);
    const QString table3Id = table3->first.tableId;
    const auto pho = demoDishLine(*a.database, QStringLiteral("Phở bò tái"), 2);
    const auto coffee = demoDishLine(*a.database, QStringLiteral("Cà phê sữa đá"), 1);
    const auto tea = demoDishLine(*a.database, QStringLiteral("Trà đá"), 1);
    ASSERT_TRUE(pho && coffee && tea);
    const auto calculatorA = a.container().read(orderCalculatorProvider);

    ScriptedHost hostA;
    ScriptedHost hostB;
    auto onA = RestaurantScreenState::fromContainer(a.container(), hostA);
    auto onB = RestaurantScreenState::fromContainer(b.container(), hostB);

    // A: Bàn 3 for four, two Phở bò tái and a Cà phê sữa đá, sent to the kitchen.
    ASSERT_TRUE(awaitTask(onA->selectTable(table3->first, table3->second, NewTicketResult{.numOfGuest = 4})).finished);
    onA->mutate([&](SaleDocument& order) {
        order.details = {*pho, *coffee};
        calculatorA->calculateAmounts(order);
    });
    ASSERT_TRUE(awaitTask(onA->waitForSaves()).finished);
    ASSERT_TRUE(onA->order());
    const SaleDocument beforeKitchen = *onA->order();
    const auto tickets = ticketsOf(a, beforeKitchen);
    ASSERT_EQ(tickets.size(), 2u) << "the phở to the hot kitchen, the coffee to the bar";
    const QString minute = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    ASSERT_TRUE(awaitTask(onA->sendToKitchen(), std::chrono::seconds(20)).finished);
    ASSERT_TRUE(hotKitchen.waitForJobs(1)) << hostA.toasts.join(" | ").toStdString();
    ASSERT_TRUE(bar.waitForJobs(1)) << hostA.toasts.join(" | ").toStdString();
    for (const KitchenTicket& ticket : tickets) {
        const TcpCaptureServer& printer = ticket.ipAddress == QStringLiteral("127.0.0.21") ? hotKitchen : bar;
        const auto same = jobShowsTicket(printer.jobs().first(), beforeKitchen, ticket, minute);
        if (same) {
            EXPECT_TRUE(*same) << ticket.printerName.toStdString();
        }
        saveReceiptPng(decodeEscPos(printer.jobs().first()).raster,
                       QStringLiteral("restaurant/kitchen-") + *ticket.ipAddress);
    }
    EXPECT_EQ(ticketLines(tickets, QStringLiteral("127.0.0.21")), QStringList{QStringLiteral("Phở bò tái ×2")});
    EXPECT_EQ(ticketLines(tickets, QStringLiteral("127.0.0.22")), QStringList{QStringLiteral("Cà phê sữa đá ×1")});
    EXPECT_FALSE(onA->pendingKitchen()) << "everything sent is marked printed";

    // B sees Bàn 3 busy and opens it; A adds a Trà đá, which B adopts.
    ASSERT_TRUE(waitUntil([&] {
        const auto& occupied = b.container().read(occupiedTablesProvider);
        return occupied.value && occupied.value->contains(table3Id);
    }));
    ASSERT_TRUE(awaitTask(onB->selectTable(table3->first, table3->second)).finished);
    ASSERT_TRUE(onB->order());
    EXPECT_EQ(onB->order()->details.size(), 2u);
    onA->mutate([&](SaleDocument& order) {
        order.details.push_back(*tea);
        calculatorA->calculateAmounts(order);
    });
    ASSERT_TRUE(awaitTask(onA->waitForSaves()).finished);
    ASSERT_TRUE(awaitTask(onB->refreshQuietly()).finished);
    ASSERT_EQ(onB->order()->details.size(), 3u);
    EXPECT_EQ(onB->order()->details.back().productName, QStringLiteral("Trà đá"));

    // B: split by items, one Phở paid in cash; then the rest.
    hostB.splitMethod = SplitMethod::byItem;
    hostB.splitPicks = std::vector<LinePick>{{pho->id, Decimal(1)}};
    hostB.payment = PaymentOutcome{.input = {.cash = Decimal(1000000)}};
    ASSERT_TRUE(awaitTask(onB->splitBill(), std::chrono::seconds(20)).finished);
    ASSERT_TRUE(onB->order()) << hostB.toasts.join(" | ").toStdString();
    EXPECT_EQ(onB->order()->details.front().quantity, Decimal(1)) << "one Phở left on the table";
    hostB.payment = PaymentOutcome{.input = {.cash = Decimal(1000000)}};
    ASSERT_TRUE(awaitTask(onB->pay(), std::chrono::seconds(20)).finished);
    EXPECT_FALSE(onB->order()) << hostB.toasts.join(" | ").toStdString();

    // Bàn 3 is free on both, and the demo store holds both invoices.
    EXPECT_TRUE(waitUntil([&] {
        const auto& onAside = a.container().read(occupiedTablesProvider);
        const auto& onBside = b.container().read(occupiedTablesProvider);
        return onAside.value && !onAside.value->contains(table3Id) && onBside.value &&
               !onBside.value->contains(table3Id);
    }));
    EXPECT_TRUE(waitUntil([&] { return invoicesOnStoreFor(table3Id) == 2; }, 15000))
        << "invoices on the store: " << store.invoices().size();
}

// The terminals speak their device's language (Vietnamese).

/// B sends Bàn 3 to a kitchen printer slow to end the job and taps Bàn 5 at
/// once; back on Bàn 3, Send has nothing new for the kitchen.
TEST_F(RestaurantPairAppTest, ASendFollowedAtOnceByAnotherTableSendsNoDishTwice) {
    RestaurantScreen* onB = bOnTable3WithAHeldKitchen();
    ASSERT_TRUE(onB);
    onB->shortcuts()->setFocus();
    press(onB->shortcuts(), Qt::Key_F6);
    ASSERT_TRUE(waitUntil([&] { return hotKitchen.openConnections() == 1; }, 15000));
    ASSERT_TRUE(openTable(b, onB, QStringLiteral("Bàn 5")));
    EXPECT_TRUE(onB->state().sending()) << "the tap came while the ticket was printing";
    EXPECT_TRUE(hotKitchen.jobs().isEmpty());
    EXPECT_EQ(hotKitchen.openConnections(), 1);
    hotKitchen.release();
    ASSERT_TRUE(hotKitchen.waitForJobs(1, 15000));
    ASSERT_TRUE(waitUntil([&] { return !onB->state().sending(); }, 15000));

    ASSERT_TRUE(openTable(b, onB, QStringLiteral("Bàn 3")));
    EXPECT_FALSE(onB->state().pendingKitchen()) << "the dish printed stays sent";
    PosSnackBar::hideCurrent(b.root.get());
    onB->shortcuts()->setFocus();
    press(onB->shortcuts(), Qt::Key_F6);
    EXPECT_TRUE(waitUntil([&] {
        return PosSnackBar::currentText(b.root.get()) == QStringLiteral("Không có món mới để gửi bếp");
    }, 10000)) << PosSnackBar::currentText(b.root.get()).toStdString();
    EXPECT_EQ(hotKitchen.jobs().size(), 1) << "the kitchen cooks the dish once";
    EXPECT_TRUE(bar.jobs().isEmpty());
}

/// B sends Bàn 3 to a kitchen printer slow to end the job and presses Enter
/// to pay at once: the payment opens once the ticket printed, and pays the
/// table as stored, with nothing said of another terminal.
TEST_F(RestaurantPairAppTest, PayPressedWhileTheTicketPrintsPaysOnceItPrinted) {
    RestaurantScreen* onB = bOnTable3WithAHeldKitchen();
    ASSERT_TRUE(onB);
    const QString table3Id = onB->state().table()->tableId;

    onB->shortcuts()->setFocus();
    press(onB->shortcuts(), Qt::Key_F6);
    ASSERT_TRUE(waitUntil([&] { return hotKitchen.openConnections() == 1; }, 15000));
    const auto paymentShown = [&] {
        return b.shown(QStringLiteral("payTile0")) != nullptr || b.shown(QStringLiteral("payConfirm")) != nullptr;
    };
    onB->shortcuts()->setFocus();
    press(onB->shortcuts(), Qt::Key_Return);
    for (int i = 0; i < 20; ++i) pump();
    EXPECT_FALSE(paymentShown()) << "the payment opened while the ticket printed";
    EXPECT_TRUE(onB->state().sending());
    EXPECT_FALSE(onB->orderPanel()->kitchenButton()->isEnabled());

    PosSnackBar::hideCurrent(b.root.get());
    hotKitchen.release();
    ASSERT_TRUE(hotKitchen.waitForJobs(1, 15000));
    ASSERT_TRUE(waitUntil(paymentShown, 15000));
    if (QWidget* cash = b.shown(QStringLiteral("payTile0")); cash && !b.shown(QStringLiteral("payConfirm"))) {
        cash->setFocus();
        press(cash, Qt::Key_Return);
    }
    QWidget* confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = b.shown(QStringLiteral("payConfirm"))) != nullptr; }, 10000));
    confirm->setFocus();
    press(confirm, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return !onB->state().order(); }, 15000))
        << PosSnackBar::currentText(b.root.get()).toStdString();
    EXPECT_NE(PosSnackBar::currentText(b.root.get()),
              QStringLiteral("Đơn của bàn vừa được máy khác cập nhật — đã tải lại bản mới nhất."));
    EXPECT_TRUE(waitUntil([&] { return invoicesOnStoreFor(table3Id) == 1; }, 15000))
        << "invoices on the store: " << store.invoices().size();
    EXPECT_EQ(hotKitchen.jobs().size(), 1) << "the kitchen cooks the dish once";
}

/// B joins Bàn 5 into Bàn 3 while the serving terminal is down: the waiter
/// reads why, and both tables keep their orders.
TEST_F(RestaurantPairAppTest, AJoinWithTheServingTerminalDownShowsWhy) {
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    ASSERT_NE(openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0)), nullptr);
    pairTheTerminals();
    RestaurantScreen* onA = screenOf(a);
    RestaurantScreen* onB = screenOf(b);
    ASSERT_TRUE(onA && onB);
    ASSERT_TRUE(showTheMap(onA));
    ASSERT_TRUE(showTheMap(onB));
    ASSERT_TRUE(openWithDish(a, onA, QStringLiteral("Bàn 5"), QStringLiteral("Trà"), QStringLiteral("Trà đá")));
    const QString table5Id = onA->state().table()->tableId;
    ASSERT_TRUE(openWithDish(b, onB, QStringLiteral("Bàn 3"), QStringLiteral("Phở"), QStringLiteral("Phở bò tái")));
    ASSERT_TRUE(waitUntil([&] {
        const auto& occupied = b.container().read(occupiedTablesProvider);
        return occupied.value && occupied.value->contains(table5Id);
    }, 10000));

    // The picker opens while the serving terminal answers; it stops before
    // the choice is confirmed.
    b.activate();
    clickAt(onB->bottomBar()->joinButton());
    DelegateTileGrid* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        picker = qobject_cast<DelegateTileGrid*>(b.shown(QStringLiteral("table-picker-grid")));
        return picker != nullptr;
    }, 10000));
    ASSERT_TRUE(clickTile(picker, QStringLiteral("Bàn 5")));
    setLan(a, LanMode::standalone);
    ASSERT_TRUE(waitUntil([&] { return !a.container().read(lanServerProvider); }, 10000));
    PosSnackBar::hideCurrent(b.root.get());
    QWidget* confirm = b.shown(QStringLiteral("table-picker-confirm"));
    ASSERT_TRUE(confirm);
    clickAt(confirm);
    EXPECT_TRUE(waitUntil([&] {
        return PosSnackBar::currentText(b.root.get()).startsWith(QStringLiteral("Không kết nối được máy chủ LAN "));
    }, 15000)) << PosSnackBar::currentText(b.root.get()).toStdString();
    ASSERT_TRUE(onB->state().order());
    EXPECT_EQ(namesOn(onB->state().order()), std::vector<QString>{QStringLiteral("Phở bò tái")});
    ASSERT_TRUE(onA->state().order());
    EXPECT_EQ(namesOn(onA->state().order()), std::vector<QString>{QStringLiteral("Trà đá")});
}

/// B's change of Bàn 3 cannot be saved while A's order server is away; A
/// changes the table meanwhile. Once B reloads it (Enter to pay, then Esc),
/// B shows A's version and follows A's changes again as before.
TEST_F(RestaurantPairAppTest, AChangeLostInAnOutageStopsNothingOnceTheTableIsReloaded) {
    const std::optional<Ban3> ban3 = pairOnBan3();
    ASSERT_TRUE(ban3);
    const QString table3Id = ban3->table.tableId;
    RestaurantScreen* onA = ban3->onA;
    RestaurantScreen* onB = ban3->onB;
    const auto tapDish = [](RestaurantScreen* screen, const QString& tab, const QString& dish) {
        ASSERT_TRUE(clickMenuTab(screen, tab));
        ASSERT_TRUE(clickTile(screen->tablesWorkspace()->menu()->activeGrid(), dish));
        ASSERT_TRUE(awaitTask(screen->state().waitForSaves()).finished);
    };
    const auto storedVersion = [&] {
        auto found = start(a.container().read(tableOrderStoreProvider)->findOpenByTable(table3Id));
        EXPECT_TRUE(waitUntil([&] { return found.finished(); }));
        return found.value() && *found.value() ? (*found.value())->version : -1;
    };

    // A seats two at Bàn 3 and orders a phở; B opens the table by a tap.
    auto seated = start(asDone(onA->state().selectTable(ban3->table, ban3->area, NewTicketResult{.numOfGuest = 2})));
    ASSERT_TRUE(waitUntil([&] { return seated.finished() && onA->state().order(); }, 10000));
    a.activate();
    tapDish(onA, QStringLiteral("Phở"), QStringLiteral("Phở bò tái"));
    b.activate();
    ASSERT_TRUE(waitUntil([&] {
        onB->refreshNow();
        const auto status = tileStatus(onB, table3Id);
        return status && *status != TableTileStatus::free;
    }, 10000));
    ASSERT_TRUE(clickTile(onB->tablesWorkspace()->currentGrid(), QStringLiteral("Bàn 3")));
    ASSERT_TRUE(waitUntil([&] { return namesOn(onB->state().order()).size() == 1; }, 10000));

    // A's order server goes away: B's tea is not saved.
    const auto server = a.container().read(lanServerProvider);
    ASSERT_TRUE(server);
    server->stop();
    tapDish(onB, QStringLiteral("Trà"), QStringLiteral("Trà đá"));
    ASSERT_TRUE(onB->state().unsaved());

    // It is back, and A adds a coffee.
    auto restarted = start(asDone(server->start()));
    ASSERT_TRUE(waitUntil([&] { return restarted.finished() && server->isRunning(); }));
    a.activate();
    tapDish(onA, QStringLiteral("Cà phê"), QStringLiteral("Cà phê sữa đá"));

    // Enter on B reloads the table before the payment asks; Esc leaves it.
    b.activate();
    onB->shortcuts()->setFocus();
    press(onB->shortcuts(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return b.shown(QStringLiteral("payTile0")) != nullptr || b.shown(QStringLiteral("payConfirm")) != nullptr;
    }, 10000));
    pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] {
        return !b.shown(QStringLiteral("payTile0")) && !b.shown(QStringLiteral("payConfirm"));
    }, 10000));
    ASSERT_TRUE(onB->state().order());
    EXPECT_EQ(onB->state().order()->version, storedVersion()) << "B shows the version A stored";

    // A adds a second phở: B follows, as it did before the outage.
    a.activate();
    tapDish(onA, QStringLiteral("Phở"), QStringLiteral("Phở bò tái"));
    const int latest = storedVersion();
    EXPECT_TRUE(waitUntil([&] { return onB->state().order() && onB->state().order()->version == latest; }, 15000))
        << "B stays on version " << (onB->state().order() ? onB->state().order()->version : -1) << " of " << latest;
    EXPECT_FALSE(onB->state().unsaved());
}

}  // namespace
}  // namespace vyk::test
