/*
 * Turns tables, products and customers into what the browsing tabs show: pills with counts,
 * filtered lists, and tiles with their texts. The functions keep no state; the current time, the
 * selection and the table sets come in as arguments, while the language comes from the
 * application's localisation. Tiles, counts and the status filter share tableStatusOf(), and the
 * category tabs and dish pages share categoryOf(), so a count on a pill follows the same rule as
 * the list behind it. Page numbers follow the order in which the pills are built.
 */
#include "application/restaurant/restaurant_browse_rules.h"

#include <algorithm>

#include <QHash>
#include <QLocale>

#include "application/sale/sale_completion.h"
#include "core/favorite_resolution.h"
#include "core/money_format.h"
#include "domain/sale/sale_document.h"
#include "domain/search/product_search.h"
#include "domain/search/vn_search_key.h"
#include "l10n/app_localizations.h"

namespace vyk::browse_rules {

namespace {

/// Upper-cased for a pill: the interface language's rules.
QString browsePillText(const QString& text) { return QLocale(appL10n().localeName()).toUpper(text); }

}  // namespace

// The order of the tests is the rule: a table outside the occupied set is free even if it is in
// another set, and a reservation outranks a printed bill.
TableTileStatus tableStatusOf(const QString& tableId, const TableSets& sets) {
    if (!sets.occupied.contains(tableId)) return TableTileStatus::free;
    if (sets.reserved.contains(tableId)) return TableTileStatus::reserved;
    if (sets.printed.contains(tableId)) return TableTileStatus::printed;
    return TableTileStatus::busy;
}

// Takes bookings whose check-in time has come out of the reserved set. The table stays in the
// occupied set, so tableStatusOf() then calls it printed or busy. Without a summary or a check-in
// date there is no time to judge by, and the table stays reserved.
TableSets withPassedBookings(TableSets sets, const DateTime& now) {
    for (auto it = sets.reserved.begin(); it != sets.reserved.end();) {
        const auto summary = sets.summaries.find(*it);
        const bool passed = summary != sets.summaries.end() && summary->second.checkinDate &&
                            *summary->second.checkinDate <= now;
        // erase() returns the element after the removed one; advancing the erased iterator instead
        // would be undefined behaviour.
        it = passed ? sets.reserved.erase(it) : std::next(it);
    }
    return sets;
}

QString statusLabel(TableTileStatus status) {
    switch (status) {
        case TableTileStatus::free: return pickText("Trống", "Free", "Libre");
        case TableTileStatus::busy: return pickText("Có khách", "Occupied", "Occupée");
        case TableTileStatus::printed: return pickText("Đã in tạm tính", "Bill printed", "Addition imprimée");
        case TableTileStatus::reserved: return pickText("Đặt trước", "Reserved", "Réservée");
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // when a new status lacks a label.
    return {};
}

QString tableElapsedText(const DateTime& opened, const DateTime& now) {
    // Whole minutes, held between 0 and 5940, which is 99 hours: an opening time in the future
    // shows as 0′ and a forgotten table stops at 99h00.
    const std::int64_t minutes = std::clamp<std::int64_t>(now.microsecondsSince(opened) / 60'000'000, 0, 5940);
    if (minutes < 60) return QString::number(minutes) + QChar(0x2032);
    // The minutes are padded to two digits: 125 minutes give 125 / 60 = 2 and 125 % 60 = 5, shown
    // as "2h05".
    return QStringLiteral("%1h%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString hhmm(const DateTime& time) {
    // Converted to local time before the fields are read, so the text matches the clock on the
    // wall.
    const DateTime::Fields f = time.toLocal().fields();
    return QStringLiteral("%1:%2").arg(f.hour, 2, 10, QLatin1Char('0')).arg(f.minute, 2, 10, QLatin1Char('0'));
}

QString guestsText(std::int64_t guests) {
    return pickText("%1 khách", "%1 guests", "%1 convives").arg(guests);
}

// The filter needs a screen at least 1110 wide: 1110 - 350 = 760 passes, 1109 does not. The
// compact size set never shows it.
bool showStatusFilter(bool compact, int screenWidth) { return !compact && screenWidth - 350 >= 760; }

// Whether the map is expanded matters only in the compact size set with an order selected; without
// an order the full map shows whatever that flag says.
TableBoxMode tableBoxMode(bool compact, bool orderSelected, bool mapExpanded) {
    if (!compact) return TableBoxMode::normal;
    if (!orderSelected) return TableBoxMode::fullMap;
    return mapExpanded ? TableBoxMode::expanded : TableBoxMode::collapsed;
}

// The first pill stands for every area and pill i + 1 for areas[i], the numbering areaOfPage() and
// pageOfArea() rely on.
std::vector<BrowsePill> areaPills(const std::vector<Area>& areas, const std::vector<DiningTable>& tables,
                                  const std::optional<QString>& areaId) {
    std::vector<BrowsePill> pills;
    // Counts every table, including one whose area is not listed, so the area pills can add up to
    // less.
    pills.push_back({pickText("TẤT CẢ", "ALL", "TOUT"), !areaId, int(tables.size())});
    QHash<QString, int> counts;
    for (const auto& table : tables) ++counts[table.areaId];
    for (const auto& area : areas) {
        // An empty `areaId` equals no area, so only the first pill is selected then. An area
        // without tables gets the count 0.
        pills.push_back({browsePillText(area.areaName), areaId == area.areaId, counts.value(area.areaId)});
    }
    return pills;
}

// Page 0 and pages out of range give no area, which the other functions read as every area; page 1
// is areas[0].
std::optional<QString> areaOfPage(const std::vector<Area>& areas, int page) {
    if (page < 1 || page > int(areas.size())) return std::nullopt;
    return areas[std::size_t(page - 1)].areaId;
}

// The reverse of areaOfPage(). An area no longer in the list falls back to page 0.
int pageOfArea(const std::vector<Area>& areas, const std::optional<QString>& areaId) {
    if (!areaId) return 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].areaId == *areaId) return int(i) + 1;
    }
    return 0;
}

std::map<TableTileStatus, int> statusCounts(const std::vector<DiningTable>& tables,
                                            const std::optional<QString>& areaId, const TableSets& sets) {
    // Each status starts at zero, so the result has an entry for it even when no table is in that
    // state.
    std::map<TableTileStatus, int> counts{
        {TableTileStatus::free, 0}, {TableTileStatus::busy, 0}, {TableTileStatus::printed, 0},
        {TableTileStatus::reserved, 0}};
    for (const auto& table : tables) {
        if (areaId && table.areaId != *areaId) continue;
        ++counts[tableStatusOf(table.tableId, sets)];
    }
    return counts;
}

// Keeps the tables that pass the area, the name search and the status filter, in their given
// order.
std::vector<DiningTable> visibleTables(const std::vector<DiningTable>& tables, const std::optional<QString>& areaId,
                                       const QString& searchKey, std::optional<TableTileStatus> filter,
                                       bool filterApplies, const TableSets& sets) {
    std::vector<DiningTable> shown;
    for (const auto& table : tables) {
        if (areaId && table.areaId != *areaId) continue;
        // Only the table's name is normalised here, so `searchKey` must already be in
        // vnSearchKey() form or it will not match.
        if (!searchKey.isEmpty() && !vnSearchKey(table.tableName).contains(searchKey)) continue;
        // With `filterApplies` false a chosen status is ignored, so a filter the screen does not
        // show cannot hide tables.
        if (filterApplies && filter && tableStatusOf(table.tableId, sets) != *filter) continue;
        shown.push_back(table);
    }
    return shown;
}

// Fills the tile step by step and returns as soon as nothing more is known, leaving the remaining
// fields at their defaults.
TableTileView tableTile(const DiningTable& table, const std::vector<Area>& areas, const TableSets& sets,
                        const std::optional<QString>& selectedTableId, const DateTime& now) {
    TableTileView tile;
    tile.id = table.tableId;
    tile.name = table.tableName;
    tile.status = tableStatusOf(table.tableId, sets);
    tile.selected = selectedTableId == table.tableId;
    for (const auto& area : areas) {
        if (area.areaId == table.areaId) {
            tile.areaName = area.areaName;
            break;
        }
    }
    if (tile.status == TableTileStatus::free) return tile;
    const auto found = sets.summaries.find(table.tableId);
    // An occupied table without a summary still shows its status, but no amount, time or guests.
    if (found == sets.summaries.end()) return tile;
    const OpenTableSummary& summary = found->second;
    const QString guests = summary.numOfGuest >= 1 ? guestsText(summary.numOfGuest) : QString();
    // A booking shows its check-in time where other occupied tables show the amount, and the
    // guests alone below it.
    if (tile.status == TableTileStatus::reserved) {
        if (summary.checkinDate) tile.second = hhmm(*summary.checkinDate);
        tile.third = guests;
        return tile;
    }
    if (summary.amount) tile.second = fmtMoney(*summary.amount);
    QStringList parts;
    // A check-in still ahead is left out instead of being shown as 0′. With both parts known the
    // line reads like "1h05 · 4 guests".
    if (summary.checkinDate && *summary.checkinDate <= now) parts << tableElapsedText(*summary.checkinDate, now);
    if (!guests.isEmpty()) parts << guests;
    tile.third = parts.join(QStringLiteral(" · "));
    // 7,200,000,000 microseconds are two hours; the line turns bright only once more than that has
    // passed.
    tile.thirdBright = summary.checkinDate && now.microsecondsSince(*summary.checkinDate) > 7'200'000'000LL;
    return tile;
}

// Products with no category name, or a blank one, share one fallback label. Trimming serves the
// test only; the name itself is returned as stored.
QString categoryOf(const Product& product) {
    if (product.categoryName && !product.categoryName->trimmed().isEmpty()) return *product.categoryName;
    return pickText("Khác", "Other", "Autre");
}

namespace {

// Templated so that a plain vector and OrderedProducts go through the same code; the set removes
// duplicate labels and sorts them.
template <typename Products>
QStringList menuCategoriesOf(const Products& products) {
    std::set<QString> labels;
    for (const auto& product : products) labels.insert(categoryOf(product));
    QStringList sorted;
    for (const auto& label : labels) sorted << label;  // QString's < is code-unit order
    return sorted;
}

template <typename Products>
std::vector<BrowsePill> menuTabsOf(const Products& products, const std::vector<FavouriteGroup>& favorites,
                                   const std::optional<QString>& menuCategory, const std::optional<int>& favoriteIndex) {
    std::vector<BrowsePill> tabs;
    // Favourite lists replace the category tabs altogether; `menuCategory` plays no part while
    // there are lists.
    if (!favorites.empty()) {
        QHash<QString, Product> byId;
        for (const auto& product : products) byId.insert(product.productId, product);
        tabs.push_back({pickText("TẤT CẢ", "ALL", "TOUT"), !favoriteIndex, int(products.size())});
        for (std::size_t i = 0; i < favorites.size(); ++i) {
            // Counts the products the list resolves to, not the ids it names, so the number agrees
            // with the page dishPage() builds from the same call.
            const FavoriteResolution resolved = resolveFavoriteGroup(favorites[i].productIds, byId);
            tabs.push_back({browsePillText(favorites[i].name), favoriteIndex == int(i), int(resolved.products.size())});
        }
        return tabs;
    }
    QHash<QString, int> counts;
    for (const auto& product : products) ++counts[categoryOf(product)];
    const QStringList labels = menuCategoriesOf(products);
    // With no category picked the first label counts as selected. Labels are compared and counted
    // as stored and upper-cased only for the pill, so names differing in case stay apart.
    const QString selected = menuCategory.value_or(labels.isEmpty() ? QString() : labels.first());
    for (const auto& label : labels) tabs.push_back({browsePillText(label), label == selected, counts.value(label)});
    return tabs;
}

}  // namespace

QStringList menuCategories(const std::vector<Product>& products) { return menuCategoriesOf(products); }

// Template deduction makes no conversions, so only a real OrderedProducts selects this overload,
// and an argument that merely converts to one does not.
template <std::same_as<OrderedProducts> Products>
QStringList menuCategories(const Products& products) {
    return menuCategoriesOf(products);
}
// The template's body is in this source file, so it is instantiated here explicitly; callers
// elsewhere would otherwise fail to link.
template QStringList menuCategories(const OrderedProducts&);

std::vector<BrowsePill> menuTabs(const std::vector<Product>& products, const std::vector<FavouriteGroup>& favorites,
                                 const std::optional<QString>& menuCategory, const std::optional<int>& favoriteIndex) {
    return menuTabsOf(products, favorites, menuCategory, favoriteIndex);
}

template <std::same_as<OrderedProducts> Products>
std::vector<BrowsePill> menuTabs(const Products& products, const std::vector<FavouriteGroup>& favorites,
                                 const std::optional<QString>& menuCategory, const std::optional<int>& favoriteIndex) {
    return menuTabsOf(products, favorites, menuCategory, favoriteIndex);
}
// Instantiated for the same reason as menuCategories() above.
template std::vector<BrowsePill> menuTabs(const OrderedProducts&, const std::vector<FavouriteGroup>&,
                                          const std::optional<QString>&, const std::optional<int>&);

// Picks the dishes by precedence: a search wins over the page, and favourite lists win over
// categories. What `page` means depends on the mode: with favourites 0 is the whole menu and 1 the
// first list, with categories 0 is already the first category.
DishPage dishPage(const ProductSearchIndex& index, const std::vector<FavouriteGroup>& favorites, int page,
                  const QString& searchKey) {
    DishPage result;
    const OrderedProducts& products = index.products();
    const QString noItem = pickText("Không có món", "No item", "Aucun plat");
    result.emptyText = noItem;
    if (!searchKey.isEmpty()) {
        // The index yields positions in its own product list. The search covers the whole menu,
        // whichever page is open.
        for (std::size_t i : index.matching(searchKey)) result.dishes.push_back(products[i]);
        return result;
    }
    if (!favorites.empty()) {
        if (page <= 0) {
            result.dishes = products.toVector();
            return result;
        }
        // A page past the end shows the last list: with 3 lists, page 9 gives clamp(8, 0, 2) = 2.
        // The lists are not empty here, so the upper bound is at least 0.
        const FavouriteGroup& list = favorites[std::size_t(std::clamp(page - 1, 0, int(favorites.size()) - 1))];
        QHash<QString, Product> byId;
        for (const auto& product : products) byId.insert(product.productId, product);
        const FavoriteResolution resolved = resolveFavoriteGroup(list.productIds, byId);
        result.dishes.assign(resolved.products.begin(), resolved.products.end());
        result.missing = resolved.missing;
        // A list that resolves to nothing gets a message naming it in place of the general "No
        // item".
        if (result.dishes.empty()) result.emptyText = favoriteEmptyMessage(list.name, resolved.missing, appL10n());
        result.notice = favoritePartialNotice(resolved.missing, appL10n()).value_or(QString());
        return result;
    }
    const QStringList labels = menuCategories(products);
    // Unlike a favourites page, a category page out of range is not clamped: it stays empty with
    // the "No item" text.
    if (page < 0 || page >= labels.size()) return result;
    const QString& label = labels[page];
    for (const auto& product : products) {
        if (categoryOf(product) == label) result.dishes.push_back(product);
    }
    return result;
}

std::map<QString, Decimal> orderedQuantities(const std::optional<SaleDocument>& order) {
    std::map<QString, Decimal> sums;
    if (!order) return sums;
    // A product can stand on several lines, so quantities are added up: lines of 2 and 1.5 give
    // 3.5. The first line of a product adds to the default Decimal that the map creates.
    for (const auto& line : order->details) sums[line.productId] = sums[line.productId] + line.quantity;
    return sums;
}

// Lists only the products whose ordered quantity differs, so unchanged tiles can be left alone; an
// empty value means the product left the order. From {A: 2, B: 1} to {A: 3, C: 1} the result is A:
// 3, B: empty, C: 1.
std::map<QString, std::optional<Decimal>> orderedChanges(const std::map<QString, Decimal>& before,
                                                         const std::map<QString, Decimal>& after) {
    std::map<QString, std::optional<Decimal>> changed;
    for (const auto& [id, quantity] : before) {
        const auto now = after.find(id);
        if (now == after.end()) changed[id] = std::nullopt;
        else if (!(now->second == quantity)) changed[id] = now->second;
    }
    // The first pass walks `before` and cannot see products that are new in `after`; this one adds
    // them.
    for (const auto& [id, quantity] : after) {
        if (!before.contains(id)) changed[id] = quantity;
    }
    return changed;
}

DishTileView dishTile(const Product& product, const std::map<QString, Decimal>& ordered) {
    DishTileView tile;
    tile.id = product.productId;
    tile.name = product.productName;
    tile.priceText = fmtMoney(product.price);
    tile.priceZero = product.price == Decimal();
    tile.imageData = product.imageData;
    // A product not in the order leaves `ordered` at its default, so it stays distinct from a
    // quantity taken from the order.
    if (const auto found = ordered.find(product.productId); found != ordered.end()) tile.ordered = found->second;
    return tile;
}

// Customers with a missing or blank category share the walk-in group. That label is upper-cased,
// while a real category name is returned as stored.
QString customerGroupOf(const Customer& customer) {
    if (customer.customerCategoryName && !customer.customerCategoryName->trimmed().isEmpty())
        return *customer.customerCategoryName;
    return browsePillText(pickText("Khách lẻ", "Walk-in customer", "Client de passage"));
}

// The distinct groups in code-unit order, as for the menu categories; a group appears only if some
// customer falls into it.
QStringList customerGroups(const std::vector<Customer>& customers) {
    std::set<QString> groups;
    for (const auto& customer : customers) groups.insert(customerGroupOf(customer));
    QStringList sorted;
    for (const auto& group : groups) sorted << group;
    return sorted;
}

// An order document leads back to its table, whereas another kind of document is reopened itself.
LookedUpDocAction actionForLookedUpDoc(const SaleDocument& document) {
    return isOrderDocument(document) ? LookedUpDocAction::openTable : LookedUpDocAction::reopenDocument;
}

QString searchHintFor(RestTab tab) {
    switch (tab) {
        case RestTab::products: return pickText("TÌM SẢN PHẨM", "SEARCH PRODUCT", "CHERCHER UN PRODUIT");
        case RestTab::tables: return pickText("TÌM BÀN", "SEARCH TABLE", "CHERCHER UNE TABLE");
        case RestTab::customers: return pickText("TÌM KHÁCH HÀNG", "SEARCH CUSTOMER", "CHERCHER UN CLIENT");
        case RestTab::orders: return pickText("TÌM ĐƠN HÀNG", "SEARCH ORDER", "CHERCHER UNE COMMANDE");
    }
    return {};
}

}  // namespace vyk::browse_rules
