/*
 * Paints the orders table, fits its columns and turns taps and keys into callbacks that carry a
 * row number. The delegate draws the cells by hand; measureRows() records the widest text of each
 * column in the same fonts, and applyColumnLayout() passes those widths and the header widths to
 * fitOrdersColumns(). A new model, a model reset or inserted rows cause measuring, while a resize
 * or a header change only fits again. The column layout and the model may be set in either order.
 */
#include "ui/screens/orders/orders_table_view.h"

#include <QHeaderView>
#include <algorithm>
#include <cmath>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "application/orders/orders_column_fit.h"
#include "application/orders/orders_table_models.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

// Used by both the delegate's size hint and the vertical header, so that the two agree on the
// height.
constexpr int kOrdersRowHeight = 40;

/// One cell: shaded every other row, highlighted when selected, the text on
/// one line with an ellipsis; the focus ring spans the current row.
class OrdersCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Does not call the base class, so fill, text and ring all come from here. save() and
    // restore() keep the font, pen and clip of one cell from reaching the next.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        QColor fill = index.row() % 2 ? QColor(0x2A, 0x2A, 0x2A) : QColor(0x22, 0x22, 0x22);
        if (selected) fill = QColor(0x1E, 0x4F, 0x7A);
        painter->fillRect(cell, fill);
        const bool bold = index.data(ordersEmphasisRole).toBool();
        // The font size, the bold choice and the 5 px margins must match measureRows(); otherwise
        // columns are sized for a different text than the one drawn.
        painter->setFont(kitFont(13.5, bold ? QFont::Bold : QFont::Normal));
        painter->setPen(Qt::white);
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QRectF text = QRectF(cell).adjusted(5, 0, -5, 0);
        // Only an empty first column gets the pencil; if it has text, that is drawn like any other
        // cell.
        if (index.column() == 0 && index.data(Qt::DisplayRole).toString().isEmpty()) {
            // The browser's edit mark: a small pencil.
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(QColor(0x90, 0xCA, 0xF9), 2, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = QRectF(cell).center();
            painter->drawLine(c + QPointF(-6, 6), c + QPointF(5, -5));
            painter->drawLine(c + QPointF(-7, 7), c + QPointF(-4, 7));
        } else if (alignment & Qt::AlignRight) {
            // measureRows() measures right-aligned cells with tabularTextWidth() to go with this
            // drawing call.
            drawTabularText(*painter, text, Qt::AlignRight, index.data(Qt::DisplayRole).toString());
        } else {
            drawElidedText(*painter, text, Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        }
        // The constructor passes the view as the delegate's parent. The ring shows only while the
        // table has the focus; with the keys in the search, the selection colour alone marks the
        // row.
        const auto* view = qobject_cast<const QTableView*>(parent());
        if (view && view->hasFocus() && view->currentIndex().row() == index.row()) {
            // One ring over the whole row: each cell draws its part.
            QRectF ring = QRectF(cell).adjusted(0, 1, 0, -1);
            painter->setRenderHint(QPainter::Antialiasing);
            // The ring's rectangle covers the whole row, so without the clip each cell would paint
            // over its neighbours. In a row from 0 to 899 the ring runs from 1 to 898, and a cell
            // from 100 to 199 adds just the top and bottom edges within its own part.
            painter->setClipRect(cell);
            const QRect first = view->visualRect(index.siblingAtColumn(0));
            const QRect last = view->visualRect(index.siblingAtColumn(index.model()->columnCount() - 1));
            ring.setLeft(first.left() + 1);
            ring.setRight(last.right() - 1);
            drawFocusRing(*painter, ring, 4);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), kOrdersRowHeight);
    }
};

}  // namespace

OrdersTableView::OrdersTableView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("ordersTable"));
    setItemDelegate(new OrdersCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // Reached by Tab (or Down from the search) for the arrows; a tap on a
    // row leaves the keys in the search, where the scanner's code and its
    // Enter must land.
    setFocusPolicy(Qt::TabFocus);
    // Tab leaves the table instead of stepping from cell to cell.
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kOrdersRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    setTextElideMode(Qt::ElideRight);
    // Users cannot drag the columns; their widths come from applyColumnLayout().
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(30);
    horizontalHeader()->setFixedHeight(38);
    // The header's font is set on the widget, not in the style sheet, so eliding
    // measures the text with the font it is drawn in.
    horizontalHeader()->setFont(kitFont(13, QFont::DemiBold));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral(
        "QTableView { background: #1E1E1E; color: white; border: none; }"
        "QHeaderView::section { background: #333333; color: #E0E0E0; border: none; padding: 0 5px; }"
        "QScrollBar:horizontal { height: 12px; background: #1E1E1E; }"
        "QScrollBar::handle:horizontal { background: #5A5A5A; border-radius: 5px; min-width: 40px; }"
        "QScrollBar:vertical { width: 12px; background: #1E1E1E; }"
        "QScrollBar::handle:vertical { background: #5A5A5A; border-radius: 5px; min-height: 40px; }"));
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        // Pressing on a new row has already reported it through currentChanged(), so onSelect can
        // run twice for one tap and must accept the same row again.
        if (onSelect) onSelect(index.row());
        if (openOnSingleTap && onOpen) onOpen(index.row());
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // With openOnSingleTap set, the first tap has already opened the row, so the double tap is
        // ignored.
        if (index.isValid() && !openOnSingleTap && onOpen) onOpen(index.row());
    });
}

// The first two lists are indexed by column, and the first one decides how many columns are
// fitted; a missing weight counts as 0. The third holds column numbers.
void OrdersTableView::setColumnLayout(std::vector<int> baseWidths, std::vector<int> stretchWeights,
                                      std::vector<int> elidingColumns) {
    _fixed = std::move(baseWidths);
    _weights = std::move(stretchWeights);
    _eliding = std::move(elidingColumns);
    applyColumnLayout();
}

// The base class goes first so that model() already returns the new model when remeasure() reads
// it. A null model just clears the measurements.
void OrdersTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    remeasure();
    if (!model) return;
    // New rows or headers may need wider columns; only inserted rows are
    // measured, so scrolling through a long lookup stays cheap.
    connect(model, &QAbstractItemModel::modelReset, this, &OrdersTableView::remeasure);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (parent.isValid()) return;
        // Insertion can only widen a column, since measureRows() keeps the maximum. Removing the
        // widest row does not narrow it; the next reset does.
        measureRows(first, last);
        applyColumnLayout();
    });
    connect(model, &QAbstractItemModel::headerDataChanged, this, &OrdersTableView::applyColumnLayout);
    applyColumnLayout();
}

// Starts again from zero, so columns can also become narrower when a new page has shorter texts.
void OrdersTableView::remeasure() {
    _textNeeds.assign(model() ? static_cast<std::size_t>(model()->columnCount()) : 0, 0);
    if (model() && model()->rowCount() > 0) measureRows(0, model()->rowCount() - 1);
    applyColumnLayout();
}

int OrdersTableView::headerNeed(int column) const {
    if (!model()) return 0;
    const QString label = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // A column without a label asks for no header width. Otherwise an advance of 61.3 gives 62 +
    // 14 = 76.
    if (label.isEmpty()) return 0;
    // The section's padding (5 each side) and a little air so no glyph touches the edge.
    return static_cast<int>(std::ceil(QFontMetricsF(horizontalHeader()->font()).horizontalAdvance(label))) + 14;
}

int OrdersTableView::textNeed(int column) const {
    // The layout may name more columns than the model has; those need no text width.
    if (column < 0 || column >= static_cast<int>(_textNeeds.size())) return 0;
    return _textNeeds[static_cast<std::size_t>(column)];
}

// Both row numbers are inclusive. Widths found earlier are kept and only raised: a text 80.2 wide
// needs 81 + 12 = 93, which leaves a column already at 110 unchanged.
void OrdersTableView::measureRows(int first, int last) {
    if (!model()) return;
    const QFont normal = kitFont(13.5, QFont::Normal);
    const QFont bold = kitFont(13.5, QFont::Bold);
    const QFontMetricsF normalMetrics(normal);
    const QFontMetricsF boldMetrics(bold);
    _textNeeds.resize(static_cast<std::size_t>(model()->columnCount()), 0);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < static_cast<int>(_textNeeds.size()); ++column) {
            const QModelIndex index = model()->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            const bool emphasised = index.data(ordersEmphasisRole).toBool();
            const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
            const qreal width = alignment & Qt::AlignRight
                                    ? tabularTextWidth(emphasised ? bold : normal, text)
                                    : (emphasised ? boldMetrics : normalMetrics).horizontalAdvance(text);
            // The delegate's 5 px each side, and a pixel for rounding.
            const int need = static_cast<int>(std::ceil(width)) + 12;
            int& widest = _textNeeds[static_cast<std::size_t>(column)];
            widest = std::max(widest, need);
        }
    }
}

void OrdersTableView::applyColumnLayout() {
    // Nothing to fit until setColumnLayout() has been called, which lets setModel() come first.
    if (_fixed.empty()) return;
    std::vector<OrdersColumnNeed> needs(_fixed.size());
    for (std::size_t i = 0; i < _fixed.size(); ++i) {
        const int column = static_cast<int>(i);
        needs[i].base = _fixed[i];
        needs[i].weight = i < _weights.size() ? _weights[i] : 0;
        needs[i].elides = std::find(_eliding.begin(), _eliding.end(), column) != _eliding.end();
        needs[i].header = headerNeed(column);
        needs[i].text = textNeed(column);
    }
    // The viewport's width leaves out the vertical scroll bar, so the columns are not fitted
    // underneath it.
    const std::vector<double> widths = fitOrdersColumns(needs, viewport()->width());
    // The cast drops the fraction, 133.7 becoming 133, so rounding cannot push the columns past
    // the fitted total.
    for (std::size_t i = 0; i < widths.size(); ++i) setColumnWidth(static_cast<int>(i), static_cast<int>(widths[i]));
}

void OrdersTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyColumnLayout();
}

void OrdersTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The ring spans the row, so the whole viewport is repainted rather than just the old and new
    // current cells.
    viewport()->update();
    // Moving between columns of one row is not reported. Without a previous index its row is -1,
    // so the first row chosen does count.
    if (current.isValid() && current.row() != previous.row() && onSelect) onSelect(current.row());
}

// Also receives the keys that the orders screen forwards from its search field; Up and Down fall
// through to QTableView, which moves the current row.
void OrdersTableView::keyPressEvent(QKeyEvent* event) {
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (row >= 0 && onOpen) onOpen(row);
            // Accepted even without a current row, so the key does not travel on to a parent
            // widget.
            event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Without a callback, the page keys and Escape keep QTableView's own behaviour.
            if (onPage) {
                onPage(event->key() == Qt::Key_PageUp ? -1 : 1);
                event->accept();
                return;
            }
            break;
        case Qt::Key_Escape:
            if (onBack) {
                onBack();
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace vyk
