#pragma once

#include <QAbstractItemDelegate>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <functional>
#include <optional>
#include <vector>

namespace vyk {

class CartHoverFades;
class CartLinesModel;
class CartLineView;

/// The tap targets of a cart line, in the order Left and Right walk them.
enum class CartTarget { remove, name, minus, quantity, plus, discount, price, note };

/// One tap target of a row: its whole box reacts, the empty part included.
struct CartTapTarget {
    CartTarget target;
    QRectF box;
    QString tooltip{};
};

/// Paints a cart line and tells where its tap targets are. Views give it
/// their hover fades, focus and text scale through `view()`.
class CartLineDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    /// The targets of the row at `rowBox` (viewport coordinates), in walking order.
    virtual std::vector<CartTapTarget> targets(const QRect& rowBox, const QModelIndex& index) const = 0;
    /// The width of a row's quantity label, measured once per line and text.
    virtual qreal measureQuantity(const QString& text) const = 0;

    void setView(CartLineView* view) { _view = view; }
    CartLineView* view() const { return _view; }

protected:
    /// What painting a row starts from: the view's fades, focus and text
    /// scale for that row.
    struct RowPaint {
        const CartLineView& view;
        QRect row;
        QString lineId;
        double scale;
        std::optional<CartTarget> focus;

        qreal hover(CartTarget target) const;
        /// The row's own hover, lit to at least 0.6 while it holds the focus.
        qreal rowHover() const;
    };
    /// The row's paint prelude, or nothing before the delegate has its view.
    std::optional<RowPaint> rowPaint(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    /// Rings the row's focused target, through `ring` with the target's box.
    void ringFocusedTarget(const RowPaint& paint, const QModelIndex& index,
                           const std::function<void(const QRectF&)>& ring) const;
    /// The tooltip every cart gives a target: delete, quantity, discount,
    /// price, or the line's note ("Product note" without one).
    static QString targetTooltip(CartTarget target, const QModelIndex& index);

private:
    CartLineView* _view = nullptr;
};

/// A list of cart lines over a CartLinesModel, painted by a CartLineDelegate
/// without a widget per row. It keeps the hover fades, the current line and
/// its focused target, hit-tests taps per target, and keeps the current line
/// and the first visible line in place by their line ids when rows come and
/// go. Keys: Up/Down change line, Left/Right move between the line's
/// targets, Space taps, + and − step the quantity, Delete removes; Enter and
/// Escape are left to the screen.
class CartLineView : public QListView {
    Q_OBJECT
public:
    CartLineView(CartLinesModel& model, CartLineDelegate* delegate, QWidget* parent = nullptr);
    ~CartLineView() override;

    CartLinesModel& lines() const { return *_lines; }
    CartLineDelegate& lineDelegate() const { return *_delegate; }

    QString currentLineId() const;
    void setCurrentLine(const QString& lineId);
    CartTarget focusedTarget() const { return _focusTarget; }
    void setFocusedTarget(CartTarget target);

    /// The target under a viewport point, if any.
    std::optional<std::pair<QModelIndex, CartTapTarget>> targetAt(const QPoint& point) const;

    // What the delegate paints from.
    qreal rowHover(const QString& lineId) const;
    qreal targetHover(const QString& lineId, CartTarget target) const;
    /// The target that shows the focus ring in this row, if any.
    std::optional<CartTarget> focusRingIn(const QModelIndex& index) const;
    double textScale() const;
    /// Ends hover fades at once (pictures).
    void finishFades();
    /// Paints the viewport of a cart without lines (its empty text).
    void setEmptyPainter(std::function<void(QPainter&, const QRect&)> painter);

    /// The quantity label width of every line, kept per line id and text.
    qreal quantityWidth(const QString& lineId) const { return _qtyWidths.value(lineId).width; }
    qreal widestQuantity() const { return _widestQuantity; }

signals:
    /// A target of a line was tapped (pointer or keyboard).
    void tapped(const QString& lineId, CartTarget target);
    /// The widest quantity label changed.
    void widestQuantityChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Anchor {
        QString currentId{};
        int currentRow = -1;
        QString topId{};
        int topOffset = 0;
        bool atTop = true;
    };
    struct QuantityWidth {
        QString text{};
        qreal width = 0;
    };
    void rememberAnchor();
    void restoreAnchor();
    void hoverAt(const QPoint& point);
    void tapFocused();
    void moveFocus(int step);
    void measureRows(int first, int last);
    void forgetMissingWidths();
    void recomputeWidest();

    QPointer<CartLinesModel> _lines;
    CartLineDelegate* _delegate;
    CartHoverFades* _fades;
    CartTarget _focusTarget = CartTarget::quantity;
    Anchor _anchor;
    QString _hoverLine;
    std::optional<CartTarget> _hoverTarget;
    std::optional<std::pair<QString, CartTarget>> _pressed;
    QHash<QString, QuantityWidth> _qtyWidths;
    qreal _widestQuantity = 0;
    std::function<void(QPainter&, const QRect&)> _emptyPainter;
};

}  // namespace vyk
