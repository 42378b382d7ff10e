#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "application/restaurant/strip_pull_switch.h"
#include "ui/screens/restaurant/restaurant_browse_data.h"

class QLabel;

namespace vyk {

class BrowseIconButton;
class BrowsePillButton;
class DelegateTileGrid;
class RestaurantBrowseState;
class RestaurantMenuPages;
class SwipeTabs;
class TableTilesModel;
class V1NavStrip;

/// The tables tab: the area pills (with the status chips on a wide screen,
/// or the map toggle in the compact layout with a table open), the box of
/// table pages (a map of tiles or a one-row strip) and the menu under it.
class RestaurantTablesWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const DiningTable& table, const QString& areaName, bool occupied)> tapTable;
        std::function<void(bool expanded)> setMapExpanded;
        std::function<void(const Product&)> addDish;
    };

    RestaurantTablesWorkspace(RestaurantBrowseState& browse, Actions actions, QWidget* parent = nullptr);
    ~RestaurantTablesWorkspace() override;

    void apply(const RestaurantBrowseData& data);

    TableBoxMode mode() const { return _mode; }
    /// The grid of the page shown, for focus and tests.
    DelegateTileGrid* currentGrid() const;
    /// The controls Tab reaches, in reading order: the areas' strip, the
    /// shown page's grid, then the menu below it.
    QList<QWidget*> tabStops() const;
    SwipeTabs* pages() const { return _pages; }
    RestaurantMenuPages* menu() const { return _menu; }
    V1NavStrip* areaStrip() const { return _strip; }
    QWidget* box() const { return _box; }
    BrowseIconButton* mapToggle() const { return _toggle; }
    const QList<BrowsePillButton*>& statusChips() const { return _chips; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    /// A strip's scroll gesture: pulled 40 px past an end, the area changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        QPointer<QWidget> holder;
        TableTilesModel* model = nullptr;
        QPointer<DelegateTileGrid> grid;
        QPointer<QLabel> message;
    };
    QWidget* buildPage(int index);
    void fillPage(int index);
    void layoutBox();
    void pageSwiped(int page);

    RestaurantBrowseState& _browse;
    Actions _actions;
    RestaurantBrowseData _data;
    V1NavStrip* _strip = nullptr;
    QList<BrowsePillButton*> _pills;
    QWidget* _trailing = nullptr;
    QList<BrowsePillButton*> _chips;
    BrowseIconButton* _toggle = nullptr;
    QWidget* _box = nullptr;
    SwipeTabs* _pages = nullptr;
    std::vector<Page> _pageParts;
    QWidget* _line = nullptr;
    RestaurantMenuPages* _menu = nullptr;
    TableBoxMode _mode = TableBoxMode::normal;
    bool _stripMode = false;
    int _shownPage = 0;
    QString _centred;
    StripPullSwitch _pull;
    qreal _lastOvershoot = 0;
};

}  // namespace vyk
