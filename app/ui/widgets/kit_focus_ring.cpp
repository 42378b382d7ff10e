/*
 * Paints a keyboard focus ring, either straight onto a painter or through a transparent overlay
 * widget that keeps itself in place. The overlay listens to two widgets: the one whose focus
 * decides whether the ring shows, and the one whose box decides where it lies. Each focus,
 * visibility, move, resize or parent change of either leads to follow(), which works out host,
 * visibility and geometry afresh, so no state is carried from one event to the next.
 */
#include "ui/widgets/kit_focus_ring.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {

/// The ring drawn over `around` (or its parent, with an outset) while the
/// holder has the keys; it takes no clicks and no keys.
class FocusRingOverlay : public QWidget {
public:
    FocusRingOverlay(QWidget* holder, QWidget* around, qreal radius, int outset)
        : QWidget(around), _holder(holder), _around(around), _radius(radius), _outset(outset) {
        setObjectName(QStringLiteral("kitFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        // Focus comes from `holder` and geometry from `around`; when they are the same widget one
        // filter is enough.
        holder->installEventFilter(this);
        if (around != holder) around->installEventFilter(this);
        // Drawn on the parent, the ring goes with `around`.
        QObject::connect(around, &QObject::destroyed, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
            case QEvent::FocusOut:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ParentChange:
                follow();
                break;
            default:
                break;
        }
        // The event is only observed here and still reaches the widget it was sent to.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawFocusRing(painter, QRectF(rect()), _radius);
    }

private:
    void follow() {
        if (!_holder || !_around) return;
        const bool shown = _holder->hasFocus() && _around->isVisible();
        // A child is clipped to its parent, so a ring lying outside `around` has to live on the
        // parent of `around`.
        QWidget* host = _outset > 0 && _around->parentWidget() ? _around->parentWidget() : _around.data();
        if (parentWidget() != host) setParent(host);
        if (!shown) {
            hide();
            return;
        }
        const QRect box = host == _around ? _around->rect() : _around->geometry();
        // With an outset of 3, a box at (10, 10) of 100x40 gives a ring at (7, 7) of 106x46.
        setGeometry(box.adjusted(-_outset, -_outset, _outset, _outset));
        // setParent() hides a widget, so the ring is shown again after a change of host, then
        // raised above its siblings.
        show();
        raise();
        update();
    }

    QPointer<QWidget> _holder;
    QPointer<QWidget> _around;
    qreal _radius;
    int _outset;
};

}  // namespace

void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius) {
    painter.save();
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(kit_colors::kFocusRing), 2));
    // The 2 px pen is centred on its path, so an inset of 1 keeps the whole stroke within `box`.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void drawFocusRingWhileFocused(QWidget* holder, QWidget* around, qreal radius, int outset) {
    if (!holder || !around) return;
    new FocusRingOverlay(holder, around, radius, outset);
}

}  // namespace vyk
