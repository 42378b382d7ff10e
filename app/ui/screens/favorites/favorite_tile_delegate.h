#pragma once

#include <QStyledItemDelegate>

namespace vyk {

/// A square favourite tile: the product name centred (at most three lines)
/// with a cancel mark in its top-right corner, or the add tile's plus over
/// "Add item".
class FavoriteTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kTileSize = 150;
    static constexpr int kGap = 12;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// The cancel mark of a tile drawn in `tileRect` (a tap there removes).
    static QRect removeArea(const QRect& tileRect);
};

/// A compact check row of the product picker: the box, the name and, when
/// it has one, the code as a second line.
class FavoritePickerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 48;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vyk
