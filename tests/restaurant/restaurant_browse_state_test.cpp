// The restaurant screen's browsing rules and state, driven by tables of cases.
#include <gtest/gtest.h>

#include <QLocale>

#include "application/restaurant/restaurant_browse_state.h"
#include "domain/sale/sale_document.h"
#include "domain/search/product_search.h"
#include "l10n/app_localizations.h"

namespace vyk::test {
namespace {

using namespace browse_rules;

// All times fall on one fixed day, so only hour and minute matter; the result is dereferenced, so
// the two must form a valid time.
DateTime browseAt(int hour, int minute) { return *DateTime::local(2026, 12, 14, hour, minute); }

// The tests share two areas and four tables, three in A1 and T3 alone in A2; the expected counts
// and pages rest on this layout.
class RestaurantBrowseTest : public ::testing::Test {
protected:
    void SetUp() override { applyAppLocale(QLocale(QStringLiteral("en"))); }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("en"))); }

    std::vector<Area> areas{{"A1", "Hall", "1"}, {"A2", "Sân thượng", "1"}};
    std::vector<DiningTable> tables{{"T1", "A1", "Bàn 1"}, {"T2", "A1", "Bàn 2"}, {"T3", "A2", "VIP"},
                                    {"T4", "A1", "Bàn 10"}};
};

TEST_F(RestaurantBrowseTest, StatusReservedWinsOverPrintedAndBusy) {
    struct Case {
        bool occupied, printed, reserved;
        TableTileStatus expected;
    };
    // A table that is not occupied is free whatever the other sets say. For an occupied one
    // reserved is judged first, then printed, and busy is what remains.
    const std::vector<Case> cases = {
        {false, true, true, TableTileStatus::free},      {true, false, false, TableTileStatus::busy},
        {true, true, false, TableTileStatus::printed},   {true, true, true, TableTileStatus::reserved},
        {true, false, true, TableTileStatus::reserved},
    };
    for (const auto& c : cases) {
        TableSets sets;
        if (c.occupied) sets.occupied.insert("T1");
        if (c.printed) sets.printed.insert("T1");
        if (c.reserved) sets.reserved.insert("T1");
        EXPECT_EQ(tableStatusOf("T1", sets), c.expected);
    }
}

TEST_F(RestaurantBrowseTest, ElapsedTextMinutesHoursAndClamp) {
    const DateTime now = browseAt(20, 0);
    // Seconds are cut, not rounded: 59 × 60 + 59 = 3599 seconds still read 59′. From an hour on
    // the form is hours and two-digit minutes, 100 hours stop at 99h00, and a start 600 seconds
    // ahead counts as 0′.
    const std::vector<std::pair<std::int64_t, QString>> cases = {
        {0, QStringLiteral("0′")},        {59 * 60 + 59, QStringLiteral("59′")}, {61 * 60, QStringLiteral("1h01")},
        {100 * 3600, QStringLiteral("99h00")}, {-600, QStringLiteral("0′")},
    };
    for (const auto& [secondsAgo, text] : cases)
        EXPECT_EQ(tableElapsedText(now.addSeconds(-secondsAgo), now), text) << secondsAgo;
    EXPECT_EQ(hhmm(browseAt(9, 5)), QStringLiteral("09:05"));
}

TEST_F(RestaurantBrowseTest, TileLinesByStatus) {
    const DateTime now = browseAt(20, 0);
    TableSets sets;
    sets.occupied = {"T1", "T2", "T3", "T4"};
    sets.reserved = {"T3"};
    sets.printed = {"T3"};
    // Open for 2 × 3600 + 60 = 7260 seconds, shown as 2h01 with its guests and bright; T2 below is
    // at exactly 7200 seconds, reads 2h00, leaves out its zero guests and is not bright.
    sets.summaries["T1"] = OpenTableSummary{Decimal(125000), now.addSeconds(-(2 * 3600 + 60)), 3};
    sets.summaries["T2"] = OpenTableSummary{Decimal(5000), now.addSeconds(-2 * 3600), 0};
    // The same time field holds the booked check-in of a reserved table, so T3 shows 21:30 in its
    // second line, and its missing amount is not needed.
    sets.summaries["T3"] = OpenTableSummary{std::nullopt, browseAt(21, 30), 4};
    // T4 is busy without a summary yet.
    const auto t1 = tableTile(tables[0], areas, sets, QStringLiteral("T1"), now);
    EXPECT_EQ(t1.status, TableTileStatus::busy);
    EXPECT_TRUE(t1.selected);
    EXPECT_EQ(t1.areaName, "Hall");
    EXPECT_EQ(t1.third, QStringLiteral("2h01 · 3 guests"));
    EXPECT_TRUE(t1.thirdBright);
    const auto t2 = tableTile(tables[1], areas, sets, std::nullopt, now);
    EXPECT_EQ(t2.third, QStringLiteral("2h00"));
    EXPECT_FALSE(t2.thirdBright);
    const auto t3 = tableTile(tables[2], areas, sets, std::nullopt, now);
    EXPECT_EQ(t3.status, TableTileStatus::reserved);
    EXPECT_EQ(t3.second, QStringLiteral("21:30"));
    EXPECT_EQ(t3.third, QStringLiteral("4 guests"));
    const auto t4 = tableTile(tables[3], areas, sets, std::nullopt, now);
    EXPECT_EQ(t4.status, TableTileStatus::busy);
    EXPECT_TRUE(t4.second.isEmpty());
    EXPECT_TRUE(t4.third.isEmpty());
    // A booked check-in later than now shows no elapsed time on a busy tile.
    sets.reserved.clear();
    sets.summaries["T3"].amount = Decimal(1);
    // The character 0x2032 is the minute mark. tableElapsedText would clamp this start, 90 minutes
    // ahead, to 0′, so the tile itself has to leave the elapsed part out.
    EXPECT_FALSE(tableTile(tables[2], areas, sets, std::nullopt, now).third.contains(QChar(0x2032)));
}

TEST_F(RestaurantBrowseTest, PillsCountsAndVisibleTables) {
    TableSets sets;
    sets.occupied = {"T2"};
    const auto pills = areaPills(areas, tables, QStringLiteral("A2"));
    ASSERT_EQ(pills.size(), 3u);
    EXPECT_EQ(pills[0], (BrowsePill{"ALL", false, 4}));
    EXPECT_EQ(pills[1], (BrowsePill{"HALL", false, 3}));
    EXPECT_EQ(pills[2], (BrowsePill{"SÂN THƯỢNG", true, 1}));
    EXPECT_EQ(areaPills(areas, {}, std::nullopt)[0], (BrowsePill{"ALL", true, 0}));
    // Page 0 is all areas and page n is areas[n - 1]: A2 gives 2, an unknown area falls back to 0,
    // and page 3 lies past the two areas and gives none.
    EXPECT_EQ(pageOfArea(areas, QStringLiteral("A2")), 2);
    EXPECT_EQ(pageOfArea(areas, QStringLiteral("gone")), 0);
    EXPECT_EQ(areaOfPage(areas, 1), QStringLiteral("A1"));
    EXPECT_EQ(areaOfPage(areas, 3), std::nullopt);

    struct Case {
        std::optional<QString> area;
        QString search;
        std::optional<TableTileStatus> filter;
        bool applies;
        QStringList ids;
    };
    // The search ignores case and accents and matches part of a name, so ban 1 finds both Bàn 1
    // and Bàn 10. Only T2 is occupied, so the busy filter leaves T2 alone.
    const std::vector<Case> cases = {
        {std::nullopt, "", std::nullopt, true, {"T1", "T2", "T3", "T4"}},
        {QString("A1"), "", std::nullopt, true, {"T1", "T2", "T4"}},
        {QString("A1"), "ban 1", std::nullopt, true, {"T1", "T4"}},
        {std::nullopt, "zzz", std::nullopt, true, {}},
        {QString("A1"), "", TableTileStatus::busy, true, {"T2"}},
        {QString("A1"), "", TableTileStatus::busy, false, {"T1", "T2", "T4"}},  // chips hidden: not applied
    };
    for (const auto& c : cases) {
        QStringList ids;
        for (const auto& t : visibleTables(tables, c.area, c.search, c.filter, c.applies, sets)) ids << t.tableId;
        EXPECT_EQ(ids, c.ids) << c.search.toStdString();
    }
    // Counts ignore search and filter.
    const auto counts = statusCounts(tables, QStringLiteral("A1"), sets);
    // A1 holds T1, T2 and T4, of which T2 is busy. The map needs an entry for a status with no
    // table too, as at throws on a missing key.
    EXPECT_EQ(counts.at(TableTileStatus::free), 2);
    EXPECT_EQ(counts.at(TableTileStatus::busy), 1);
    EXPECT_EQ(counts.at(TableTileStatus::reserved), 0);
}

TEST_F(RestaurantBrowseTest, LayoutModesAndChipWidth) {
    // The filter appears from a width of 1110 on, and a true first argument hides it even at 1600.
    EXPECT_FALSE(showStatusFilter(false, 1109));
    EXPECT_TRUE(showStatusFilter(false, 1110));
    EXPECT_FALSE(showStatusFilter(true, 1600));
    // Here fullMap wins although the third argument is true; that one only chooses between
    // collapsed and expanded once the first two are both true.
    EXPECT_EQ(tableBoxMode(true, false, true), TableBoxMode::fullMap);
    EXPECT_EQ(tableBoxMode(true, true, false), TableBoxMode::collapsed);
    EXPECT_EQ(tableBoxMode(true, true, true), TableBoxMode::expanded);
    EXPECT_EQ(tableBoxMode(false, true, false), TableBoxMode::normal);
}

Product browseDish(const QString& id, const QString& name, std::optional<QString> category, int price = 30000) {
    Product p;
    p.productId = id;
    p.productCode = id;
    p.productName = name;
    p.categoryName = std::move(category);
    p.price = Decimal(price);
    return p;
}

TEST_F(RestaurantBrowseTest, MenuTabsAndPagesByCategoryAndFavourites) {
    // P3 has a blank category and P5 none; both are gathered under OTHER, which is why that tab
    // counts 2.
    const std::vector<Product> products = {
        browseDish("P1", "Phở bò tái", QString("Phở")),  browseDish("P2", "Cà phê sữa đá", QString("Cà phê")),
        browseDish("P3", "Trà đá", QString("  ")),        browseDish("P4", "Phở gà", QString("Phở")),
        browseDish("P5", "Nước", std::nullopt, 0),
    };
    const ProductSearchIndex index(products);
    // Without favourites: sorted labels, first one selected when none chosen, no "ALL".
    auto tabs = menuTabs(products, {}, std::nullopt, std::nullopt);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0], (BrowsePill{"CÀ PHÊ", true, 1}));
    EXPECT_EQ(tabs[1], (BrowsePill{"OTHER", false, 2}));
    EXPECT_EQ(tabs[2], (BrowsePill{"PHỞ", false, 2}));
    // A stored label that no longer exists selects no tab.
    for (const auto& tab : menuTabs(products, {}, QString("Gone"), std::nullopt)) EXPECT_FALSE(tab.selected);
    // Without favourites page 2 is the third label, PHỞ, with P1 and P4; page 7 lies past the last
    // tab and is empty, not an error.
    EXPECT_EQ(dishPage(index, {}, 2, "").dishes.size(), 2u);
    EXPECT_TRUE(dishPage(index, {}, 7, "").dishes.empty());
    EXPECT_EQ(dishPage(index, {}, 7, "").emptyText, "No item");
    // A search shows the same matches on every page.
    EXPECT_EQ(dishPage(index, {}, 0, "pho").dishes.size(), 2u);
    EXPECT_EQ(dishPage(index, {}, 2, "pho").dishes.size(), 2u);

    // X9 is not among the products: the group keeps its own order, P4 before P1, counts one
    // missing and gives a notice. In F2 no id is known, so its page is empty with a text other
    // than No item.
    const std::vector<FavouriteGroup> favs = {{"F1", "Món chính", {"P4", "X9", "P1"}}, {"F2", "Hết", {"X1", "X2"}}};
    tabs = menuTabs(products, favs, std::nullopt, 0);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0], (BrowsePill{"ALL", false, 5}));
    EXPECT_EQ(tabs[1], (BrowsePill{"MÓN CHÍNH", true, 2}));
    EXPECT_EQ(dishPage(index, favs, 0, "").dishes.size(), 5u);
    const DishPage partial = dishPage(index, favs, 1, "");
    ASSERT_EQ(partial.dishes.size(), 2u);
    EXPECT_EQ(partial.dishes[0].productId, "P4");
    EXPECT_EQ(partial.missing, 1);
    EXPECT_FALSE(partial.notice.isEmpty());
    const DishPage empty = dishPage(index, favs, 2, "");
    EXPECT_TRUE(empty.dishes.empty());
    EXPECT_NE(empty.emptyText, "No item");
    EXPECT_TRUE(menuTabs({}, {}, std::nullopt, std::nullopt).empty());
}

TEST_F(RestaurantBrowseTest, OrderedQuantitiesSumEveryUnitAndZeroPriceIsGrey) {
    SaleDocument order;
    order.details = {SaleLine{.id = "L1", .productId = "P1", .quantity = Decimal(2)},
                     SaleLine{.id = "L2", .productId = "P1", .quantity = Decimal(3)},
                     SaleLine{.id = "L3", .productId = "P2", .quantity = Decimal(1)}};
    const auto sums = orderedQuantities(order);
    EXPECT_EQ(sums.at("P1"), Decimal(5));
    EXPECT_TRUE(orderedQuantities(std::nullopt).empty());
    const auto tile = dishTile(browseDish("P1", "Phở", QString("Phở"), 0), sums);
    EXPECT_TRUE(tile.priceZero);
    EXPECT_EQ(tile.ordered, Decimal(5));
    // A dish not in the order has no quantity at all, which differs from an ordered zero.
    EXPECT_FALSE(dishTile(browseDish("P9", "X", std::nullopt), sums).ordered.has_value());
}

TEST_F(RestaurantBrowseTest, CustomerGroupsAndLookedUpDocuments) {
    // The third customer keeps its default category; it falls into the same walk-in group as the
    // blank one, and the list names that group once.
    std::vector<Customer> customers(3);
    customers[0].customerCategoryName = QStringLiteral("vip");
    customers[1].customerCategoryName = QStringLiteral("  ");
    EXPECT_EQ(customerGroupOf(customers[0]), "vip");
    EXPECT_EQ(customerGroupOf(customers[1]), "WALK-IN CUSTOMER");
    EXPECT_EQ(customerGroups(customers), (QStringList{"WALK-IN CUSTOMER", "vip"}));
    SaleDocument doc;
    // The prefix is matched without regard to case: dh leads to the table, BL to the document.
    doc.code = QStringLiteral("dh.261214.7.00001");
    EXPECT_EQ(actionForLookedUpDoc(doc), LookedUpDocAction::openTable);
    doc.code = QStringLiteral("BL.261214.7.00001");
    EXPECT_EQ(actionForLookedUpDoc(doc), LookedUpDocAction::reopenDocument);
}

TEST_F(RestaurantBrowseTest, TabsKeepTheirFoldedSearchAndPagingRestarts) {
    RestaurantBrowseState state;
    QStringList resets;
    int focus = 0;
    QObject::connect(&state, &RestaurantBrowseState::searchTextReset, [&](const QString& t) { resets << t; });
    QObject::connect(&state, &RestaurantBrowseState::searchFocusRequested, [&] { ++focus; });
    state.setSearchText(QStringLiteral("Phở BÒ"));
    EXPECT_EQ(state.search(), "pho bo");
    state.setDishTotal(200);
    // Position 100 of 1000 is too far from the end to grow the page; 600 adds another 60, still
    // under the total of 200.
    state.dishScrolled(100, 1000);
    EXPECT_EQ(state.dishLimit(), 60);
    state.dishScrolled(600, 1000);
    EXPECT_EQ(state.dishLimit(), 120);
    state.selectTab(RestTab::products);
    EXPECT_EQ(state.search(), "");
    EXPECT_EQ(state.dishLimit(), 60);
    // Coming back restores the folded text, and searchTextReset carries pho bo, not the typed Phở
    // BÒ.
    state.selectTab(RestTab::tables);
    EXPECT_EQ(state.search(), "pho bo");
    ASSERT_FALSE(resets.isEmpty());
    EXPECT_EQ(resets.last(), "pho bo");
    const int resetsBefore = resets.count();
    state.selectTab(RestTab::tables);  // the same tab: focus only
    EXPECT_EQ(resets.count(), resetsBefore);
    EXPECT_EQ(focus, 3);
    // Paging stops at the total.
    state.setDishTotal(100);
    // The first scroll goes from 60 to 120, which already covers 100 dishes; the second changes
    // nothing. The limit grows by whole pages and is not cut to the total.
    state.dishScrolled(990, 1000);
    state.dishScrolled(990, 1000);
    EXPECT_EQ(state.dishLimit(), 120);
}

TEST_F(RestaurantBrowseTest, FiltersFoldersMenuAndCustomerGroupRules) {
    RestaurantBrowseState state;
    state.toggleStatusFilter(TableTileStatus::busy);
    EXPECT_EQ(state.statusFilter(), TableTileStatus::busy);
    state.toggleStatusFilter(TableTileStatus::busy);
    EXPECT_EQ(state.statusFilter(), std::nullopt);
    state.openFolder(QStringLiteral("C1"));
    state.setProductView(BrowseView::list);
    EXPECT_EQ(state.folderId(), QStringLiteral("C1"));
    state.setProductView(BrowseView::grid);
    EXPECT_EQ(state.folderId(), std::nullopt);
    // Without favourites the index picks the label itself, 2 giving C. With them tab 0 is ALL and
    // clears the favourite, and tab 2 is favourite 2 - 1 = 1.
    state.selectMenuTab(2, false, {"A", "B", "C"});
    EXPECT_EQ(state.menuCategory(), QStringLiteral("C"));
    state.selectMenuTab(0, true, {});
    EXPECT_EQ(state.favoriteIndex(), std::nullopt);
    state.selectMenuTab(2, true, {});
    EXPECT_EQ(state.favoriteIndex(), 1);
    state.selectTab(RestTab::customers);
    state.openCustomerGroup(QStringLiteral("vip"));
    state.setCustomerView(BrowseView::list);
    EXPECT_EQ(state.customerGroup(), QStringLiteral("vip"));
    state.setCustomerView(BrowseView::grid);
    EXPECT_EQ(state.customerGroup(), std::nullopt);
    state.openCustomerGroup(QStringLiteral("vip"));
    // Leaving the customers tab closes the open group, unlike the area below, which stays.
    state.selectTab(RestTab::orders);
    EXPECT_EQ(state.customerGroup(), std::nullopt);
    // Area and filters survive tab changes.
    state.selectArea(QStringLiteral("A2"));
    state.selectTab(RestTab::tables);
    EXPECT_EQ(state.areaId(), QStringLiteral("A2"));
}

}  // namespace
}  // namespace vyk::test
