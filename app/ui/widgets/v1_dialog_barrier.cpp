#include "ui/widgets/v1_dialog_barrier.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {

namespace {
// The dialog keeps this far from the window's edges.
constexpr int kSideGap = 24;
constexpr int kTopGap = 32;
// A sheet is never wider than this, and leaves the window's top fifth free.
constexpr int kSheetMaxWidth = 720;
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
    panel->setParent(this);
    panel->installEventFilter(this);
    layoutPanel();
    raise();
    show();
    panel->show();
    focusFirst();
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
    QList<QWidget*> result;
    if (!_panel) return result;
    // The window's focus chain keeps creation order, which is the tab order.
    for (QWidget* w = _panel->nextInFocusChain(); w && w != _panel; w = w->nextInFocusChain()) {
        if (!_panel->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(_panel) && !w->focusProxy())
            result.append(w);
        if (result.size() > 500) break;
    }
    return result;
}

void V1DialogBarrier::focusFirst() {
    if (!_panel) return;
    QWidget* wanted = nullptr;
    for (QWidget* w : _panel->findChildren<QWidget*>()) {
        if (w->property("v1Autofocus").toBool()) {
            wanted = w;
            break;
        }
    }
    if (!wanted) {
        const auto list = focusables();
        wanted = list.isEmpty() ? _panel.data() : list.first();
    }
    if (wanted == _panel) _panel->setFocusPolicy(Qt::StrongFocus);
    wanted->setFocus(Qt::PopupFocusReason);
}

bool V1DialogBarrier::focusNextPrevChild(bool next) {
    const auto list = focusables();
    if (list.isEmpty()) return true;
    const int at = int(list.indexOf(QApplication::focusWidget()));
    int target = at < 0 ? 0 : at + (next ? 1 : -1);
    target = (target + int(list.size())) % int(list.size());
    list[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void V1DialogBarrier::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(0x80000000));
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
        setGeometry(parentWidget()->rect());
        layoutPanel();
    } else if (watched == _panel && event->type() == QEvent::LayoutRequest) {
        layoutPanel();
    }
    return QWidget::eventFilter(watched, event);
}

void V1DialogBarrier::onClosing() {
    if (auto* stack = V1OverlayStack::of(this, false)) stack->remove(this);
    hide();
    if (_previousFocus) _previousFocus->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

}  // namespace vyk
