#pragma once

#include <QStyledItemDelegate>

namespace vyk {

/// Paints a table tile: fill and border by status, the name scaled to fit,
/// the amount or booked time and the elapsed time with the guests.
class TableTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// Paints a dish tile: the picture (or placeholder) with the ordered
/// quantity badge, two lines of name and the price.
class DishTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DishTileDelegate(bool compact, QObject* parent = nullptr);
    /// The fixed tile height for the size set.
    static int extent(bool compact);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool _compact;
};

/// Paints the products tab's tiles: a folder from the kit, or a product
/// with its picture, price and name.
class CatalogTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static int extent();
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// Paints a row of a flat list: a title, a dim subtitle, an optional stock
/// label and, at the end, a price with an add mark (products) or nothing.
class BrowseRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { product, customer, group };
    explicit BrowseRowDelegate(Kind kind, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// The add mark's box within a row.
    static QRect addMarkRect(const QRect& row);

private:
    Kind _kind;
};

}  // namespace vyk
