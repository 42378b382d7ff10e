#include "ui/widgets/v1_dialog_barrier.h"

#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/page_first_field.h"
#include "ui/widgets/tab_round.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {

namespace {
// The dialog keeps this far from the window's edges.
constexpr int kSideGap = 24;
constexpr int kTopGap = 32;
// A sheet is never wider than this, and leaves the window's top fifth free.
constexpr int kSheetMaxWidth = 720;
// Black at half opacity over the window.
constexpr QRgb kDim = 0x80000000;
}  // namespace

V1DialogBarrier::V1DialogBarrier(QWidget* window, V1DialogRoute* route, bool dismissible)
    : QWidget(window), _route(route), _previousFocus(QApplication::focusWidget()), _dismissible(dismissible) {
    setObjectName(QStringLiteral("v1DialogBarrier"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    connect(route, &V1DialogRoute::closing, this, &V1DialogBarrier::onClosing);
    V1OverlayStack::of(window)->push(this);
}

V1DialogBarrier::~V1DialogBarrier() {
    // A window torn down under an open dialog still completes its awaiter.
    if (_route && !_route->isClosed()) _route->dismiss();
}

void V1DialogBarrier::setPanel(QWidget* panel) {
    _panel = panel;
    takeBackdrop();
    panel->setParent(this);
    panel->installEventFilter(this);
    layoutPanel();
    raise();
    show();
    panel->show();
    focusFirst();
}

void V1DialogBarrier::takeBackdrop() {
    QWidget* window = parentWidget();
    if (isVisible() || !window || !window->isWindow() || !window->isVisible() || !window->windowHandle() ||
        !window->windowHandle()->isExposed() || !window->backingStore())
        return;
    // Whatever still waits for its paint is painted first, so the picture is
    // the window as it stands now.
    window->repaint(QRect(0, 0, 1, 1));
    QPaintDevice* device = window->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return;
    const auto* stored = static_cast<const QImage*>(device);
    const qreal ratio = stored->devicePixelRatio();
    if (!qFuzzyCompare(ratio, window->devicePixelRatioF())) return;
    const QRect wanted(QPoint(0, 0), (QSizeF(window->size()) * ratio).toSize());
    if (wanted.isEmpty() || !stored->rect().contains(wanted)) return;
    QImage backdrop = stored->copy(wanted);
    backdrop.setDevicePixelRatio(ratio);
    {
        QPainter dim(&backdrop);
        dim.fillRect(QRectF(QPointF(0, 0), backdrop.deviceIndependentSize()), QColor::fromRgba(kDim));
    }
    _backdrop = std::move(backdrop);
    // While the picture shows, nothing under the barrier is painted.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void V1DialogBarrier::dropBackdrop() {
    if (_backdrop.isNull()) return;
    _backdrop = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void V1DialogBarrier::layoutPanel() {
    if (!_panel) return;
    if (_placement == Placement::bottomSheet) {
        const int width = qMax(1, qMin(kSheetMaxWidth, rect().width()));
        const int wanted = _panel->hasHeightForWidth() ? _panel->heightForWidth(width) : _panel->sizeHint().height();
        // A sheet may ask for more than four fifths of the window (up to 92 %).
        const int maxPercent = qBound(10, _panel->property("v1SheetMaxPercent").toInt(), 92);
        const int cap = _panel->property("v1SheetMaxPercent").isValid() ? rect().height() * maxPercent / 100
                                                                        : rect().height() * 4 / 5;
        const int height = qMax(1, qMin(wanted, cap));
        _panel->setGeometry(QRect((rect().width() - width) / 2, rect().height() - height, width, height));
        return;
    }
    const QRect available = rect().adjusted(kSideGap, kTopGap, -kSideGap, -kTopGap);
    const int width = qMax(1, qMin(_panel->sizeHint().width(), available.width()));
    const int wanted = _panel->hasHeightForWidth() ? _panel->heightForWidth(width) : _panel->sizeHint().height();
    const int height = qMax(1, qMin(wanted, available.height()));
    _panel->setGeometry(QRect(available.left() + (available.width() - width) / 2,
                              available.top() + (available.height() - height) / 2, width, height));
}

QList<QWidget*> V1DialogBarrier::focusables() const {
    return tabStopsWithin(_panel);
}

void V1DialogBarrier::focusFirst() {
    if (!_panel) return;
    QWidget* wanted = preferredFocus();
    if (wanted == _panel) _panel->setFocusPolicy(Qt::StrongFocus);
    wanted->setFocus(Qt::PopupFocusReason);
}

QWidget* V1DialogBarrier::preferredFocus() const {
    // A notice that must be read opens holding the keys itself: typed keys
    // (a scan meant for the next sale) answer nothing in it, and Tab still
    // reaches its buttons.
    if (_panel->property("v1OpensWithoutKeys").toBool()) return _panel;
    QWidget* wanted = nullptr;
    for (QWidget* w : _panel->findChildren<QWidget*>()) {
        if (w->property("v1Autofocus").toBool()) {
            wanted = w;
            break;
        }
    }
    if (!wanted) {
        // Without a marked field the first field a user types in, before
        // the header's close button: a typed key then lands in the dialog's
        // own field, and Enter does not close it.
        const auto list = focusables();
        for (QWidget* w : list) {
            if (isTypingField(w)) {
                wanted = w;
                break;
            }
        }
        if (!wanted) wanted = list.isEmpty() ? _panel.data() : list.first();
    }
    return wanted;
}

bool V1DialogBarrier::focusNextPrevChild(bool next) {
    const auto list = focusables();
    if (list.isEmpty()) return true;
    if (!list.contains(QApplication::focusWidget())) {
        // The focused control went away (a button disabled once pressed, a
        // row rebuilt): the focus goes back to where the dialog's keys go,
        // never to the header's Close, which the next Enter would press.
        // A notice holding the keys itself hands them on to its controls.
        QWidget* wanted = preferredFocus();
        const bool fromTheNotice = wanted == _panel && QApplication::focusWidget() == _panel;
        if (!fromTheNotice && (wanted != _panel || (_panel->focusPolicy() & Qt::TabFocus))) {
            wanted->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    moveFocusWithin(_panel, next);
    return true;
}

void V1DialogBarrier::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (_backdrop.isNull()) {
        painter.fillRect(rect(), QColor::fromRgba(kDim));
        return;
    }
    const QRect area = event->rect();
    const qreal ratio = _backdrop.devicePixelRatio();
    painter.drawImage(QRectF(area), _backdrop,
                      QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    // The picture makes the opening frame cheap: the window below is not
    // painted for it. Right after that frame the barrier dims the live window
    // again, so whatever changed below since the picture was taken (the focus
    // frame the dialog took away, a label shown meanwhile) shows from the
    // next frame on.
    if (!_dropQueued) {
        _dropQueued = true;
        QMetaObject::invokeMethod(this, &V1DialogBarrier::dropBackdrop, Qt::QueuedConnection);
    }
}

void V1DialogBarrier::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (_dismissible && _route && !(_panel && _panel->geometry().contains(event->position().toPoint())))
        _route->requestClose();
}

void V1DialogBarrier::keyPressEvent(QKeyEvent* event) {
    // Keys the panel did not take stop here: nothing under a dialog reacts.
    event->accept();
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat() && _route) _route->requestClose();
}

bool V1DialogBarrier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The window lays itself out anew: its picture no longer holds.
        dropBackdrop();
        setGeometry(parentWidget()->rect());
        layoutPanel();
    } else if (watched == _panel && event->type() == QEvent::LayoutRequest) {
        layoutPanel();
    }
    return QWidget::eventFilter(watched, event);
}

void V1DialogBarrier::dismiss() {
    if (_route && !_route->isClosed()) _route->dismiss();
}

void V1DialogBarrier::onClosing() {
    if (auto* stack = V1OverlayStack::of(this, false)) stack->remove(this);
    hide();
    // Where the dialog was opened from may be gone with its page (a sale
    // screen switched from the dialog): the page shown now takes the keys
    // in its first field instead of nowhere.
    if (_previousFocus && _previousFocus->isVisible()) {
        _previousFocus->setFocus(Qt::OtherFocusReason);
    } else if (parentWidget()) {
        focusFirstFieldOf(parentWidget());
    }
    deleteLater();
}

}  // namespace vyk
