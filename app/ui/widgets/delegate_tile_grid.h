#pragma once

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyleOptionViewItem>

#include "ui/widgets/kit_tile_grid.h"

class QAbstractItemDelegate;
class QAbstractItemModel;

namespace vyk {

/// A kit tile grid over a list model whose tiles an item delegate paints: a
/// grid whose tiles share the width, or a strip (one row that scrolls
/// sideways). The current tile follows its row through the model's inserts,
/// moves and removals; a row the model says changed repaints that tile
/// alone. Arrows, Home, End, PageUp and PageDown move the current tile;
/// Enter or Space, a click or a tap activate it (`tileActivated`); a typed
/// letter goes to the next tile whose name starts with it; other keys
/// (Escape, the function keys) are left to the screen.
class DelegateTileGrid : public KitTileGrid {
    Q_OBJECT
public:
    explicit DelegateTileGrid(const Metrics& metrics, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    /// The painter of the tiles (owned by the caller; a plain one until set).
    void setItemDelegate(QAbstractItemDelegate* delegate);
    QAbstractItemDelegate* itemDelegate() const;

    int count() const override;
    QModelIndex currentIndex() const;
    /// Makes the row current and scrolls it into view.
    void setCurrentIndex(const QModelIndex& index);
    /// The row under a viewport point; invalid when none.
    QModelIndex modelIndexAt(QPoint point) const;
    /// The tile's box of a row, in viewport coordinates.
    QRect visualRect(const QModelIndex& index) const;
    void scrollTo(const QModelIndex& index);
    QString tileText(int index) const override;
    QString tileToolTip(int index) const override;
    using KitTileGrid::watchTilePictures;
    /// The model gives a tile's image text under `role`: a tile repaints
    /// when its picture arrives.
    void watchTilePictures(int role);

signals:
    void tileActivated(const QModelIndex& index);

protected:
    void paintTile(QPainter& painter, const QRect& box, int index, bool current, bool focused) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void holdCurrent();
    void restoreCurrent();
    /// Asks the model for more rows when its last one is in view (once per turn of the loop).
    void fetchMoreSoon();
    /// Type-ahead: the next tile whose name starts with what was typed.
    void searchTyped(const QString& text);

    QStyleOptionViewItem _paintOption;  ///< what every tile of one paint shares
    // Either may go before the grid does: the grid then shows nothing, or plain tiles.
    QPointer<QAbstractItemModel> _model;
    QPointer<QAbstractItemDelegate> _delegate;
    QAbstractItemDelegate* _plainDelegate = nullptr;
    QPersistentModelIndex _held;
    int _removedFrom = -1;  ///< the first removed row while the current one goes with it
    int _pressed = -1;
    bool _fetchQueued = false;
    QString _typed;
    QElapsedTimer _typedAt;
};

}  // namespace vyk
