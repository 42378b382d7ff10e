#pragma once

#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QPainter;

namespace vyk {

class QuickCatalogueModel;
class QuickCustomerModel;

/// Where the parts of a product row sit: the edit button (empty when it is
/// not shown), code, name, stock balance, price and the add button. Narrow
/// rows (below 710) have no code column and no edit button.
struct QuickProductColumns {
    bool narrow = false;
    QRect edit, code, name, balance, price, add;
};
QuickProductColumns quickProductColumns(const QRect& row, bool editShown);

/// A product row of the quick sale list: the edit button when the user may
/// edit products, code, name, price and the add mark (narrow: name over
/// code, price, add); the last added product in yellow, the others in two
/// alternating dark shades. The current row of a focused list rings the
/// part the keyboard is on (`focusedPart`: -1 edit, 0 the row, 1 add).
class QuickProductRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Sources {
        std::function<QString()> selectedProductId;
        /// The marked product's "In stock" text ("" while none is known)
        /// and whether the stock is used up.
        std::function<std::pair<QString, bool>()> selectedBalance;
        std::function<bool()> editShown;
        std::function<int()> focusedPart;
    };
    explicit QuickProductRowDelegate(Sources sources, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// The edit button's tooltip names it.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    static bool narrowAt(int width) { return width < 710; }

private:
    Sources _sources;
};

/// Where a customer row's pre-order and pick marks sit.
struct QuickCustomerButtons {
    QRect preOrders, pick;
};
QuickCustomerButtons quickCustomerButtons(const QRect& row);

/// A customer row: name, group, phone and address with the pre-order and
/// pick marks (narrow: name over phone, group when it fits). The current row
/// of a focused list rings the part the keyboard is on (0 the row, 1
/// pre-orders, 2 pick).
class QuickCustomerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit QuickCustomerRowDelegate(std::function<int()> focusedPart, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<int()> _focusedPart;
};

/// The 28-pixel column titles over the product or customer list, laid out
/// with the rows' own widths (narrow below 710); the product list's edit
/// column is blank and there only while `editShown` says so.
class QuickListHeader : public QWidget {
    Q_OBJECT
public:
    explicit QuickListHeader(bool customers, std::function<bool()> editShown = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _customers;
    std::function<bool()> _editShown;
};

/// Paints a catalogue tile: a folder, or a product's picture with its price
/// above the name.
void paintQuickCatalogueTile(QPainter& painter, const QRect& box, const QuickCatalogueModel& model, int row,
                             bool current, bool focused, double textScale);
/// Paints a customers tile: a group folder or a customer card.
void paintQuickCustomerTile(QPainter& painter, const QRect& box, const QuickCustomerModel& model, int row,
                            bool current, bool focused);

}  // namespace vyk
