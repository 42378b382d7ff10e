/*
 * Shows the restaurant's products and customers, each as a tile grid or a list of rows, with a
 * centred message when there is nothing to show. Each workspace builds all its widgets once, and
 * apply() then chooses which are visible from the data it is given and the view, search and folder
 * or group held by the browse state. Clicks on folders and groups only change that browse state;
 * the picture follows at the next apply(). A picked product or customer is found by id in what
 * apply() stored and handed to the callback.
 */
#include "ui/screens/restaurant/restaurant_side_workspaces.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "application/restaurant/restaurant_browse_state.h"
#include "application/restaurant/restaurant_list_models.h"
#include "domain/search/customer_search.h"
#include "ui/screens/restaurant/browse_buttons.h"
#include "ui/screens/restaurant/restaurant_tile_delegates.h"
#include "ui/widgets/category_folder_tile.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_metrics.h"
#include "ui/widgets/v1_nav_strip.h"

namespace vyk {

namespace {

// Plain text format matters because the message can contain an error text, which would otherwise
// be read as rich text if it looked like HTML.
QLabel* sideWorkspaceMessage(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(kitFont(15));
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153);"));
    return label;
}

/// A list of rows whose Enter or Space (and a click, or only a click on the
/// add mark for products) picks the current row.
class BrowseRowList : public QListView {
public:
    // Selection is off, so the current index alone marks the row that the keys act on. `picked` is
    // called without a null test and must be set.
    BrowseRowList(bool addMarkOnly, std::function<void(const QModelIndex&)> picked, QWidget* parent)
        : QListView(parent), _addMarkOnly(addMarkOnly), _picked(std::move(picked)) {
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(true);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Only the bare key picks; with Shift or Ctrl held it goes on to QListView. The event is
        // accepted even with no current row, so the key does not travel to the parent.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            event->modifiers() == Qt::NoModifier) {
            if (currentIndex().isValid()) _picked(currentIndex());
            event->accept();
            return;
        }
        // Ignored so that the key passes to the parent widget instead of moving between rows.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            event->ignore();
            return;
        }
        QListView::keyPressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The row is looked up before the base class handles the release, so the tests below use
        // what lay under the pointer at that moment.
        const QModelIndex index = indexAt(event->position().toPoint());
        QListView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || !index.isValid()) return;
        setCurrentIndex(index);
        // The row has already become current, so in a product list a click beside the add mark
        // only moves the current row, and Enter can then add it.
        if (_addMarkOnly && !BrowseRowDelegate::addMarkRect(visualRect(index)).contains(event->position().toPoint()))
            return;
        _picked(index);
    }
    // Gives a newly focused list a current row, so that Enter works without an arrow key first. An
    // existing current row is kept, and an empty or missing model is left alone.
    void focusInEvent(QFocusEvent* event) override {
        QListView::focusInEvent(event);
        if (!currentIndex().isValid() && model() && model()->rowCount() > 0) setCurrentIndex(model()->index(0, 0));
    }

private:
    bool _addMarkOnly;
    std::function<void(const QModelIndex&)> _picked;
};

/// Group tiles painted as the kit's folder tile.
class CustomerGroupTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Both tests are needed: the state flag tells which tile is current, the widget test
        // whether the grid itself has the keyboard.
        const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
        paintCategoryFolderTile(*painter, QRectF(option.rect), index.data(Qt::DisplayRole).toString(), focused);
    }
    // Follows the cell rectangle handed in by the view; 140 by 120 is used only when that
    // rectangle is empty.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return option.rect.isEmpty() ? QSize(140, 120) : option.rect.size();
    }
};

// The owner is used only to read the strip height and is not passed on as parent, so the caller
// has to hand the pill to a strip.
BrowsePillButton* crumbPill(QWidget* owner) {
    BrowsePillButton::Look look;
    look.selectedText = QColor(0xF9, 0xD1, 0x34);
    look.radius = 8;
    look.height = int(PosMetrics::of(owner).stripHeight);
    look.minWidth = 80;
    return new BrowsePillButton(look);
}

}  // namespace

// ---- products ----

RestaurantProductsWorkspace::RestaurantProductsWorkspace(RestaurantBrowseState& browse,
                                                         std::function<void(const Product&)> addDish,
                                                         ProductRowsModel* rows, QWidget* parent)
    : QWidget(parent), _browse(browse), _addDish(std::move(addDish)), _rows(rows) {
    // Grid, list and message share one column, each with stretch 1. Since apply() shows at most
    // one of them, that one takes all the room left by the strip or the list header. The row model
    // comes from the caller and is not made a child here, so it has to outlive its use by the
    // list.
    setObjectName(QStringLiteral("restaurant-products"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    V1NavStrip::Options options;
    options.height = int(PosMetrics::of(this).stripHeight);
    _crumbs = new V1NavStrip({}, options, this);
    _crumbs->setObjectName(QStringLiteral("folder-crumbs"));
    column->addWidget(_crumbs);
    _tiles = new CatalogTilesModel(this);
    // Tiles 14 apart, the first 19 in (12 and half a gap).
    _grid = new DelegateTileGrid({.maxWidth = 140, .height = CatalogTileDelegate::extent(), .gapX = 14, .gapY = 14,
                                  .insets = QMargins(19, 12, 17, 14)},
                                 this);
    _grid->setObjectName(QStringLiteral("catalog-grid"));
    _grid->setItemDelegate(new CatalogTileDelegate(_grid));
    _grid->setModel(_tiles);
    _grid->watchTilePictures(CatalogTilesModel::ImageDataRole);
    // Folders and products share the one id role, so the folder flag must be read to know what the
    // id means.
    connect(_grid, &DelegateTileGrid::tileActivated, this, [this](const QModelIndex& tile) {
        const QString id = tile.data(CatalogTilesModel::IdRole).toString();
        if (tile.data(CatalogTilesModel::FolderRole).toBool()) _browse.openFolder(id);
        else addById(id);
    });
    column->addWidget(_grid, 1);
    _listHeader = new QLabel(pickText("Danh sách sản phẩm", "Product list", "Liste des produits"), this);
    _listHeader->setFixedHeight(38);
    static_cast<QLabel*>(_listHeader)->setAlignment(Qt::AlignCenter);
    _listHeader->setFont(kitFont(14, QFont::DemiBold));
    _listHeader->setStyleSheet(QStringLiteral("color: white; background: #1C1C1E;"));
    column->addWidget(_listHeader);
    // `true` restricts mouse picks to the add mark, so that a click elsewhere on the row does not
    // add a dish.
    _list = new BrowseRowList(true, [this](const QModelIndex& row) {
        addById(row.data(ProductRowsModel::IdRole).toString());
    }, this);
    _list->setObjectName(QStringLiteral("product-list"));
    _list->setItemDelegate(new BrowseRowDelegate(BrowseRowDelegate::Kind::product, _list));
    _list->setModel(_rows);
    column->addWidget(_list, 1);
    _message = sideWorkspaceMessage(this);
    column->addWidget(_message, 1);
}

RestaurantProductsWorkspace::~RestaurantProductsWorkspace() = default;

// isVisible() is also false while a parent is hidden, so a workspace not on screen answers with
// the grid, even if its list would be the one shown.
QWidget* RestaurantProductsWorkspace::focusTarget() const { return _list->isVisible() ? _list : static_cast<QWidget*>(_grid); }

// The models give back only an id, while the callback needs the whole product, so it is searched
// for in the data last applied. An id that is no longer there does nothing.
void RestaurantProductsWorkspace::addById(const QString& productId) {
    for (const auto& product : _data.products.products()) {
        if (product.productId == productId) {
            _addDish(product);
            return;
        }
    }
}

// Must run again after a change in the data or in the browse state, as nothing here listens for
// either. The data is stored first, so that a later click is resolved against the same products
// the models were filled from.
void RestaurantProductsWorkspace::apply(const RestaurantBrowseData& data) {
    _data = data;
    // A search turns the grid into a list: with the grid view chosen and "tea" typed, rows are
    // shown, and clearing the text brings the folder tiles back.
    const bool asList = _browse.productView() == BrowseView::list || !_browse.search().isEmpty();
    const QString failure = data.productsError.isEmpty()
                                ? QString()
                                : pickText("Lỗi tải sản phẩm: %1", "Could not load products: %1",
                                           "Échec du chargement des produits: %1")
                                      .arg(data.productsError);
    if (asList) {
        std::vector<Product> rows;
        // matching() gives positions in products(), not products, so each one is used as an index
        // into that same list.
        for (std::size_t i : data.products.matching(_browse.search())) rows.push_back(data.products.products()[i]);
        _rows->setProducts(rows);
        _crumbs->hide();
        _grid->hide();
        // A load error wins over rows: even if some products are present, header and list are
        // hidden and the error text takes their place.
        _listHeader->setVisible(failure.isEmpty() && !rows.empty());
        _list->setVisible(failure.isEmpty() && !rows.empty());
        _message->setText(!failure.isEmpty() ? failure
                                             : pickText("Không tìm thấy sản phẩm", "Product not found", "Produit introuvable"));
        _message->setVisible(!failure.isEmpty() || rows.empty());
        return;
    }
    _listHeader->hide();
    _list->hide();
    // The tree is built again only for another product list, category list or label.
    const QString other = pickText("Khác", "Other", "Autre");
    const void* productsKey = &data.products.products();
    // The label belongs to the key because it is built into the tree and depends on the app's
    // language. After a switch from Vietnamese to English it goes from "Khác" to "Other", and the
    // tree is rebuilt even though the products are the same.
    if (!_tree || productsKey != _treeProducts || data.categories.size() != _treeCategories || other != _treeLabel) {
        _tree = CategoryTree::build(data.categories, other, data.products.products());
        _treeProducts = productsKey;
        _treeCategories = data.categories.size();
        _treeLabel = other;
    }
    const CategoryLevel level = _tree->level(_browse.folderId());
    // Breadcrumbs: "ALL" then the path.
    std::vector<BrowsePillButton*> wanted;
    _crumbTargets.clear();
    // The first target has no folder id and stands for the top level, so path[i] belongs to target
    // i + 1. A path of two folders gives three targets: none, the first folder's id and the
    // second's.
    _crumbTargets.push_back(std::nullopt);
    for (const auto& node : level.path) _crumbTargets.push_back(node.id);
    // Pills are made anew only when their number changes. Going from one folder to another at the
    // same depth keeps the buttons and just changes their texts and targets.
    if (_crumbPills.size() != int(_crumbTargets.size())) {
        _crumbPills.clear();
        QList<QWidget*> items;
        for (std::size_t i = 0; i < _crumbTargets.size(); ++i) {
            BrowsePillButton* pill = crumbPill(this);
            pill->setObjectName(QStringLiteral("folder-crumb-%1").arg(i));
            // The pill captures its position, not a folder id, since a reused pill may stand for
            // another folder after the next apply(). The id is read from the targets at the click,
            // and the bounds test covers a list that has become shorter.
            connect(pill, &QAbstractButton::clicked, this, [this, i] {
                if (i < _crumbTargets.size()) _browse.openFolder(_crumbTargets[i]);
            });
            _crumbPills << pill;
            items << pill;
        }
        _crumbs->setItems(items);
    }
    const QLocale locale(appL10n().localeName());
    // "ALL" is selected only at the top level, where the path is empty. Otherwise the last folder
    // is: with two folders in the path, i = 1 gives 2 == 2, so pill 2 is selected and pills 0 and
    // 1 are not.
    _crumbPills[0]->set(pickText("TẤT CẢ", "ALL", "TOUT"), level.path.empty(), std::nullopt);
    for (std::size_t i = 0; i < level.path.size(); ++i)
        _crumbPills[int(i) + 1]->set(locale.toUpper(level.path[i].name), i + 1 == level.path.size(), std::nullopt);
    _crumbs->show();
    _tiles->setLevel(level);
    // A folder holding only subfolders is not empty; the message needs both lists to be empty.
    const bool empty = level.children.empty() && level.products.empty();
    _grid->setVisible(failure.isEmpty() && !empty);
    _message->setText(!failure.isEmpty() ? failure
                                         : pickText("Nhóm này chưa có sản phẩm", "This category has no product",
                                                    "Cette catégorie n'a aucun produit"));
    _message->setVisible(!failure.isEmpty() || empty);
}

// ---- customers ----

RestaurantCustomersWorkspace::RestaurantCustomersWorkspace(RestaurantBrowseState& browse,
                                                           std::function<void(const Customer&)> pick, QWidget* parent)
    : QWidget(parent), _browse(browse), _pick(std::move(pick)) {
    // Unlike the product crumbs, the two pills of the group strip are made once and stay; apply()
    // only changes their texts. The second one names the open group and has no click handler.
    setObjectName(QStringLiteral("restaurant-customers"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _allGroups = crumbPill(this);
    _allGroups->setObjectName(QStringLiteral("all-groups"));
    connect(_allGroups, &QAbstractButton::clicked, this, [this] { _browse.openCustomerGroup(std::nullopt); });
    _groupPill = crumbPill(this);
    V1NavStrip::Options options;
    options.height = int(PosMetrics::of(this).stripHeight);
    _groupStrip = new V1NavStrip({_allGroups, _groupPill}, options, this);
    column->addWidget(_groupStrip);
    _groupModel = new CustomerRowsModel(this);
    _groups = new DelegateTileGrid(
        {.maxWidth = 150, .height = 110, .gapX = 14, .gapY = 14, .insets = QMargins(19, 12, 17, 14)}, this);
    _groups->setObjectName(QStringLiteral("customer-groups"));
    _groups->setItemDelegate(new CustomerGroupTileDelegate(_groups));
    _groups->setModel(_groupModel);
    // The tile's id is what apply() later compares with customerGroupOf(), so the group rows must
    // carry that same value as their id.
    connect(_groups, &DelegateTileGrid::tileActivated, this, [this](const QModelIndex& tile) {
        _browse.openCustomerGroup(tile.data(CustomerRowsModel::IdRole).toString());
    });
    column->addWidget(_groups, 1);
    _customerModel = new CustomerRowsModel(this);
    // `false` lets a click anywhere on the row pick the customer. The id is looked up in _shown,
    // the filtered customers the row model was last filled with.
    _list = new BrowseRowList(false, [this](const QModelIndex& row) {
        const QString id = row.data(CustomerRowsModel::IdRole).toString();
        for (const auto& customer : _shown) {
            if (customer.customerId == id) {
                _pick(customer);
                return;
            }
        }
    }, this);
    _list->setObjectName(QStringLiteral("customer-list"));
    _list->setItemDelegate(new BrowseRowDelegate(BrowseRowDelegate::Kind::customer, _list));
    _list->setModel(_customerModel);
    column->addWidget(_list, 1);
    _message = sideWorkspaceMessage(this);
    column->addWidget(_message, 1);
}

RestaurantCustomersWorkspace::~RestaurantCustomersWorkspace() = default;

// The list is the answer whenever the group tiles are not visible, which includes a workspace that
// is itself hidden.
QWidget* RestaurantCustomersWorkspace::focusTarget() const {
    return _groups->isVisible() ? static_cast<QWidget*>(_groups) : _list;
}

// Takes the first case that fits: a load error, the group tiles, or the rows. Each case sets the
// visibility of strip, tiles, list and message itself, because the previous call may have left any
// of them shown.
void RestaurantCustomersWorkspace::apply(const RestaurantBrowseData& data) {
    _data = data;
    if (!data.customersError.isEmpty()) {
        _groupStrip->hide();
        _groups->hide();
        _list->hide();
        _message->setText(pickText("Lỗi tải khách hàng: ", "Could not load customers: ", "Échec du chargement des clients: ") +
                          data.customersError);
        _message->show();
        return;
    }
    const QString search = _browse.search();
    const auto& group = _browse.customerGroup();
    // Tiles appear only with no group open and no search. Opening a group or typing a search
    // therefore leads to rows, even though the chosen view is still the grid.
    const bool asGrid = _browse.customerView() == BrowseView::grid && !group && search.isEmpty();
    if (asGrid) {
        _groupModel->setGroups(browse_rules::customerGroups(data.customers));
        _groupStrip->hide();
        _list->hide();
        _groups->show();
        // While customers are still loading, an empty grid stays without a message, so "not found"
        // is not shown too early.
        _message->setVisible(data.customers.empty() && !data.customersLoading);
        _message->setText(pickText("Không tìm thấy khách hàng", "Customer not found", "Client introuvable"));
        return;
    }
    _groups->hide();
    _shown.clear();
    // Built once before the loop, since the same query is tested against each customer.
    const CustomerSearchQuery query(search);
    for (const auto& customer : data.customers) {
        // Both filters must pass: with a group open, a search finds only customers of that group.
        // With neither set, as in the plain list view, all customers are shown.
        if (group && browse_rules::customerGroupOf(customer) != *group) continue;
        if (!search.isEmpty() && !query.matches(CustomerSearchKeys::of(customer))) continue;
        _shown.push_back(customer);
    }
    _customerModel->setCustomers(_shown);
    // The strip serves to leave an open group, so a search across all customers has none.
    _groupStrip->setVisible(group.has_value());
    if (group) {
        // The first pill is never the selected one, as it leads back out; the second is selected
        // because it names the place the user is in.
        _allGroups->set(pickText("‹ TẤT CẢ NHÓM", "‹ ALL GROUPS", "‹ TOUS LES GROUPES"), false, std::nullopt);
        _groupPill->set(QLocale(appL10n().localeName()).toUpper(*group), true, std::nullopt);
    }
    _list->setVisible(!_shown.empty());
    _message->setText(pickText("Không tìm thấy khách hàng", "Customer not found", "Client introuvable"));
    _message->setVisible(_shown.empty());
}

}  // namespace vyk
