#include "ui/widgets/kit_scroll_frame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include "ui/widgets/kit_focus_ring.h"

namespace vyk {

namespace {

/// Whether `content` holds a control Tab stops on.
bool hasStopOfItsOwn(const QWidget* content) {
    for (const QWidget* w : content->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(content) && !w->focusProxy())
            return true;
    }
    return false;
}

}  // namespace

KitScrollFrame::KitScrollFrame(QWidget* parent) : QScrollArea(parent) {
    setFocusPolicy(Qt::NoFocus);
    drawFocusRingWhileFocused(this, this, 4);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateStop(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateStop(); });
}

void KitScrollFrame::updateStop() {
    QWidget* content = widget();
    const bool scrolls = verticalScrollBar()->maximum() > 0 || horizontalScrollBar()->maximum() > 0;
    const bool stop = content && scrolls && !hasStopOfItsOwn(content);
    // By Tab only: a click on the frame leaves the keys where they are.
    const Qt::FocusPolicy policy = stop ? Qt::TabFocus : Qt::NoFocus;
    if (focusPolicy() != policy) setFocusPolicy(policy);
}

bool KitScrollFrame::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Polish || event->type() == QEvent::ChildAdded)
        updateStop();
    return QScrollArea::event(event);
}

bool KitScrollFrame::eventFilter(QObject* watched, QEvent* event) {
    // The content laid out again: a control shown or hidden, a line added.
    // (The scroll area watches its content already.)
    if (watched == widget() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        updateStop();
    return QScrollArea::eventFilter(watched, event);
}

void KitScrollFrame::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    updateStop();
}

void KitScrollFrame::keyPressEvent(QKeyEvent* event) {
    if (hasFocus() && event->modifiers() == Qt::NoModifier) {
        QScrollBar* bar = verticalScrollBar();
        if (event->key() == Qt::Key_Home) {
            bar->setValue(bar->minimum());
            return;
        }
        if (event->key() == Qt::Key_End) {
            bar->setValue(bar->maximum());
            return;
        }
    }
    // The arrows and Page Up/Down scroll; any other key goes on to the
    // dialog or the page (Enter, Escape, the shortcuts).
    QScrollArea::keyPressEvent(event);
}

}  // namespace vyk
