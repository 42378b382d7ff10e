/*
 * Connects a list model and an item delegate to the tile layout of KitTileGrid, which works with
 * the current tile as a plain row number. Before the model changes its rows, holdCurrent pins that
 * number to a persistent index; afterwards restoreCurrent turns the index back into a number,
 * reports the changed tiles and asks for more rows. Keys, clicks and type-ahead move that number
 * or emit tileActivated. Model and delegate are held weakly and may vanish first, so count() is
 * zero without a model and the row lookups lean on that.
 */
#include "ui/widgets/delegate_tile_grid.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "ui/widgets/delegate_tile_grid_accessible.h"

namespace vyk {

DelegateTileGrid::DelegateTileGrid(const Metrics& metrics, QWidget* parent) : KitTileGrid(parent) {
    installDelegateTileGridAccessibility();
    setTileMetrics(metrics);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (metrics.strip) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A wheel notch (three steps) moves about one tile.
    verticalScrollBar()->setSingleStep(std::max(1, (metrics.height + metrics.gapY) / 3));
    horizontalScrollBar()->setSingleStep(std::max(1, (metrics.maxWidth + metrics.gapX) / 3));
    // Made up front, so itemDelegate() has something to return before a delegate is set and after
    // a set one is destroyed.
    _plainDelegate = new QStyledItemDelegate(this);
    const auto fetch = [this] { fetchMoreSoon(); };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, fetch);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, fetch);
}

void DelegateTileGrid::setModel(QAbstractItemModel* model) {
    // Drops every connection from the old model to this grid, so setting the same model again does
    // not run each handler twice.
    if (_model) disconnect(_model, nullptr, this, nullptr);
    _model = model;
    if (_model) {
        // The current tile rides along with its row; the tiles around it keep their scroll.
        connect(_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { holdCurrent(); });
        connect(_model, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { holdCurrent(); });
        connect(_model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { holdCurrent(); });
        connect(_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    // Must come before the next line, because holdCurrent resets _removedFrom to
                    // -1. With tile 4 current and rows 3 to 5 going, _removedFrom becomes 3, the
                    // place the following row moves into. With tile 6 current it stays -1 and the
                    // held index arrives at row 3 by itself.
                    holdCurrent();
                    _removedFrom = current() >= first && current() <= last ? first : -1;
                });
        connect(_model, &QAbstractItemModel::rowsInserted, this, [this] { restoreCurrent(); });
        connect(_model, &QAbstractItemModel::rowsMoved, this, [this] { restoreCurrent(); });
        connect(_model, &QAbstractItemModel::rowsRemoved, this, [this] { restoreCurrent(); });
        connect(_model, &QAbstractItemModel::layoutChanged, this, [this] { restoreCurrent(); });
        // A reset invalidates persistent indexes, so there is no row to follow and the hold and
        // restore pair is not used.
        connect(_model, &QAbstractItemModel::modelReset, this, [this] {
            tilesChanged(true);
            fetchMoreSoon();
        });
        // A changed row repaints its own tile, not the grid.
        connect(_model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) { repaintTiles(from.row(), to.row()); });
    }
    tilesChanged(true);
    fetchMoreSoon();
}

void DelegateTileGrid::setItemDelegate(QAbstractItemDelegate* delegate) {
    _delegate = delegate;
    viewport()->update();
}

QAbstractItemModel* DelegateTileGrid::model() const { return _model.data(); }

QAbstractItemDelegate* DelegateTileGrid::itemDelegate() const { return _delegate ? _delegate.data() : _plainDelegate; }

int DelegateTileGrid::count() const { return _model ? _model->rowCount() : 0; }

QModelIndex DelegateTileGrid::currentIndex() const {
    return count() > 0 ? _model->index(current(), 0) : QModelIndex();
}

void DelegateTileGrid::setCurrentIndex(const QModelIndex& index) {
    // An index of another model, such as the source behind a proxy, is ignored: its row number
    // would point at an unrelated tile here.
    if (index.isValid() && index.model() == _model) setCurrent(index.row());
}

QModelIndex DelegateTileGrid::modelIndexAt(QPoint point) const {
    const int row = indexAt(point);
    return row >= 0 && _model ? _model->index(row, 0) : QModelIndex();
}

QRect DelegateTileGrid::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != _model || index.row() >= count()) return {};
    return tileRect(index.row());
}

void DelegateTileGrid::scrollTo(const QModelIndex& index) {
    if (index.isValid() && index.model() == _model) ensureVisible(index.row());
}

QString DelegateTileGrid::tileText(int index) const {
    return index >= 0 && index < count() ? _model->index(index, 0).data(Qt::DisplayRole).toString() : QString();
}

QString DelegateTileGrid::tileToolTip(int index) const {
    return index >= 0 && index < count() ? _model->index(index, 0).data(Qt::ToolTipRole).toString() : QString();
}

void DelegateTileGrid::holdCurrent() {
    _held = count() > 0 ? QPersistentModelIndex(_model->index(current(), 0)) : QPersistentModelIndex();
    _removedFrom = -1;
}

void DelegateTileGrid::restoreCurrent() {
    // A removed current tile hands over to the row that takes its place.
    const int row = _held.isValid() ? _held.row() : std::max(0, _removedFrom);
    // Emptied at once, so the model does not go on tracking an index that nobody needs until the
    // next change.
    _held = QPersistentModelIndex();
    _removedFrom = -1;
    keepCurrent(row);
    tilesChanged();
    fetchMoreSoon();
}

void DelegateTileGrid::watchTilePictures(int role) {
    watchTilePictures(
        [this, role](int index) { return _model ? _model->index(index, 0).data(role).toString() : QString(); });
}

void DelegateTileGrid::paintEvent(QPaintEvent* event) {
    _paintOption = QStyleOptionViewItem();
    _paintOption.initFrom(this);
    _paintOption.widget = this;
    // initFrom copies the grid's own focus and hover state. Left in, they would make every tile
    // look focused or hovered; paintTile puts focus back for the one tile that has it.
    _paintOption.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    _paintOption.features = QStyleOptionViewItem::HasDisplay;
    KitTileGrid::paintEvent(event);
}

void DelegateTileGrid::paintTile(QPainter& painter, const QRect& box, int index, bool, bool focused) {
    QStyleOptionViewItem option = _paintOption;
    option.rect = box;
    if (focused) option.state |= QStyle::State_HasFocus;
    itemDelegate()->paint(&painter, option, _model->index(index, 0));
}

void DelegateTileGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Shift is dropped so that capitals reach the type-ahead, and the keypad flag so that keypad
    // arrows and Enter work. Ctrl, Alt or Meta combinations go on to the parent, as Tab does.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || modifiers != Qt::NoModifier) {
        event->ignore();
        return;
    }
    if (stepByKey(key)) return;
    const int cols = columns();
    const int last = count() - 1;
    switch (key) {
        case Qt::Key_Up:
            if (current() - cols >= 0) setCurrent(current() - cols);
            return;
        case Qt::Key_Down:
            if (current() + cols <= last) setCurrent(current() + cols);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // A page of rows, staying in the column: the first or last row at the ends.
            const int rows = std::max(1, tilesPerPage() / cols);
            // With 4 columns, 10 tiles, tile 5 current and 2 rows a page, PageDown aims at 13 and
            // steps back to 9, still in column 1. PageUp aims at -3 and steps forward to 1.
            int target = current() + (key == Qt::Key_PageDown ? rows : -rows) * cols;
            while (target > last) target -= cols;
            while (target < 0) target += cols;
            // Fails only for an empty grid, where last is -1 and the loops above end at zero or
            // higher.
            if (target <= last) setCurrent(target);
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (count() > 0) emit tileActivated(currentIndex());
            return;
        default: break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint()) {
        searchTyped(text);
        return;
    }
    event->ignore();
}

void DelegateTileGrid::searchTyped(const QString& text) {
    if (count() == 0) return;
    // A pause longer than the platform's typing interval starts a new word.
    if (!_typedAt.isValid() || _typedAt.elapsed() > QApplication::keyboardInputInterval()) _typed.clear();
    _typedAt.start();
    _typed += text;
    // The same letter again steps on to the next tile that starts with it.
    const bool repeated = _typed.size() > 1 && _typed.count(_typed.at(0)) == _typed.size();
    const QString wanted = repeated ? _typed.left(1) : _typed;
    // A first or repeated letter starts the search after the current tile, so it moves on. A
    // longer word starts at the current tile: when "c" has found "Cake", typing "a" makes "ca" and
    // stays there. The search wraps around the end and looks at each tile once.
    const int from = repeated || _typed.size() == 1 ? current() + 1 : current();
    for (int step = 0; step < count(); ++step) {
        const int row = (from + step) % count();
        if (tileText(row).startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrent(row);
            return;
        }
    }
}

void DelegateTileGrid::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
    // Pressed, the tile becomes current where it stands.
    if (_pressed >= 0) keepCurrent(_pressed);
}

void DelegateTileGrid::mouseReleaseEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint());
    // Cleared on any release, so a press is used up even when it ends on another tile or with
    // another button.
    const int pressed = std::exchange(_pressed, -1);
    if (event->button() != Qt::LeftButton || row < 0 || row != pressed) return;
    // Scrolling into view waits until the release; done at the press, it could move the tile from
    // under the pointer and the row comparison would fail.
    setCurrent(row);
    emit tileActivated(_model->index(row, 0));
}

bool DelegateTileGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) return showTileToolTip(event);
    return KitTileGrid::viewportEvent(event);
}

void DelegateTileGrid::resizeEvent(QResizeEvent* event) {
    KitTileGrid::resizeEvent(event);
    fetchMoreSoon();
}

void DelegateTileGrid::fetchMoreSoon() {
    if (_fetchQueued || !_model) return;
    _fetchQueued = true;
    // The zero timer lets the model finish the change it is signalling before it is asked for
    // rows, and joins all requests of one turn. Fetched rows come back through rowsInserted and
    // restoreCurrent, which ask again, so loading continues until the last tile is out of view or
    // the model has no more.
    QTimer::singleShot(0, this, [this] {
        _fetchQueued = false;
        if (!_model || !_model->canFetchMore({})) return;
        const int rows = count();
        if (rows == 0 || viewport()->rect().intersects(tileRect(rows - 1))) _model->fetchMore({});
    });
}

}  // namespace vyk
