/*
 * Lays out the table area as a column: area strip, box of swipeable table pages, dividing line,
 * menu. New data comes in through apply, which keeps a copy in _data, works out the box mode and
 * then refreshes pills, chips and pages. A pill click, swipe or pull selects an area in the browse
 * state, while a table tap and the map toggle go to the Actions callbacks; the next apply brings
 * the widgets in line. A page index stands for an area throughout, so pills, pages and _pageParts
 * share one count and order.
 */
#include "ui/screens/restaurant/restaurant_tables_workspace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>
#include <QVBoxLayout>

#include "application/restaurant/restaurant_browse_state.h"
#include "application/restaurant/restaurant_tile_models.h"
#include "ui/screens/restaurant/browse_buttons.h"
#include "ui/screens/restaurant/restaurant_menu_pages.h"
#include "ui/screens/restaurant/restaurant_tile_delegates.h"
#include "ui/screens/restaurant/tile_animations.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/horizontal_wheel_scroll.h"
#include "ui/widgets/kit_browse_icons.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_metrics.h"
#include "ui/widgets/swipe_tabs.h"
#include "ui/widgets/v1_nav_strip.h"

namespace vyk {

namespace {

// Holds one strip row: a 76 px tile with the strip's 8 px insets above and below takes 92 of the
// 96.
constexpr int kCollapsedBoxHeight = 96;
// Holds three map rows: 3 x 76 for the tiles, 2 x 10 for the gaps and 2 x 10 for the insets make
// 268 of the 269.
constexpr int kNormalBoxHeight = 269;

QColor tablesStatusDot(TableTileStatus status) {
    switch (status) {
        case TableTileStatus::free: return QColor(0x5A, 0x5A, 0x5F);
        case TableTileStatus::busy: return QColor(0xD9, 0x69, 0x5C);
        case TableTileStatus::printed: return QColor(0x55, 0xB0, 0x7E);
        case TableTileStatus::reserved: return QColor(0xD4, 0xAE, 0x3A);
    }
    return Qt::gray;
}

}  // namespace

// The parameter is emptied by the move, so the body and its lambdas must read _actions, not
// actions.
RestaurantTablesWorkspace::RestaurantTablesWorkspace(RestaurantBrowseState& browse, Actions actions, QWidget* parent)
    : QWidget(parent), _browse(browse), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("restaurant-tables"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(_trailing);
    trailingRow->setContentsMargins(4, 0, 4, 0);
    trailingRow->setSpacing(2);
    const int stripHeight = int(PosMetrics::of(this).stripHeight);
    // The order here must follow the enum's numeric values: apply finds a chip's status by casting
    // its position in _chips.
    for (TableTileStatus status : {TableTileStatus::free, TableTileStatus::busy, TableTileStatus::printed,
                                   TableTileStatus::reserved}) {
        BrowsePillButton::Look look;
        look.dot = tablesStatusDot(status);
        look.height = stripHeight;
        look.radius = 16;
        auto* chip = new BrowsePillButton(look, _trailing);
        chip->setObjectName(QStringLiteral("status-chip-%1").arg(int(status)));
        connect(chip, &QAbstractButton::clicked, this, [this, status] { _browse.toggleStatusFilter(status); });
        trailingRow->addWidget(chip);
        _chips << chip;
    }
    _toggle = new BrowseIconButton(kChevronDownIconAsset, QString(), stripHeight, _trailing);
    _toggle->setObjectName(QStringLiteral("table-map-toggle"));
    connect(_toggle, &QAbstractButton::clicked, this, [this] {
        // Forgetting the centred table lets the strip centre it again the next time the map is
        // collapsed.
        _centred.clear();
        // Asks for the map when the box is collapsed and for the strip otherwise. The mode itself
        // changes only when apply gets data with the new mapExpanded.
        if (_actions.setMapExpanded) _actions.setMapExpanded(_mode == TableBoxMode::collapsed);
    });
    trailingRow->addWidget(_toggle);

    V1NavStrip::Options options;
    options.height = stripHeight;
    options.trailing = _trailing;
    // Room between the arrows and the end pills, so neither crowds the other.
    options.insets = QMargins(8, 0, 8, 0);
    _strip = new V1NavStrip({}, options, this);
    _strip->setObjectName(QStringLiteral("area-strip"));
    column->addWidget(_strip);

    _box = new QWidget(this);
    _box->setObjectName(QStringLiteral("table-box"));
    auto* boxLayout = new QVBoxLayout(_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_box);
    _line = new QWidget(this);
    _line->setFixedHeight(1);
    _line->setStyleSheet(QStringLiteral("background: black;"));
    column->addWidget(_line);
    _menu = new RestaurantMenuPages(_browse, _actions.addDish, this);
    column->addWidget(_menu, 1);
}

RestaurantTablesWorkspace::~RestaurantTablesWorkspace() = default;

// Null before the first apply, when the shown index has no part, and also while that page's grid
// is not built or already deleted.
DelegateTileGrid* RestaurantTablesWorkspace::currentGrid() const {
    if (_shownPage < 0 || _shownPage >= int(_pageParts.size())) return nullptr;
    return _pageParts[std::size_t(_shownPage)].grid;
}

QList<QWidget*> RestaurantTablesWorkspace::tabStops() const {
    QList<QWidget*> stops = _strip->tabStops();
    // Visibility is asked relative to this widget, so the stops are right even while the whole tab
    // is hidden. An empty page hides its grid and so drops out of the Tab order.
    if (DelegateTileGrid* grid = currentGrid(); grid && grid->isVisibleTo(this)) stops << grid;
    if (_menu->isVisibleTo(this)) stops << _menu->tabStops();
    return stops;
}

// Copies the data first, because fillPage, pageSwiped and the tile taps read _data and not the
// argument. The mode must be known before the pages are checked, and the pages must exist before
// the box is sized and a table centred.
void RestaurantTablesWorkspace::apply(const RestaurantBrowseData& data) {
    _data = data;
    const auto pills = browse_rules::areaPills(data.areas, data.tables, _browse.areaId());
    // Pills are made anew only when their number changes; otherwise new labels, counts and
    // selection are set on the old ones. A click handler holds just an index, which is turned into
    // an area at click time, so renamed or reordered areas need no new connection.
    if (_pills.size() != int(pills.size())) {
        _pills.clear();
        QList<QWidget*> items;
        BrowsePillButton::Look look;
        look.height = int(PosMetrics::of(this).stripHeight);
        for (std::size_t i = 0; i < pills.size(); ++i) {
            auto* pill = new BrowsePillButton(look);
            pill->setObjectName(QStringLiteral("area-pill-%1").arg(i));
            connect(pill, &QAbstractButton::clicked, this, [this, i] { pageSwiped(int(i)); });
            _pills << pill;
            items << pill;
        }
        _strip->setItems(items);
    }
    for (std::size_t i = 0; i < pills.size(); ++i) _pills[int(i)]->set(pills[i].label, pills[i].selected, pills[i].count);

    // Trailing element: the chips, else the map toggle, else nothing.
    const bool chipsShown = browse_rules::showStatusFilter(data.compact, data.screenWidth);
    _mode = browse_rules::tableBoxMode(data.compact, data.order.has_value(), data.mapExpanded);
    // The chips win over the toggle, which needs the compact layout and an open order.
    const bool toggleShown = !chipsShown && data.compact && data.order.has_value();
    // Judged as the tiles and the filter judge them: a booking whose time has
    // come counts as occupied, not reserved.
    const auto counts = browse_rules::statusCounts(data.tables, _browse.areaId(),
                                                   browse_rules::withPassedBookings(data.sets, data.now));
    for (int i = 0; i < _chips.size(); ++i) {
        const auto status = TableTileStatus(i);
        _chips[i]->set(browse_rules::statusLabel(status), _browse.statusFilter() == status, counts.at(status));
        _chips[i]->setVisible(chipsShown);
    }
    _toggle->setVisible(toggleShown);
    const bool collapsed = _mode == TableBoxMode::collapsed;
    _toggle->setIconAsset(collapsed ? kChevronDownIconAsset : kChevronUpIconAsset);
    _toggle->setTip(collapsed ? pickText("Mở lại sơ đồ bàn", "Show the full table map", "Afficher tout le plan de salle")
                              : pickText("Thu gọn sơ đồ bàn", "Collapse the table map", "Réduire le plan de salle"));
    _trailing->setVisible(chipsShown || toggleShown);

    const int pageCount = int(pills.size());
    const int selectedPage = browse_rules::pageOfArea(data.areas, _browse.areaId());
    const bool stripMode = collapsed;
    // Tile sizes and the scroller are fixed when a page is built, so a switch between map and
    // strip needs new pages, as does a changed number of areas. Other changes just refill or turn
    // the existing ones.
    if (!_pages || int(_pageParts.size()) != pageCount || stripMode != _stripMode) {
        delete _pages;
        _stripMode = stripMode;
        // Drops the raw model pointers, which died with the old pages. The parts and _stripMode
        // are set before SwipeTabs gets its callback, since buildPage indexes the one and reads
        // the other.
        _pageParts.assign(std::size_t(pageCount), Page{});
        _shownPage = selectedPage;
        _pages = new SwipeTabs(
            pageCount, selectedPage, [this](int page) { pageSwiped(page); },
            [this](int page) { return buildPage(page); }, _box);
        _pages->setObjectName(QStringLiteral("table-pages"));
        _box->layout()->addWidget(_pages);
    } else if (selectedPage != _shownPage) {
        _shownPage = selectedPage;
        _pages->setIndex(selectedPage);
    }
    for (std::size_t i = 0; i < _pageParts.size(); ++i) {
        // Pages without a holder are skipped here; buildPage fills them from _data when they are
        // made.
        if (_pageParts[i].holder) fillPage(int(i));
    }
    layoutBox();
    const bool menuShown = _mode != TableBoxMode::fullMap;
    _line->setVisible(menuShown);
    _menu->setVisible(menuShown);
    // A hidden menu is not kept up to date; the apply that shows it again also gives it the
    // current data.
    if (menuShown) _menu->apply(data);
    // A collapsed strip centres the selected table once per selection.
    if (stripMode && data.selectedTableId && *data.selectedTableId != _centred) {
        if (DelegateTileGrid* grid = currentGrid()) {
            const int row = _pageParts[std::size_t(_shownPage)].model->rowOf(*data.selectedTableId);
            // A table that is not on this page, or is filtered out, leaves _centred as it was, so
            // a later apply tries again.
            if (row >= 0) {
                _centred = *data.selectedTableId;
                QPointer<DelegateTileGrid> guard(grid);
                // Runs from the event loop once apply has returned, and is dropped if the grid is
                // deleted before that.
                QTimer::singleShot(0, grid, [guard, row] {
                    if (guard) guard->centreOn(row);
                });
            }
        }
    }
    // With the selection gone, picking the same table again counts as a new selection and centres
    // it.
    if (!data.selectedTableId) _centred.clear();
}

// The common end of pill clicks, swipes and strip pulls. It does not turn the page itself: apply
// compares the selected area's page with _shownPage and does that.
void RestaurantTablesWorkspace::pageSwiped(int page) {
    _browse.selectArea(browse_rules::areaOfPage(_data.areas, page));
}

bool RestaurantTablesWorkspace::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches. Each path hands the event on to the base class, so the strip still
    // scrolls as usual.
    if (event->type() != QEvent::Scroll || !_stripMode) return QWidget::eventFilter(watched, event);
    const auto* scroll = static_cast<QScrollEvent*>(event);
    // A gesture's start and end both reset the count, so the leftover of one pull is not added to
    // the next.
    if (scroll->scrollState() != QScrollEvent::ScrollUpdated) {
        _pull.gestureBoundary();
        _lastOvershoot = 0;
        return QWidget::eventFilter(watched, event);
    }
    // The event carries the whole overshoot so far; the pull adds its change.
    const qreal overshoot = scroll->overshootDistance().x();
    // Overshoots of 5, 12 and 20 in a row are passed on as changes of 5, 7 and 8; passing the
    // totals would count the same distance several times.
    const int step = _pull.overscrolled(overshoot - _lastOvershoot);
    _lastOvershoot = overshoot;
    if (const auto page = StripPullSwitch::target(_shownPage, step, int(_pageParts.size()))) {
        QPointer<RestaurantTablesWorkspace> self(this);
        // After the event: the switch rebuilds the pages the strip sits in.
        QTimer::singleShot(0, this, [self, page] {
            if (self) self->pageSwiped(*page);
        });
    }
    return QWidget::eventFilter(watched, event);
}

// Called after each apply and each resize, because the full and expanded maps take their height
// from the widget's own.
void RestaurantTablesWorkspace::layoutBox() {
    const int strip = int(PosMetrics::of(this).stripHeight);
    int height = kNormalBoxHeight;
    switch (_mode) {
        // A widget 700 high with a 40 px strip gives the map 660. The line and the menu are hidden
        // in this mode, so the box needs to leave no room for them.
        case TableBoxMode::fullMap: height = std::max(0, this->height() - strip); break;
        case TableBoxMode::collapsed: height = kCollapsedBoxHeight; break;
        case TableBoxMode::expanded: height = int(tableMapHeight(PosMetrics::of(this), this->height() + strip)); break;
        case TableBoxMode::normal: height = kNormalBoxHeight; break;
    }
    // The floor keeps a usable box when the widget has no real height yet, as before its first
    // layout.
    _box->setFixedHeight(std::max(40, height));
}

void RestaurantTablesWorkspace::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutBox();
}

QWidget* RestaurantTablesWorkspace::buildPage(int index) {
    // The reference stays good through the build because _pageParts is resized only in apply,
    // before new pages are made.
    Page& part = _pageParts[std::size_t(index)];
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // Owned by the holder, so the model lives exactly as long as the page that shows it.
    part.model = new TableTilesModel(holder);
    // Map tiles at most 112 wide, 76 high, 10 apart, 15 in from the sides;
    // a strip's are 98 wide with a 10 px gap after each (108 a tile), the
    // first 21 in (16 and half a gap).
    const KitTileGrid::Metrics metrics =
        _stripMode ? KitTileGrid::Metrics{.maxWidth = 98, .height = 76, .gapX = 10, .gapY = 0,
                                          .insets = QMargins(21, 8, 5, 8), .strip = true}
                   : KitTileGrid::Metrics{.maxWidth = 112, .height = 76, .gapX = 10, .gapY = 10,
                                          .insets = QMargins(15, 10, 15, 10)};
    part.grid = new DelegateTileGrid(metrics, holder);
    part.grid->setObjectName(QStringLiteral("table-grid-%1").arg(index));
    // The view does not take ownership of a delegate, hence the grid as its parent.
    part.grid->setItemDelegate(new TableTileDelegate(part.grid));
    TileAnimations::attach(part.grid, false);
    part.grid->setModel(part.model);
    if (_stripMode) {
        HorizontalWheelScroll::install(part.grid);
        // A finger scrolls the strip itself (not the pages around it); its
        // pull past an end, barely drawn, changes the area.
        QWidget* viewport = part.grid->viewport();
        QScroller::grabGesture(viewport, QScroller::TouchGesture);
        QScrollerProperties properties = QScroller::scroller(viewport)->scrollerProperties();
        // Overshoot is on even when all the tiles fit, so a short strip can also be pulled to the
        // next area.
        properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOn));
        properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                                   QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
        properties.setScrollMetric(QScrollerProperties::OvershootDragResistanceFactor, 1.0);
        // Caps the drag's overshoot at a tenth of the viewport: 80 px on one 800 wide.
        properties.setScrollMetric(QScrollerProperties::OvershootDragDistanceFactor, 0.1);
        // A flick that runs on after the finger lifts gets no overshoot, so only a drag can change
        // the area.
        properties.setScrollMetric(QScrollerProperties::OvershootScrollDistanceFactor, 0.0);
        // The properties read above are a copy and take effect only once they are set back.
        QScroller::scroller(viewport)->setScrollerProperties(properties);
        viewport->installEventFilter(this);
    }
    // The tile gives only an id, so the full table is looked up in the latest _data; an id no
    // longer there does nothing. A reserved table is reported as occupied too, since all but free
    // count.
    connect(part.grid, &DelegateTileGrid::tileActivated, this, [this](const QModelIndex& tile) {
        const QString id = tile.data(TableTilesModel::IdRole).toString();
        for (const auto& table : _data.tables) {
            if (table.tableId != id) continue;
            const auto status = TableTileStatus(tile.data(TableTilesModel::StatusRole).toInt());
            if (_actions.tapTable)
                _actions.tapTable(table, tile.data(TableTilesModel::AreaNameRole).toString(),
                                  status != TableTileStatus::free);
            return;
        }
    });
    // Grid and message have the same stretch and are never shown together, so the visible one
    // takes the whole page.
    column->addWidget(part.grid, 1);
    part.message = new QLabel(holder);
    part.message->setTextFormat(Qt::PlainText);
    part.message->setAlignment(Qt::AlignCenter);
    part.message->setWordWrap(true);
    part.message->setFont(kitFont(15));
    part.message->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153);"));
    column->addWidget(part.message, 1);
    part.holder = holder;
    fillPage(index);
    return holder;
}

void RestaurantTablesWorkspace::fillPage(int index) {
    Page& part = _pageParts[std::size_t(index)];
    // Nothing has been built for this index yet, so there is nothing to fill.
    if (!part.model) return;
    const auto area = browse_rules::areaOfPage(_data.areas, index);
    const bool chipsShown = browse_rules::showStatusFilter(_data.compact, _data.screenWidth);
    // The same adjustment as for the chip counts in apply, so a chip's figure and the tiles agree
    // on a booking whose time has come.
    const TableSets sets = browse_rules::withPassedBookings(_data.sets, _data.now);
    const auto shown =
        browse_rules::visibleTables(_data.tables, area, _browse.search(), _browse.statusFilter(), chipsShown, sets);
    std::vector<TableTileView> tiles;
    tiles.reserve(shown.size());
    for (const auto& table : shown)
        tiles.push_back(browse_rules::tableTile(table, _data.areas, sets, _data.selectedTableId, _data.now));
    part.model->setTiles(std::move(tiles));
    const bool empty = shown.empty();
    part.grid->setVisible(!empty);
    part.message->setVisible(empty);
    // Tells a missing table layout from one where the area, search or status filter leaves no
    // table to show.
    part.message->setText(_data.tables.empty()
                              ? pickText("Chưa có sơ đồ bàn.\nĐồng bộ dữ liệu hoặc tạo bàn trên trang quản trị.",
                                         "No table layout yet.\nSync data or create tables in the back office.",
                                         "Aucun plan de salle.\nSynchronisez les données ou créez des tables dans le "
                                         "back-office.")
                              : pickText("Không tìm thấy bàn", "Table not found", "Table introuvable"));
}

}  // namespace vyk
