#include "ui/widgets/reading_order.h"

#include <QWidget>

#include "ui/widgets/fit_when_narrow.h"

namespace vyk {

QList<QWidget*> tabStopsInside(QWidget* area) {
    QList<QWidget*> stops;
    if (!area) return stops;
    QWidget* window = area->window();
    // The chain is a ring through the window; bounded all the same.
    QWidget* w = window->nextInFocusChain();
    for (int i = 0; w && w != window && i < 100000; ++i, w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w)) continue;
        if ((w->focusPolicy() & Qt::TabFocus) || qobject_cast<FitWhenNarrow*>(w)) stops << w;
    }
    return stops;
}

}  // namespace vyk
