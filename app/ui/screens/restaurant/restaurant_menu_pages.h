#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ui/screens/restaurant/restaurant_browse_data.h"

class QLabel;

namespace vyk {

class BrowsePillButton;
class DelegateTileGrid;
class DishTilesModel;
class RestaurantBrowseState;
class SwipeTabs;
class V1NavStrip;

/// The menu under the tables: a strip of menu tabs (favourite lists or
/// categories) over swipeable pages of dish tiles. The active page shows
/// the browse state's dish limit and grows as it is scrolled near its end.
class RestaurantMenuPages : public QWidget {
    Q_OBJECT
public:
    RestaurantMenuPages(RestaurantBrowseState& browse, std::function<void(const Product&)> addDish,
                        QWidget* parent = nullptr);
    ~RestaurantMenuPages() override;

    void apply(const RestaurantBrowseData& data);
    /// The grid of the active page (or the first), for focus and tests.
    DelegateTileGrid* activeGrid() const;
    /// The controls Tab reaches, in reading order: the tabs' strip, then
    /// the shown page's grid.
    QList<QWidget*> tabStops() const;
    V1NavStrip* tabStrip() const { return _strip; }
    SwipeTabs* pages() const { return _pages; }
    int activePage() const { return _active; }
    /// How many times a page's dishes were listed again (for tests).
    int pageFills() const { return _fills; }

private:
    /// Everything the pages' dishes depend on but the open order.
    struct MenuInputs {
        const OrderedProducts* products = nullptr;  ///< the index's own list: same list, same index
        bool productsLoading = false;
        QString productsError{};
        std::vector<FavouriteGroup> favorites{};
        QString search{};
        std::optional<QString> menuCategory{};
        std::optional<int> favoriteIndex{};
        int dishLimit = 0;
        bool compact = false;
        const void* language = nullptr;
        bool operator==(const MenuInputs& other) const;
    };
    MenuInputs inputsOf(const RestaurantBrowseData& data) const;
    /// Only the order moved: the touched dishes' counts, row by row.
    void applyOrderOnly(const RestaurantBrowseData& data);
    struct Page {
        QPointer<QWidget> holder;
        DishTilesModel* model = nullptr;
        QPointer<DelegateTileGrid> grid;
        QPointer<QLabel> message;
        QPointer<QLabel> notice;
    };
    QWidget* buildPage(int index);
    void fillPage(int index);
    void tabTapped(int position);

    RestaurantBrowseState& _browse;
    std::function<void(const Product&)> _addDish;
    RestaurantBrowseData _data;
    std::optional<MenuInputs> _filled;
    V1NavStrip* _strip = nullptr;
    QList<BrowsePillButton*> _pills;
    SwipeTabs* _pages = nullptr;
    std::vector<Page> _pageParts;
    QStringList _labels;
    int _active = -1;
    bool _compact = false;
    int _fills = 0;
};

}  // namespace vyk
