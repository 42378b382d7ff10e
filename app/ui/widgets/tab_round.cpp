#include "ui/widgets/tab_round.h"

#include <QApplication>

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

bool moveFocusWithin(QWidget* scope, bool next) {
    const QList<QWidget*> stops = tabStopsWithin(scope);
    if (stops.isEmpty()) return false;
    const int at = int(stops.indexOf(QApplication::focusWidget()));
    int target = at < 0 ? (next ? 0 : int(stops.size()) - 1) : at + (next ? 1 : -1);
    target = (target + int(stops.size())) % int(stops.size());
    stops[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TabRoundPage::focusNextPrevChild(bool next) {
    return moveFocusWithin(this, next) || QWidget::focusNextPrevChild(next);
}

}  // namespace vyk
