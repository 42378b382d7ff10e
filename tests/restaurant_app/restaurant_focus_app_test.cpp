// Where the keys land on the restaurant screen of the running application:
// the new ticket popup however it opened, and the focus after each ending
// (a payment, a dialog closed by Escape, a table change).
#include <QAbstractItemView>
#include <QLineEdit>

#include "application/restaurant/restaurant_screen_state.h"
#include "application/providers/sale_providers.h"
#include "domain/sale/order_calculator.h"
#include "restaurant_pair_fixture.h"
#include "ui/screens/restaurant/new_ticket_dialog.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_screen_bars.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

class RestaurantFocusAppTest : public RestaurantPairFixture {
protected:
    RestaurantScreen* openTheScreen() {
        if (!openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0))) return nullptr;
        RestaurantScreen* found = nullptr;
        for (auto* screen : a.root->findChildren<RestaurantScreen*>())
            if (screen->isVisible()) found = screen;
        if (!found) return nullptr;
        waitUntil([&] {
            auto* grid = found->tablesWorkspace()->currentGrid();
            return grid && grid->model() && grid->model()->rowCount() >= 10;
        }, 10000);
        return found;
    }

    /// The map's row of the table named `name`, or an invalid index.
    static QModelIndex tableTile(RestaurantScreen* screen, const QString& name) {
        DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
        if (!grid || !grid->model()) return {};
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == name) return index;
        }
        return {};
    }

    /// The popup shown in the window, once it is.
    NewTicketPanel* waitForTicketPopup() {
        NewTicketPanel* shown = nullptr;
        waitUntil([&] {
            for (auto* panel : a.root->findChildren<NewTicketPanel*>(QStringLiteral("new-ticket-popup")))
                if (panel->isVisible()) shown = panel;
            return shown != nullptr;
        }, 10000);
        return shown;
    }

    /// Whether the focus is where a waiter works: the search or the map.
    static bool focusAtWork(RestaurantScreen* screen) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == screen->searchField() || focus == screen->tablesWorkspace()->currentGrid());
    }
    static QString focusName() {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return QStringLiteral("(none)");
        return QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName();
    }

    /// `name` opened on `screen` with a bowl of Phở bò tái, saved.
    void seat(RestaurantScreen* screen, const QString& name) {
        const auto table = demoTable(*a.database, name);
        ASSERT_TRUE(table);
        const auto pho = demoDishLine(*a.database, QStringLiteral("Phở bò tái"), 1);
        ASSERT_TRUE(pho);
        ASSERT_TRUE(
            awaitTask(screen->state().selectTable(table->first, table->second, NewTicketResult{.numOfGuest = 2}))
                .finished);
        ASSERT_TRUE(screen->state().order());
        const auto calculator = a.container().read(orderCalculatorProvider);
        screen->state().mutate([&](SaleDocument& order) {
            order.details = {*pho};
            calculator->calculateAmounts(order);
        });
        ASSERT_TRUE(awaitTask(screen->state().waitForSaves()).finished);
        screen->refreshNow();
        pump();
    }

    QWidget* topDialog() const { return V1OverlayStack::of(a.root.get())->top(); }
};

TEST_F(RestaurantFocusAppTest, TheNewTicketPopupTakesTypedGuestsHoweverItOpened) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    const struct {
        const char* opening;
        QString table;
        bool byClick;
    } rows[] = {{"a click on the tile", QStringLiteral("Bàn 5"), true},
                {"Enter on the map", QStringLiteral("Bàn 6"), false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.opening);
        a.activate();
        DelegateTileGrid* map = screen->tablesWorkspace()->currentGrid();
        ASSERT_NE(map, nullptr);
        const QModelIndex tile = tableTile(screen, row.table);
        ASSERT_TRUE(tile.isValid());
        if (row.byClick) {
            map->scrollTo(tile);
            pump();
            clickAt(map->viewport(), map->visualRect(tile).center());
        } else {
            map->setFocus();
            map->setCurrentIndex(tile);
            pressFocused(Qt::Key_Return);
        }
        NewTicketPanel* popup = waitForTicketPopup();
        ASSERT_NE(popup, nullptr);
        pump();
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(popup)) << focusName().toStdString();
        // The typed keys: one guest becomes three, Enter seats them.
        pressFocused(Qt::Key_Backspace);
        pressFocused(Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
        EXPECT_EQ(popup->state().guests(), QStringLiteral("3"));
        pressFocused(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            return screen->state().order() && screen->state().table() &&
                   screen->state().table()->tableName == row.table;
        }, 10000)) << "Enter did not seat " << row.table.toStdString();
        EXPECT_EQ(screen->state().order()->numOfGuest, 3);
        ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
    }
}

}  // namespace
}  // namespace vyk::test
