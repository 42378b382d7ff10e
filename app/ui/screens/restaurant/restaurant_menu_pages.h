#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/screens/restaurant/restaurant_browse_data.h"

class QLabel;

namespace vyk {

class BrowsePillButton;
class DishTilesModel;
class RestaurantBrowseState;
class SwipeTabs;
class TileGridListView;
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
    TileGridListView* activeGrid() const;
    V1NavStrip* tabStrip() const { return _strip; }
    SwipeTabs* pages() const { return _pages; }
    int activePage() const { return _active; }

private:
    struct Page {
        QPointer<QWidget> holder;
        DishTilesModel* model = nullptr;
        QPointer<TileGridListView> grid;
        QPointer<QLabel> message;
        QPointer<QLabel> notice;
    };
    QWidget* buildPage(int index);
    void fillPage(int index);
    void tabTapped(int position);

    RestaurantBrowseState& _browse;
    std::function<void(const Product&)> _addDish;
    RestaurantBrowseData _data;
    V1NavStrip* _strip = nullptr;
    QList<BrowsePillButton*> _pills;
    SwipeTabs* _pages = nullptr;
    std::vector<Page> _pageParts;
    QStringList _labels;
    int _active = -1;
    bool _compact = false;
};

}  // namespace vyk
