/*
 * Describes a delegate tile grid to assistive tools as a list with one button per tile. Qt asks
 * the installed factory for the grid's interface, and that interface creates tile interfaces when
 * a child is asked for, remembering their ids by row. A tile holds only a weak grid pointer and a
 * row number and reads the rest live from the grid and its model, so model changes need no update
 * here.
 */
#include "ui/widgets/delegate_tile_grid_accessible.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "ui/widgets/delegate_tile_grid.h"

namespace vyk {

namespace {

/// One tile: a button that lives as long as its row keeps its place.
class TileGridTileAccessible : public QAccessibleInterface {
public:
    TileGridTileAccessible(DelegateTileGrid* grid, int row) : _grid(grid), _row(row) {}

    // Bound to the row number, not to the record: the tile for row 4 describes whatever stands
    // there now, is invalid once the count falls to 4, and becomes valid again when the grid grows
    // back.
    bool isValid() const override { return _grid && _row < _grid->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _grid ? _grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override {
        // The validity check also protects the next line: a valid row means count() is above zero,
        // which the grid reports only while it has a model.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description)) return {};
        const QModelIndex index = _grid->model()->index(_row, 0);
        if (t == QAccessible::Description) return index.data(Qt::AccessibleDescriptionRole).toString();
        const QString said = index.data(Qt::AccessibleTextRole).toString();
        return said.isEmpty() ? index.data(Qt::DisplayRole).toString() : said;
    }

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect box = _grid->tileRect(_row);
        return QRect(_grid->viewport()->mapToGlobal(box.topLeft()), box.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.focused = _grid->hasFocus() && _grid->current() == _row;
        // A tile scrolled out of view remains a child of the list and is only marked invisible.
        state.invisible = !_grid->viewport()->rect().intersects(_grid->tileRect(_row));
        return state;
    }

    int row() const { return _row; }

private:
    QPointer<DelegateTileGrid> _grid;
    int _row;
};

/// The grid: its tiles are its children, made when asked and kept by row.
class TileGridAccessible : public QAccessibleWidget {
public:
    explicit TileGridAccessible(DelegateTileGrid* grid) : QAccessibleWidget(grid, QAccessible::List) {}
    ~TileGridAccessible() override {
        // Registered interfaces belong to Qt's accessibility cache, so they are released by id and
        // must not be deleted directly.
        for (QAccessible::Id id : std::as_const(_tiles)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return grid()->count(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        if (const auto found = _tiles.constFind(index); found != _tiles.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* tile = new TileGridTileAccessible(grid(), index);
        _tiles.insert(index, QAccessible::registerAccessibleInterface(tile));
        return tile;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* tile = dynamic_cast<const TileGridTileAccessible*>(child);
        // Interfaces of another kind, and tiles whose row is gone, answer -1, Qt's value for "not
        // a child".
        return tile && tile->isValid() ? tile->row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const int row = grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? child(row) : nullptr;
    }

private:
    DelegateTileGrid* grid() const { return static_cast<DelegateTileGrid*>(widget()); }
    // Mutable because the const child() fills it on demand. Entries stay when rows go, so a
    // returning row gets its earlier interface back.
    mutable QHash<int, QAccessible::Id> _tiles;
};

QAccessibleInterface* delegateTileGridAccessible(const QString& className, QObject* object) {
    // Qt tries the factory with the object's class name and then with those of its base classes,
    // so a subclass of the grid is served too when the walk reaches this name.
    if (className != QLatin1String(DelegateTileGrid::staticMetaObject.className())) return nullptr;
    auto* grid = qobject_cast<DelegateTileGrid*>(object);
    return grid ? new TileGridAccessible(grid) : nullptr;
}

}  // namespace

void installDelegateTileGridAccessibility() {
    // The static's initializer runs once however many grids are made, so the factory is not added
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(delegateTileGridAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace vyk
