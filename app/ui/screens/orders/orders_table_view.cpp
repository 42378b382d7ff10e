#include "ui/screens/orders/orders_table_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "application/orders/orders_table_models.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

constexpr int kOrdersRowHeight = 40;

/// One cell: shaded every other row, highlighted when selected, the text on
/// one line with an ellipsis; the focus ring spans the current row.
class OrdersCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect cell = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        QColor fill = index.row() % 2 ? QColor(0x2A, 0x2A, 0x2A) : QColor(0x22, 0x22, 0x22);
        if (selected) fill = QColor(0x1E, 0x4F, 0x7A);
        painter->fillRect(cell, fill);
        const bool bold = index.data(ordersEmphasisRole).toBool();
        painter->setFont(kitFont(13.5, bold ? QFont::Bold : QFont::Normal));
        painter->setPen(Qt::white);
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        const QRectF text = QRectF(cell).adjusted(5, 0, -5, 0);
        if (index.column() == 0 && index.data(Qt::DisplayRole).toString().isEmpty()) {
            // The browser's edit mark: a small pencil.
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(QColor(0x90, 0xCA, 0xF9), 2, Qt::SolidLine, Qt::RoundCap));
            const QPointF c = QRectF(cell).center();
            painter->drawLine(c + QPointF(-6, 6), c + QPointF(5, -5));
            painter->drawLine(c + QPointF(-7, 7), c + QPointF(-4, 7));
        } else if (alignment & Qt::AlignRight) {
            drawTabularText(*painter, text, Qt::AlignRight, index.data(Qt::DisplayRole).toString());
        } else {
            drawElidedText(*painter, text, Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        }
        const auto* view = qobject_cast<const QTableView*>(parent());
        if (view && view->hasFocus() && view->currentIndex().row() == index.row()) {
            // One ring over the whole row: each cell draws its part.
            QRectF ring = QRectF(cell).adjusted(0, 1, 0, -1);
            painter->setRenderHint(QPainter::Antialiasing);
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
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kOrdersRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    setTextElideMode(Qt::ElideRight);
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
        if (onSelect) onSelect(index.row());
        if (openOnSingleTap && onOpen) onOpen(index.row());
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !openOnSingleTap && onOpen) onOpen(index.row());
    });
}

void OrdersTableView::setColumnLayout(std::vector<int> fixedWidths, std::vector<int> stretchWeights) {
    _fixed = std::move(fixedWidths);
    _weights = std::move(stretchWeights);
    applyColumnLayout();
}

void OrdersTableView::applyColumnLayout() {
    if (_fixed.empty()) return;
    if (_weights.size() != _fixed.size()) {
        for (std::size_t i = 0; i < _fixed.size(); ++i) setColumnWidth(static_cast<int>(i), _fixed[i]);
        return;
    }
    int fixedSum = 0;
    int weightSum = 0;
    for (std::size_t i = 0; i < _fixed.size(); ++i) {
        fixedSum += _fixed[i];
        weightSum += _weights[i];
    }
    const int rest = std::max(0, viewport()->width() - fixedSum);
    for (std::size_t i = 0; i < _fixed.size(); ++i) {
        const int share = weightSum ? rest * _weights[i] / weightSum : 0;
        setColumnWidth(static_cast<int>(i), _fixed[i] + share);
    }
}

void OrdersTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    applyColumnLayout();
}

void OrdersTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
    if (current.isValid() && current.row() != previous.row() && onSelect) onSelect(current.row());
}

void OrdersTableView::keyPressEvent(QKeyEvent* event) {
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (row >= 0 && onOpen) onOpen(row);
            event->accept();
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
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
