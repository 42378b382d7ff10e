#pragma once

#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QPainter;

namespace vyk {

class QuickCatalogueModel;
class QuickCustomerModel;

/// A product row of the quick sale list: code, name, price and the add
/// mark (narrow: name over code, price, add); the last added product in
/// yellow, the others in two alternating dark shades.
class QuickProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// `selectedBalance`: the marked product's "In stock" text ("" while
    /// none is known) and whether the stock is used up.
    QuickProductRowDelegate(std::function<QString()> selectedProductId,
                            std::function<std::pair<QString, bool>()> selectedBalance, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static bool narrowAt(int width) { return width < 710; }

private:
    std::function<QString()> _selected;
    std::function<std::pair<QString, bool>()> _balance;
};

/// A customer row: name, group, phone and address with the pre-order and
/// pick marks (narrow: name over phone, group when it fits).
class QuickCustomerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/// The 28-pixel column titles over the product or customer list, laid out
/// with the rows' own widths (narrow below 710).
class QuickListHeader : public QWidget {
    Q_OBJECT
public:
    explicit QuickListHeader(bool customers, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _customers;
};

/// Paints a catalogue tile: a folder, or a product's picture with its price
/// above the name.
void paintQuickCatalogueTile(QPainter& painter, const QRect& box, const QuickCatalogueModel& model, int row,
                             bool current, bool focused, double textScale);
/// Paints a customers tile: a group folder or a customer card.
void paintQuickCustomerTile(QPainter& painter, const QRect& box, const QuickCustomerModel& model, int row,
                            bool current, bool focused);

}  // namespace vyk
