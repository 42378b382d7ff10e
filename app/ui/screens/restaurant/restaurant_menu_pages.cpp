/*
 * Shows the menu as a strip of tab pills over swipeable pages of dish tiles. Everything arrives
 * through apply(), which compares what the dishes depend on with what the last full fill was made
 * from. When only the order can differ, changed counts are written into the built pages; otherwise
 * the pills are updated, the pages rebuilt or turned, and each built page is listed again. Taps,
 * page turns and scrolling are reported to the browse state, whose new values come back with a
 * later apply().
 */
#include "ui/screens/restaurant/restaurant_menu_pages.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "application/restaurant/restaurant_browse_state.h"
#include "application/restaurant/restaurant_tile_models.h"
#include "l10n/app_localizations.h"
#include "ui/screens/restaurant/browse_buttons.h"
#include "ui/screens/restaurant/dish_grid.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_metrics.h"
#include "ui/widgets/swipe_tabs.h"
#include "ui/widgets/v1_nav_strip.h"

namespace vyk {

namespace {
// Plain text keeps markup inside an error message from being rendered. HexArgb keeps the alpha of
// the translucent whites: QColor(255, 255, 255, 120) becomes #78ffffff.
QLabel* menuPageLabel(int size, QColor colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(kitFont(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return label;
}
}  // namespace

RestaurantMenuPages::RestaurantMenuPages(RestaurantBrowseState& browse, std::function<void(const Product&)> addDish,
                                         QWidget* parent)
    : QWidget(parent), _browse(browse), _addDish(std::move(addDish)) {
    setObjectName(QStringLiteral("restaurant-menu"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    V1NavStrip::Options options;
    options.height = 36;
    options.insets = QMargins(8, 0, 8, 0);
    _strip = new V1NavStrip({}, options, this);
    _strip->setObjectName(QStringLiteral("menu-tab-strip"));
    column->addWidget(_strip);
}

RestaurantMenuPages::~RestaurantMenuPages() = default;

// Decides whether apply() may skip the fill, so a value that fillPage() or the pills come to
// depend on has to be compared here too. The product list is compared by address, the favourite
// groups by id, name and product ids.
bool RestaurantMenuPages::MenuInputs::operator==(const MenuInputs& other) const {
    auto sameGroups = [](const std::vector<FavouriteGroup>& a, const std::vector<FavouriteGroup>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].productIds != b[i].productIds) return false;
        }
        return true;
    };
    return products == other.products && productsLoading == other.productsLoading &&
           productsError == other.productsError && search == other.search && menuCategory == other.menuCategory &&
           favoriteIndex == other.favoriteIndex && dishLimit == other.dishLimit && compact == other.compact &&
           language == other.language && sameGroups(favorites, other.favorites);
}

RestaurantMenuPages::MenuInputs RestaurantMenuPages::inputsOf(const RestaurantBrowseData& data) const {
    // The addresses of the product list and of the current texts stand for their contents: another
    // object counts as a change, and the pages are written again.
    return MenuInputs{.products = &data.products.products(),
                      .productsLoading = data.productsLoading,
                      .productsError = data.productsError,
                      .favorites = data.favorites,
                      .search = _browse.search(),
                      .menuCategory = _browse.menuCategory(),
                      .favoriteIndex = _browse.favoriteIndex(),
                      .dishLimit = _browse.dishLimit(),
                      .compact = data.compact,
                      .language = &appL10n()};
}

void RestaurantMenuPages::applyOrderOnly(const RestaurantBrowseData& data) {
    // Worked out before _data.order is replaced below, since the old order is one half of the
    // comparison.
    const auto changed =
        browse_rules::orderedChanges(browse_rules::orderedQuantities(_data.order), browse_rules::orderedQuantities(data.order));
    _data.order = data.order;
    for (Page& part : _pageParts) {
        // A page that was not built yet has no model. It misses nothing, because buildPage() fills
        // it from _data, whose order is already the new one.
        if (part.model) part.model->setOrdered(changed);
    }
}

void RestaurantMenuPages::apply(const RestaurantBrowseData& data) {
    // Most refreshes come from the open order: the menu itself stays, so only
    // the ordered counts of the touched dishes are written.
    MenuInputs inputs = inputsOf(data);
    if (_pages && _filled && *_filled == inputs) {
        applyOrderOnly(data);
        return;
    }
    _data = data;
    const OrderedProducts& products = data.products.products();
    const bool withFavorites = !data.favorites.empty();
    const auto tabs =
        browse_rules::menuTabs(products, data.favorites, _browse.menuCategory(), _browse.favoriteIndex());
    // tabTapped() passes these on to turn a position into a category. With favourites the tabs are
    // the favourite lists, so no category labels are kept.
    _labels = withFavorites ? QStringList() : browse_rules::menuCategories(products);
    // Stays -1 when no tab is selected. The pages then open at the first one, and activeGrid()
    // falls back to the page being shown.
    int active = -1;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].selected) {
            active = int(i);
            break;
        }
    }
    // The pills: reused while their number stays.
    if (_pills.size() != int(tabs.size())) {
        _pills.clear();
        QList<QWidget*> items;
        BrowsePillButton::Look look;
        look.selectedText = QColor(0xF9, 0xD1, 0x34);
        look.radius = 8;
        look.height = int(PosMetrics::of(this).stripHeight);
        look.minWidth = 80;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            auto* pill = new BrowsePillButton(look);
            pill->setObjectName(QStringLiteral("menu-tab-%1").arg(i));
            connect(pill, &QAbstractButton::clicked, this, [this, i] { tabTapped(int(i)); });
            _pills << pill;
            items << pill;
        }
        _strip->setItems(items);
    }
    // Written at each full fill, so reused pills also get their new label, selection and count.
    for (std::size_t i = 0; i < tabs.size(); ++i) _pills[int(i)]->set(tabs[i].label, tabs[i].selected, tabs[i].count);

    // A change of compactness needs new pages, because newDishGrid() is given that flag only when
    // a grid is made.
    const bool rebuild = !_pages || int(_pageParts.size()) != int(tabs.size()) || _compact != data.compact;
    _compact = data.compact;
    if (rebuild) {
        delete _pages;
        // Page::model is a plain pointer that does not clear itself, so the entries are reset
        // together with the deleted pages. This and _active come before the SwipeTabs is made, as
        // its builder callback indexes the entries and compares with _active.
        _pageParts.assign(tabs.size(), Page{});
        _active = active;
        _pages = new SwipeTabs(
            int(tabs.size()), std::max(0, active), [this](int page) { tabTapped(page); },
            [this](int page) { return buildPage(page); }, this);
        _pages->setObjectName(QStringLiteral("menu-pages"));
        static_cast<QVBoxLayout*>(layout())->addWidget(_pages, 1);
    } else if (active != _active) {
        // Set before the page turns, so a callback raised by setIndex() already finds the new page
        // active.
        _active = active;
        if (active >= 0) _pages->setIndex(active);
    }
    for (std::size_t i = 0; i < _pageParts.size(); ++i) {
        if (_pageParts[i].holder) fillPage(int(i));
    }
    // What this fill was asked for: anything the browse state changed while
    // it ran (a page settling, the dish limit) differs, so the refresh that
    // change schedules fills the pages again.
    _filled = std::move(inputs);
}

void RestaurantMenuPages::tabTapped(int position) {
    _browse.selectMenuTab(position, !_data.favorites.empty(), _labels);
}

DelegateTileGrid* RestaurantMenuPages::activeGrid() const {
    const int index = _active >= 0 ? _active : (_pages ? _pages->shownPage() : 0);
    if (index < 0 || index >= int(_pageParts.size())) return nullptr;
    return _pageParts[std::size_t(index)].grid;
}

QList<QWidget*> RestaurantMenuPages::tabStops() const {
    QList<QWidget*> stops = _strip->tabStops();
    // A grid hidden for loading, an error or an empty list is no stop. isVisibleTo() judges this
    // even while the screen itself is not shown.
    if (DelegateTileGrid* grid = activeGrid(); grid && grid->isVisibleTo(this)) stops << grid;
    return stops;
}

QWidget* RestaurantMenuPages::buildPage(int index) {
    // The reference holds only while _pageParts keeps its elements in place, so nothing called
    // from here may reassign the vector.
    Page& part = _pageParts[std::size_t(index)];
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    part.notice = menuPageLabel(12, QColor(255, 255, 255, 120), holder);
    part.notice->setContentsMargins(12, 4, 12, 0);
    column->addWidget(part.notice);
    part.model = new DishTilesModel(holder);
    part.model->setMoreWanted([this, index] {
        // The browse state has one dish limit, that of the active page. _active is read when the
        // model asks, not when the page is built.
        if (index == _active) _browse.growDishLimit();
    });
    part.grid = newDishGrid(part.model, _compact, holder);
    part.grid->setObjectName(QStringLiteral("dish-grid-%1").arg(index));
    // The tile carries just an id, so the product is looked up in the latest _data. A tile whose
    // product has since left the list does nothing.
    connect(part.grid, &DelegateTileGrid::tileActivated, this, [this](const QModelIndex& tile) {
        const QString id = tile.data(DishTilesModel::IdRole).toString();
        for (const auto& product : _data.products.products()) {
            if (product.productId == id) {
                _addDish(product);
                return;
            }
        }
    });
    connect(part.grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, index](int value) {
        // Goes through the index again instead of capturing part, a reference that would dangle
        // after a rebuild reassigns the vector.
        if (index == _active) _browse.dishScrolled(value, _pageParts[std::size_t(index)].grid->verticalScrollBar()->maximum());
    });
    column->addWidget(part.grid, 1);
    part.message = menuPageLabel(15, QColor(255, 255, 255, 150), holder);
    part.message->setAlignment(Qt::AlignCenter);
    column->addWidget(part.message, 1);
    part.holder = holder;
    // Needs the model, grid, notice and message, so it comes after they are all set.
    fillPage(index);
    return holder;
}

void RestaurantMenuPages::fillPage(int index) {
    Page& part = _pageParts[std::size_t(index)];
    if (!part.model) return;
    ++_fills;
    // The waiting sign appears only when there is nothing to show; a reload with products at hand
    // keeps the tiles.
    if (_data.productsLoading && _data.products.size() == 0) {
        part.grid->hide();
        part.message->setText(QStringLiteral("…"));
        part.message->show();
        part.notice->hide();
        return;
    }
    if (!_data.productsError.isEmpty()) {
        part.grid->hide();
        part.message->setText(pickText("Lỗi tải sản phẩm: %1", "Could not load products: %1",
                                       "Échec du chargement des produits: %1")
                                  .arg(_data.productsError));
        part.message->show();
        part.notice->hide();
        return;
    }
    const DishPage page = browse_rules::dishPage(_data.products, _data.favorites, index, _browse.search());
    const bool active = index == _active;
    // The browse state learns the page's total before it is asked for the limit. Other pages leave
    // it alone and list the first step only.
    if (active) _browse.setDishTotal(int(page.dishes.size()));
    const int limit = active ? _browse.dishLimit() : browse_rules::kDishPageStep;
    const auto ordered = browse_rules::orderedQuantities(_data.order);
    std::vector<DishTileView> tiles;
    // One step beyond the limit tells the model that more are left.
    const std::size_t count =
        std::min<std::size_t>(page.dishes.size(), std::size_t(limit + browse_rules::kDishPageStep));
    tiles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) tiles.push_back(browse_rules::dishTile(page.dishes[i], ordered));
    part.model->setDishes(std::move(tiles), limit);
    part.notice->setText(page.notice);
    part.notice->setVisible(!page.notice.isEmpty());
    const bool empty = page.dishes.empty();
    part.grid->setVisible(!empty);
    part.message->setText(page.emptyText);
    part.message->setVisible(empty);
}

}  // namespace vyk
