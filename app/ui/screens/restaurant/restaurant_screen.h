#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "application/sale/sale_screen_menus.h"
#include "ui/screens/restaurant/restaurant_browse_data.h"

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;

namespace vyk {

class CounterOperatorBar;
class PosShortcuts;
class ProductRowsModel;
class ProviderContainer;
class RestaurantBottomBar;
class RestaurantBrowseActions;
class RestaurantBrowseState;
class RestaurantCustomersWorkspace;
class RestaurantMenuFavorites;
class RestaurantOrderEdits;
class RestaurantOrderPanel;
class RestaurantProductsWorkspace;
class RestaurantScreenHost;
class RestaurantScreenState;
class RestaurantTablesWorkspace;
class RestaurantTopBar;
class Subscription;

/// The restaurant screen ("/restaurant"): the top bar with the tabs and the
/// search box, the counter's operator bar, the workspace of the current tab
/// beside the order panel, and the bottom bar. It binds the restaurant
/// state (the open order and its flows) and the browse state (tabs, filters,
/// views); everything it shows comes from their providers at each refresh.
class RestaurantScreen : public QWidget {
    Q_OBJECT
public:
    using Navigation = SaleScreenRoutes;

    RestaurantScreen(ProviderContainer& container, Navigation navigation, QWidget* parent = nullptr);
    ~RestaurantScreen() override;

    RestaurantScreenState& state() const { return *_state; }
    RestaurantBrowseState& browse() const { return *_browse; }
    RestaurantScreenHost& host() const { return *_host; }
    RestaurantOrderEdits& edits() const { return *_edits; }
    RestaurantOrderPanel* orderPanel() const { return _panel; }
    /// The edits the workspaces start; replaceable (the order edits bind here).
    void setBrowseActions(std::unique_ptr<RestaurantBrowseActions> actions);
    RestaurantBrowseActions& browseActions() const { return *_actions; }

    QLineEdit* searchField() const { return _search; }
    RestaurantTopBar* topBar() const { return _topBar; }
    RestaurantBottomBar* bottomBar() const { return _bottomBar; }
    RestaurantTablesWorkspace* tablesWorkspace() const { return _tables; }
    RestaurantProductsWorkspace* productsWorkspace() const { return _products; }
    RestaurantCustomersWorkspace* customersWorkspace() const { return _customers; }
    QWidget* ordersWorkspace() const { return _orders; }
    /// Where the order panel sits, right of the workspace.
    QWidget* orderPanelSlot() const { return _panelSlot; }
    /// Replaces the slot's content by the order panel.
    void setOrderPanel(QWidget* panel);
    PosShortcuts* shortcuts() const { return _shortcuts; }
    /// The controls Tab walks, in order.
    QList<QWidget*> tabChain() const;
    bool narrow() const { return _narrow; }

    /// Collects the providers' values and updates every shown part now.
    void refreshNow();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void installKeys();
    void listenToProviders();
    void scheduleRefresh();
    RestaurantBrowseData collect() const;
    void applyFrame();
    void focusSearch();
    void submitSearch(QString text);
    void addDish(const Product& product);
    void openGearMenu();
    void openQuickAccess();
    SaleScreenMenus menus() const;
    void lock();
    void placeSearch();
    void rebuildTabChain();
    QWidget* currentWorkspaceFocus() const;

    ProviderContainer& _container;
    Navigation _navigation;
    std::unique_ptr<RestaurantScreenHost> _host;
    std::unique_ptr<RestaurantScreenState> _state;
    std::unique_ptr<RestaurantBrowseState> _browse;
    std::unique_ptr<RestaurantMenuFavorites> _favorites;
    std::unique_ptr<RestaurantOrderEdits> _edits;
    std::unique_ptr<RestaurantBrowseActions> _actions;
    std::unique_ptr<ProductRowsModel> _productRows;
    std::vector<std::shared_ptr<Subscription>> _watches;
    std::map<QString, std::shared_ptr<Subscription>> _balanceWatches;

    PosShortcuts* _shortcuts = nullptr;
    RestaurantTopBar* _topBar = nullptr;
    CounterOperatorBar* _operatorBar = nullptr;
    QWidget* _searchStrip = nullptr;
    QLineEdit* _search = nullptr;
    QStackedWidget* _workspaces = nullptr;
    RestaurantTablesWorkspace* _tables = nullptr;
    RestaurantProductsWorkspace* _products = nullptr;
    RestaurantCustomersWorkspace* _customers = nullptr;
    QWidget* _orders = nullptr;
    QWidget* _panelSlot = nullptr;
    RestaurantOrderPanel* _panel = nullptr;
    RestaurantBottomBar* _bottomBar = nullptr;
    QTimer* _minuteTick = nullptr;
    bool _refreshQueued = false;
    bool _narrow = false;
    bool _searchInTopBar = true;
};

}  // namespace vyk
