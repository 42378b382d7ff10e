#pragma once

// The restaurant screen's browsing rules as plain functions: which tables a
// page shows and how their tiles read, which menu tabs and dishes a page
// shows, how customers group. The browse state and the models call them;
// tests drive them with tables of cases.

#include <concepts>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "domain/catalog/area.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/dining_table.h"
#include "domain/catalog/favourite_group.h"
#include "domain/catalog/product.h"
#include "domain/search/ordered_products.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/table_order/open_table_summary.h"

namespace vyk {

class ProductSearchIndex;
struct SaleDocument;

/// A table's state at a glance, in this order.
enum class TableTileStatus { free, busy, printed, reserved };

/// The four screen tabs.
enum class RestTab { products, tables, customers, orders };

/// A browse view: folders (grid) or a flat list.
enum class BrowseView { grid, list };

/// How the tables box is laid out.
enum class TableBoxMode { fullMap, collapsed, expanded, normal };

/// What opening a document picked in the orders tab does.
enum class LookedUpDocAction { openTable, reopenDocument };

/// One pill or tab of a strip: its label, whether it is the selected one and
/// an optional count shown after it.
struct BrowsePill {
    QString label{};
    bool selected = false;
    std::optional<int> count{};
    bool operator==(const BrowsePill&) const = default;
};

/// The live sets the tiles read.
struct TableSets {
    std::set<QString> occupied{};
    std::set<QString> printed{};
    std::set<QString> reserved{};
    std::map<QString, OpenTableSummary> summaries{};
};

/// What one table tile shows.
struct TableTileView {
    QString id{};
    QString name{};
    TableTileStatus status = TableTileStatus::free;
    bool selected = false;
    QString areaName{};
    QString second{};  ///< amount or booked time; "" when none
    QString third{};   ///< elapsed time and guests; "" when none
    bool thirdBright = false;
    bool operator==(const TableTileView&) const = default;
};

/// What one dish tile shows.
struct DishTileView {
    QString id{};  ///< the product id
    QString name{};
    QString priceText{};
    bool priceZero = false;
    std::optional<QString> imageData{};
    std::optional<Decimal> ordered{};  ///< on the open order; none when not there
    bool operator==(const DishTileView&) const = default;
};

/// The dishes of one menu page and the favourites missing from it.
struct DishPage {
    std::vector<Product> dishes{};
    int missing = 0;
    /// The message when `dishes` is empty.
    QString emptyText{};
    /// The favourite list's partial notice; "" when nothing is missing.
    QString notice{};
};

namespace browse_rules {

constexpr int kDishPageStep = 60;

TableTileStatus tableStatusOf(const QString& tableId, const TableSets& sets);
/// The sets as of `now`: a booking whose time has come is no longer
/// reserved (the store judged it when the order was written).
TableSets withPassedBookings(TableSets sets, const DateTime& now);
QString statusLabel(TableTileStatus status);
/// "<m>′" below an hour, "<h>h<mm>" after; clamped to 0..99h00.
QString tableElapsedText(const DateTime& opened, const DateTime& now);
QString hhmm(const DateTime& time);
QString guestsText(std::int64_t guests);

/// Status chips show on a wide, not compact screen (at least 1110 px).
bool showStatusFilter(bool compact, int screenWidth);
TableBoxMode tableBoxMode(bool compact, bool orderSelected, bool mapExpanded);

/// "ALL" then one pill per area, each with its table count.
std::vector<BrowsePill> areaPills(const std::vector<Area>& areas, const std::vector<DiningTable>& tables,
                                  const std::optional<QString>& areaId);
/// The area of pill (and page) `page`: none for "ALL" and out of range.
std::optional<QString> areaOfPage(const std::vector<Area>& areas, int page);
/// The page of the selected area; 0 for "ALL" or an area not in the list.
int pageOfArea(const std::vector<Area>& areas, const std::optional<QString>& areaId);
/// Counts per status over the area's tables (search and filter ignored).
std::map<TableTileStatus, int> statusCounts(const std::vector<DiningTable>& tables,
                                            const std::optional<QString>& areaId, const TableSets& sets);
/// The tables page `areaId` shows under the search key and (when the chips
/// show) the status filter, in list order.
std::vector<DiningTable> visibleTables(const std::vector<DiningTable>& tables, const std::optional<QString>& areaId,
                                       const QString& searchKey, std::optional<TableTileStatus> filter,
                                       bool filterApplies, const TableSets& sets);
TableTileView tableTile(const DiningTable& table, const std::vector<Area>& areas, const TableSets& sets,
                        const std::optional<QString>& selectedTableId, const DateTime& now);

/// A product's category label: its category name unless blank, else "Other".
QString categoryOf(const Product& product);
/// The distinct category labels, in plain code-unit order.
QStringList menuCategories(const std::vector<Product>& products);
/// The same over a search index's products (a template only so that `{}`
/// reads as no products).
template <std::same_as<OrderedProducts> Products>
QStringList menuCategories(const Products& products);
/// The menu tabs: "ALL" and the favourite lists when there are lists, else
/// one tab per category label.
std::vector<BrowsePill> menuTabs(const std::vector<Product>& products, const std::vector<FavouriteGroup>& favorites,
                                 const std::optional<QString>& menuCategory, const std::optional<int>& favoriteIndex);
template <std::same_as<OrderedProducts> Products>
std::vector<BrowsePill> menuTabs(const Products& products, const std::vector<FavouriteGroup>& favorites,
                                 const std::optional<QString>& menuCategory, const std::optional<int>& favoriteIndex);
/// The dishes of menu page `page`.
DishPage dishPage(const ProductSearchIndex& products, const std::vector<FavouriteGroup>& favorites, int page,
                  const QString& searchKey);
/// Sum of line quantities per product on the order (any unit).
std::map<QString, Decimal> orderedQuantities(const std::optional<SaleDocument>& order);
DishTileView dishTile(const Product& product, const std::map<QString, Decimal>& ordered);
/// The products whose ordered quantity differs between two orders, with the
/// new quantity (none when the product left the order).
std::map<QString, std::optional<Decimal>> orderedChanges(const std::map<QString, Decimal>& before,
                                                         const std::map<QString, Decimal>& after);

/// A customer's group: its category name unless blank, else "WALK-IN
/// CUSTOMER" in the interface language.
QString customerGroupOf(const Customer& customer);
/// The distinct groups in plain comparison order.
QStringList customerGroups(const std::vector<Customer>& customers);

LookedUpDocAction actionForLookedUpDoc(const SaleDocument& document);
QString searchHintFor(RestTab tab);

}  // namespace browse_rules

}  // namespace vyk
