// The browse models diff by id: a changed row is told by dataChanged, rows
// come and go one by one, and nothing ever resets.
#include <gtest/gtest.h>

#include <QLocale>

#include "application/restaurant/restaurant_list_models.h"
#include "application/restaurant/restaurant_tile_models.h"
#include "l10n/app_localizations.h"

namespace vyk::test {
namespace {

/// Counts what a model tells its views.
struct ModelLog {
    // The connections name no context object, so they outlive the log and a later signal would
    // write into a dead one: declare the log after its model and let both leave scope together.
    // Signals sent before the log is built are not counted, which lets a test fill the model
    // first.
    explicit ModelLog(QAbstractItemModel& model) {
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](auto, int f, int l) { inserted += l - f + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](auto, int f, int l) { removed += l - f + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, [this] { ++moved; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             // A span is spread into its rows, 1 to 3 giving 1, 2, 3, and a row
                             // told twice is listed twice, so comparing the list also catches
                             // repeats.
                             for (int r = a.row(); r <= b.row(); ++r) changedRows << r;
                         });
    }
    // moved counts notices while inserted and removed count rows, so tests compare moved only with
    // zero.
    int resets = 0, inserted = 0, removed = 0, moved = 0;
    QList<int> changedRows;
};

// Two tiles built with the same arguments are equal in the fields set here, so a test changes a
// row by changing third alone.
TableTileView modelTile(const QString& id, const QString& third = {}) {
    TableTileView tile;
    tile.id = id;
    tile.name = QStringLiteral("Bàn ") + id;
    tile.third = third;
    return tile;
}

QStringList tileIds(const TableTilesModel& model) {
    QStringList ids;
    for (const auto& t : model.tiles()) ids << t.id;
    return ids;
}

TEST(RestaurantBrowseModels, TableTilesDiffByIdWithoutReset) {
    struct Case {
        const char* name;
        QStringList next;
        int inserted, removed;
        bool moved;
    };
    // Each case starts from 1, 2, 3, 4. For 7, 8 no id is shared, so all four rows go and two
    // come; a reorder keeps every id and must be told as moves, not as a removal and an insertion.
    const std::vector<Case> cases = {
        {"one added in the middle", {"1", "2", "9", "3", "4"}, 1, 0, false},
        {"two removed", {"1", "4"}, 0, 2, false},
        {"reordered", {"4", "1", "2", "3"}, 0, 0, true},
        {"replaced", {"7", "8"}, 2, 4, false},
        {"emptied", {}, 0, 4, false},
    };
    for (const auto& c : cases) {
        TableTilesModel model;
        model.setTiles({modelTile("1"), modelTile("2"), modelTile("3"), modelTile("4")});
        ModelLog log(model);
        std::vector<TableTileView> next;
        for (const auto& id : c.next) next.push_back(modelTile(id));
        model.setTiles(next);
        EXPECT_EQ(tileIds(model), c.next) << c.name;
        EXPECT_EQ(log.resets, 0) << c.name;
        EXPECT_EQ(log.inserted, c.inserted) << c.name;
        EXPECT_EQ(log.removed, c.removed) << c.name;
        EXPECT_EQ(log.moved > 0, c.moved) << c.name;
        // Rows that stay carry the same content, so a change notice for them would be a needless
        // repaint.
        EXPECT_TRUE(log.changedRows.isEmpty()) << c.name;
    }
}

TEST(RestaurantBrowseModels, MinuteTickChangesOnlyTheRowsWhoseTextMoved) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    const DateTime now = *DateTime::local(2026, 12, 14, 20, 0);
    std::vector<Area> areas{{"A1", "Hall", "1"}};
    std::vector<DiningTable> tables{{"T1", "A1", "B1"}, {"T2", "A1", "B2"}, {"T3", "A1", "B3"}};
    TableSets sets;
    sets.occupied = {"T1", "T3"};
    sets.reserved = {"T3"};
    // Open for 59 minutes: the text turns from 59′ to 1h00 when built 60 seconds later.
    sets.summaries["T1"] = OpenTableSummary{Decimal(1000), now.addSeconds(-59 * 60), 2};
    // Booked 30 seconds ahead: at now it is still reserved, 60 seconds later withPassedBookings no
    // longer counts it as such, and being in occupied it turns busy.
    sets.summaries["T3"] = OpenTableSummary{Decimal(0), now.addSeconds(30), 2};
    // Builds the tiles anew from the same sets, so time is the one thing that differs between two
    // calls.
    auto build = [&](const DateTime& at) {
        std::vector<TableTileView> tiles;
        const TableSets judged = browse_rules::withPassedBookings(sets, at);
        for (const auto& t : tables) tiles.push_back(browse_rules::tableTile(t, areas, judged, std::nullopt, at));
        return tiles;
    };
    TableTilesModel model;
    model.setTiles(build(now));
    EXPECT_EQ(model.data(model.index(2), TableTilesModel::StatusRole).toInt(), int(TableTileStatus::reserved));
    ModelLog log(model);
    model.setTiles(build(now.addSeconds(60)));
    // T1 turned 1h00, T3's booking passed: both told, T2 untouched.
    EXPECT_EQ(log.changedRows, (QList<int>{0, 2}));
    EXPECT_EQ(model.data(model.index(0), TableTilesModel::ThirdRole).toString(), QStringLiteral("1h00 · 2 guests"));
    // The tooltip holds every line a narrow tile may cut.
    const QString tip = model.data(model.index(0), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(model.data(model.index(0), TableTilesModel::SecondRole).toString())) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("1h00 · 2 guests"))) << tip.toStdString();
    EXPECT_EQ(model.data(model.index(2), TableTilesModel::StatusRole).toInt(), int(TableTileStatus::busy));
    EXPECT_EQ(log.resets + log.inserted + log.removed, 0);
}

TEST(RestaurantBrowseModels, NeighbourTilesThatChangeAreToldOneByOne) {
    // A save changes its own table's tile; a view repaints the span a notice
    // covers, so two neighbours changed must not cover the rows between.
    TableTilesModel model;
    model.setTiles({modelTile("1"), modelTile("2"), modelTile("3"), modelTile("4"), modelTile("5")});
    // Kept apart from ModelLog, which spreads spans into rows: there one notice for 1 to 2 and two
    // single ones look alike.
    std::vector<std::pair<int, int>> notices;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& a, const QModelIndex& b) { notices.emplace_back(a.row(), b.row()); });
    ModelLog log(model);
    // Tiles 2, 3 and 5 get a new third line, so rows 1, 2 and 4 are each told alone, though 1 and
    // 2 touch.
    model.setTiles({modelTile("1"), modelTile("2", "5′"), modelTile("3", "5′"), modelTile("4"), modelTile("5", "9′")});
    EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {4, 4}}));
    EXPECT_EQ(log.resets + log.inserted + log.removed + log.moved, 0);
    notices.clear();
    model.setTiles({modelTile("1"), modelTile("2", "5′"), modelTile("3", "5′"), modelTile("4"), modelTile("5", "9′")});
    EXPECT_TRUE(notices.empty()) << "nothing changed, nothing told";
}

// The id of a dish is its row number, so dishes[5] below sits at row 5.
std::vector<DishTileView> modelDishes(int n) {
    std::vector<DishTileView> dishes;
    for (int i = 0; i < n; ++i) dishes.push_back({QString::number(i), QStringLiteral("Món %1").arg(i)});
    return dishes;
}

TEST(RestaurantBrowseModels, DishPagingFetchesMoreAndAnOrderedQuantityChangesOneRow) {
    DishTilesModel model;
    int wanted = 0;
    model.setMoreWanted([&] { ++wanted; });
    model.setDishes(modelDishes(130), 60);
    EXPECT_EQ(model.rowCount(), 60);
    EXPECT_TRUE(model.canFetchMore({}));
    // fetchMore only asks through the callback; the rows come with the next setDishes and its
    // larger limit, where the 60 insertions are counted.
    model.fetchMore({});
    EXPECT_EQ(wanted, 1);
    ModelLog log(model);
    model.setDishes(modelDishes(130), 120);
    EXPECT_EQ(model.rowCount(), 120);
    EXPECT_EQ(log.inserted, 60);
    auto dishes = modelDishes(130);
    dishes[5].ordered = Decimal(2);
    model.setDishes(dishes, 120);
    EXPECT_EQ(log.changedRows, QList<int>{5});
    EXPECT_EQ(model.data(model.index(5), DishTilesModel::OrderedRole).toString(), QStringLiteral("2"));
    // The limit of 180 passes the 130 dishes, so nothing is left to fetch.
    model.setDishes(dishes, 180);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(log.resets, 0);
}

TEST(RestaurantBrowseModels, StockIsAskedOnlyForRowsThatAreRead) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    QStringList asked;
    // P2 has a known balance of zero and shows In stock: 0 with the low mark, while P1 has none
    // yet and shows no text.
    std::map<QString, Decimal> known{{"P2", Decimal(0)}};
    ProductRowsModel model([&](const QString& id) -> std::optional<Decimal> {
        asked << id;
        const auto f = known.find(id);
        return f == known.end() ? std::nullopt : std::optional(f->second);
    });
    std::vector<Product> products(50);
    for (int i = 0; i < 50; ++i) products[std::size_t(i)].productId = QStringLiteral("P%1").arg(i);
    model.setProducts(products);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(model.data(model.index(1), ProductRowsModel::StockTextRole).toString(), QString());
    EXPECT_EQ(model.data(model.index(2), ProductRowsModel::StockTextRole).toString(), QStringLiteral("In stock: 0"));
    EXPECT_TRUE(model.data(model.index(2), ProductRowsModel::StockLowRole).toBool());
    // Both roles read for P2 may ask for its stock, so repeats are dropped; what counts is that
    // the other 48 products were not asked.
    asked.removeDuplicates();
    EXPECT_EQ(asked, (QStringList{"P1", "P2"}));
    ModelLog log(model);
    // The model is told only the id, and known is unchanged: the notice for row 1 is what makes a
    // view read the stock again.
    model.balanceArrived(QStringLiteral("P1"));
    EXPECT_EQ(log.changedRows, QList<int>{1});
}

TEST(RestaurantBrowseModels, CustomersAndFoldersKeepTheirRows) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    CustomerRowsModel customers;
    Customer a;
    a.customerId = QStringLiteral("C1");
    a.customerName = QStringLiteral("<b>An</b>");
    // The spaces around the number must not reach the subtitle.
    a.customerPhone = QStringLiteral(" 0909 ");
    a.customerCategoryName = QStringLiteral("vip");
    customers.setCustomers({a});
    EXPECT_EQ(customers.data(customers.index(0), CustomerRowsModel::SubtitleRole).toString(),
              QStringLiteral("0909 · vip"));
    // Names stay plain text; the tooltip is escaped.
    EXPECT_EQ(customers.data(customers.index(0), Qt::DisplayRole).toString(), QStringLiteral("<b>An</b>"));
    EXPECT_EQ(customers.data(customers.index(0), Qt::ToolTipRole).toString(),
              QStringLiteral("&lt;b&gt;An&lt;/b&gt;"));
    ModelLog log(customers);
    a.customerName = QStringLiteral("An Nguyễn");
    // The id C1 is unchanged, so the new name is a change to row 0 and not a row replaced.
    customers.setCustomers({a});
    EXPECT_EQ(log.changedRows, QList<int>{0});
    EXPECT_EQ(log.resets, 0);

    CatalogTilesModel catalog;
    CategoryLevel level;
    level.children = {CategoryNode{"C1", "Drinks", ""}};
    Product p;
    p.productId = QStringLiteral("P1");
    p.productName = QStringLiteral("Trà");
    level.products = {p};
    // Child folders come before products: row 0 is the folder, its name shown in capitals, and row
    // 1 is the product.
    catalog.setLevel(level);
    EXPECT_EQ(catalog.data(catalog.index(0), Qt::DisplayRole).toString(), QStringLiteral("DRINKS"));
    EXPECT_TRUE(catalog.data(catalog.index(0), CatalogTilesModel::FolderRole).toBool());
    EXPECT_EQ(catalog.data(catalog.index(1), CatalogTilesModel::IdRole).toString(), QStringLiteral("P1"));
}

}  // namespace
}  // namespace vyk::test
