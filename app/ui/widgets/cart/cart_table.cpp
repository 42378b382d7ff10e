/*
 * Builds the dark cart grid out of a painted header, a line view and its delegate, and turns taps
 * into calls of the screen's actions. One CartTableLayout rules the columns: relayout computes it
 * from the viewport's width, the widest quantity and the text scale, then hands the same copy to
 * the delegate and the header so that titles and cells line up. It runs once at construction, then
 * on a viewport resize and when the widest quantity changes. A tap comes from the view as a line
 * id and a target, and is checked against the model before an action runs.
 */
#include "ui/widgets/cart/cart_table.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "application/cart/cart_lines_model.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_table_delegate.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

/// The table's header row, drawn from the same layout as the lines.
class CartTableHeader : public QWidget {
public:
    explicit CartTableHeader(QWidget* parent) : QWidget(parent) {
        setFixedHeight(static_cast<int>(CartTableLayout::kHeaderHeight));
    }
    // Hides QWidget::setLayout on purpose of type: it takes column geometry, not a QLayout. The
    // header has no child widgets and paints its titles itself.
    void setLayout(const CartTableLayout& layout) {
        _layout = layout;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        using HeaderCell = CartTableLayout::Cell;
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgba(0xFF333333));
        painter.setFont(kitFont(13, QFont::DemiBold));
        painter.setPen(QColor::fromRgba(0xFFDDDDDD));
        const AppLocalizations& l10n = appL10n();
        const QString name = l10n.pick(QStringLiteral("Tên hàng"), QStringLiteral("Product name"),
                                       QStringLiteral("Nom du produit"));
        const QString amount =
            l10n.pick(QStringLiteral("Thành tiền"), QStringLiteral("Amount"), QStringLiteral("Montant"));
        const qreal h = height();
        auto draw = [&](const QRectF& box, Qt::Alignment alignment, const QString& text) {
            drawElidedText(painter, box, alignment | Qt::AlignVCenter, text);
        };
        if (_layout.stacked) {
            // Stacked lines have no columns to title, so just the name and the amount are named.
            // With a width of 400, right is 348: the amount title takes 228 to 348 and the name 50
            // to 228, so they meet without overlapping, and 348 is also where the amounts of the
            // lines end.
            const qreal right = width() - CartTableLayout::kNote - CartTableLayout::kAmountInset;
            draw(QRectF(CartTableLayout::kRemove, 0, right - CartTableLayout::kRemove - 120, h), Qt::AlignLeft, name);
            draw(QRectF(right - 120, 0, 120, h), Qt::AlignRight, amount);
            return;
        }
        // Takes the horizontal place from the layout but the header's own height, because the
        // boxes are as high as a line, not as the header.
        auto column = [&](HeaderCell cell) {
            const QRectF box = _layout.boxOf(cell);
            return QRectF(box.left(), 0, box.width(), h);
        };
        draw(column(HeaderCell::name).adjusted(4, 0, -6, 0), Qt::AlignLeft, name);
        draw(column(HeaderCell::quantity), Qt::AlignHCenter,
             l10n.pick(QStringLiteral("Số lượng"), QStringLiteral("Quantity"), QStringLiteral("Quantité")));
        draw(column(HeaderCell::unit), Qt::AlignHCenter,
             l10n.pick(QStringLiteral("ĐVT"), QStringLiteral("Unit"), QStringLiteral("Unité")));
        draw(column(HeaderCell::price).adjusted(4, 0, -6, 0), Qt::AlignRight,
             l10n.pick(QStringLiteral("Đơn giá"), QStringLiteral("Price"), QStringLiteral("Prix")));
        // A narrow layout has no place for the discount, and boxOf would give a null box at the
        // left edge.
        if (!_layout.narrow)
            draw(column(HeaderCell::discount).adjusted(4, 0, -6, 0), Qt::AlignRight,
                 l10n.pick(QStringLiteral("Giảm giá"), QStringLiteral("Discount"), QStringLiteral("Réduction")));
        draw(column(HeaderCell::amount).adjusted(4, 0, -CartTableLayout::kAmountInset, 0), Qt::AlignRight, amount);
    }

private:
    CartTableLayout _layout;
};

CartTable::CartTable(CartLinesModel& lines, Actions actions, QWidget* parent)
    : QWidget(parent), _lines(lines), _actions(std::move(actions)), _header(new CartTableHeader(this)),
      _delegate(new CartTableDelegate()), _view(new CartLineView(lines, _delegate, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_view, 1);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgba(0xFF1E1E1E));
    colours.setColor(QPalette::Base, QColor::fromRgba(0xFF1E1E1E));
    setPalette(colours);
    _view->setPalette(colours);
    // The columns follow the viewport, not this widget, so its resize events are watched here.
    _view->viewport()->installEventFilter(this);
    // Reads _emptyText at each painting, which is why setEmptyText needs no more than a repaint.
    _view->setEmptyPainter([this](QPainter& painter, const QRect& box) {
        painter.fillRect(box, QColor::fromRgba(0xFF1E1E1E));
        painter.setFont(kitFont(14));
        painter.setPen(QColor::fromRgba(0xFF8F8F8F));
        painter.drawText(QRectF(box).adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, _emptyText);
    });
    connect(_view, &CartLineView::widestQuantityChanged, this, &CartTable::relayout);
    connect(_view, &CartLineView::tapped, this, &CartTable::tap);
    // Gives the delegate its first places; until then boxOf finds no cell.
    relayout();
}

const CartTableLayout& CartTable::tableLayout() const {
    return _delegate->layout();
}

void CartTable::setEmptyText(const QString& text) {
    _emptyText = text;
    _view->viewport()->update();
}

void CartTable::setLockMarks(bool discount, bool price) {
    _delegate->setLockMarks(discount, price);
    _view->viewport()->update();
}

bool CartTable::discountLockShown() const { return _delegate->discountLocked(); }

bool CartTable::priceLockShown() const { return _delegate->priceLocked(); }

bool CartTable::eventFilter(QObject* watched, QEvent* event) {
    // The viewport already has its new size when this event arrives. The base filter lets the
    // event through, so the view still handles it.
    if (watched == _view->viewport() && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

void CartTable::relayout() {
    const double scale = _view->textScale();
    const qreal qty = CartTableLayout::quantityColumn(_view->widestQuantity());
    // Rows grow with the text but do not shrink below 40: a scale of 1.25 gives 50, a scale of 0.8
    // still 40.
    const qreal line = std::ceil(qMax(1.0, scale) * 40);
    const CartTableLayout next = CartTableLayout::of(_view->viewport()->width(), qty, line);
    const CartTableLayout& now = _delegate->layout();
    // Skips needless repaints. The check on places matters for the first run: a default layout has
    // width 0, quantity 63 and height 40, which could equal the computed values while no cell has
    // been placed.
    if (next.width == now.width && next.qtyWidth == now.qtyWidth && next.rowHeight == now.rowHeight &&
        !now.places.empty())
        return;
    // Must be worked out before setLayout: now refers to the delegate's own layout, so after that
    // call it equals next and the change would be lost.
    const bool heightChanged = next.rowHeight != now.rowHeight;
    _delegate->setLayout(next);
    _header->setLayout(next);
    // Row heights come from the delegate's sizeHint, so the items are laid out again after the
    // delegate has the new height.
    if (heightChanged) _view->doItemsLayout();
    _view->viewport()->update();
}

void CartTable::tap(const QString& lineId, CartTarget target) {
    const int row = _lines.rowOfLine(lineId);
    // The id may no longer have a row in the model; such a tap does nothing.
    if (row < 0) return;
    // An action that was left unset is skipped, so a screen may supply just the ones it needs.
    auto run = [&lineId](const std::function<void(const QString&)>& action) {
        if (action) action(lineId);
    };
    switch (target) {
    case CartTarget::remove:
        run(_actions.remove);
        break;
    case CartTarget::name:
        run(_actions.name);
        break;
    case CartTarget::minus:
    case CartTarget::plus:
        if (_actions.setQuantity) {
            // Starts from the quantity the model holds now, not from the drawn label. A minus on a
            // quantity of 1 passes 0; what that means is up to the action.
            const Decimal quantity = _lines.rowAt(row).quantity;
            _actions.setQuantity(lineId, target == CartTarget::plus ? quantity + Decimal(1) : quantity - Decimal(1));
        }
        break;
    case CartTarget::quantity:
        run(_actions.editQuantity);
        break;
    case CartTarget::discount:
        run(_actions.editDiscount);
        break;
    case CartTarget::price:
        run(_actions.editPrice);
        break;
    case CartTarget::note:
        run(_actions.editNote);
        break;
    }
}

}  // namespace vyk
