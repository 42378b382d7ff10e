#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "domain/category/category_tree.h"
#include "ui/screens/restaurant/restaurant_browse_data.h"

class QLabel;
class QListView;
class QStackedLayout;

namespace vyk {

class BrowsePillButton;
class CatalogTilesModel;
class CustomerRowsModel;
class DelegateTileGrid;
class ProductRowsModel;
class RestaurantBrowseState;
class V1NavStrip;

/// The products tab: folders of the category tree under a breadcrumb strip,
/// or the flat product list with stock figures (also while searching).
class RestaurantProductsWorkspace : public QWidget {
    Q_OBJECT
public:
    RestaurantProductsWorkspace(RestaurantBrowseState& browse, std::function<void(const Product&)> addDish,
                                ProductRowsModel* rows, QWidget* parent = nullptr);
    ~RestaurantProductsWorkspace() override;

    void apply(const RestaurantBrowseData& data);
    DelegateTileGrid* grid() const { return _grid; }
    QListView* list() const { return _list; }
    /// The view the keyboard reaches now.
    QWidget* focusTarget() const;

private:
    void addById(const QString& productId);

    RestaurantBrowseState& _browse;
    std::function<void(const Product&)> _addDish;
    RestaurantBrowseData _data;
    std::optional<CategoryTree> _tree;
    const void* _treeProducts = nullptr;
    std::size_t _treeCategories = 0;
    QString _treeLabel;
    V1NavStrip* _crumbs = nullptr;
    QList<BrowsePillButton*> _crumbPills;
    std::vector<std::optional<QString>> _crumbTargets;
    CatalogTilesModel* _tiles = nullptr;
    DelegateTileGrid* _grid = nullptr;
    ProductRowsModel* _rows = nullptr;
    QWidget* _listHeader = nullptr;
    QListView* _list = nullptr;
    QLabel* _message = nullptr;
};

/// The customers tab: group tiles, or the customers of a group (or of the
/// search) as a list; a tap puts the customer on the order.
class RestaurantCustomersWorkspace : public QWidget {
    Q_OBJECT
public:
    RestaurantCustomersWorkspace(RestaurantBrowseState& browse, std::function<void(const Customer&)> pick,
                                 QWidget* parent = nullptr);
    ~RestaurantCustomersWorkspace() override;

    void apply(const RestaurantBrowseData& data);
    DelegateTileGrid* groups() const { return _groups; }
    QListView* list() const { return _list; }
    QWidget* focusTarget() const;

private:
    RestaurantBrowseState& _browse;
    std::function<void(const Customer&)> _pick;
    RestaurantBrowseData _data;
    std::vector<Customer> _shown;
    V1NavStrip* _groupStrip = nullptr;
    BrowsePillButton* _allGroups = nullptr;
    BrowsePillButton* _groupPill = nullptr;
    CustomerRowsModel* _groupModel = nullptr;
    DelegateTileGrid* _groups = nullptr;
    CustomerRowsModel* _customerModel = nullptr;
    QListView* _list = nullptr;
    QLabel* _message = nullptr;
};

}  // namespace vyk
