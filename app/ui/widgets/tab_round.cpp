#include "ui/widgets/tab_round.h"

#include <QApplication>
#include <QScrollArea>

namespace vyk {

namespace {

/// A round never holds more stops than this, nor does the walk pass more
/// widgets of the window: a broken chain ends it.
constexpr qsizetype kMaxStops = 500;
constexpr int kMaxChainSteps = 100000;

}  // namespace

QList<QWidget*> tabStopsWithin(const QWidget* scope) {
    QList<QWidget*> stops;
    if (!scope) return stops;
    int steps = 0;
    for (QWidget* w = scope->nextInFocusChain(); w && w != scope && ++steps < kMaxChainSteps;
         w = w->nextInFocusChain()) {
        if (!scope->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(scope) && !w->focusProxy())
            stops.append(w);
        if (stops.size() > kMaxStops) break;
    }
    return stops;
}

void scrollIntoSight(QWidget* widget) {
    if (!widget) return;
    for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        auto* frame = qobject_cast<QScrollArea*>(up);
        if (frame && frame->widget() && frame->widget()->isAncestorOf(widget)) frame->ensureWidgetVisible(widget);
    }
}

bool moveFocusWithin(QWidget* scope, bool next, const QList<QWidget*>& after) {
    QList<QWidget*> stops = tabStopsWithin(scope);
    for (QWidget* w : after) {
        if (w && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy() &&
            !stops.contains(w))
            stops.append(w);
    }
    if (stops.isEmpty()) return false;
    const int at = int(stops.indexOf(QApplication::focusWidget()));
    int target = at < 0 ? (next ? 0 : int(stops.size()) - 1) : at + (next ? 1 : -1);
    target = (target + int(stops.size())) % int(stops.size());
    QWidget* reached = stops[target];
    reached->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scrollIntoSight(reached);
    return true;
}

bool TabRoundPage::moveFocus(bool next) {
    return moveFocusWithin(this, next, _trailingStops ? _trailingStops() : QList<QWidget*>());
}

bool TabRoundPage::focusNextPrevChild(bool next) {
    return moveFocus(next) || QWidget::focusNextPrevChild(next);
}

}  // namespace vyk
