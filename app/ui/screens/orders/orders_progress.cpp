/*
 * Builds a plain loading page and a modal busy indicator that counts its users. The first show()
 * opens a dialog route over the screen, and the hide() that brings the count back to zero
 * dismisses it; the destructor dismisses a route that is still open. The dialog's builder callback
 * stores the route, which is how hide() later finds it.
 */
#include "ui/screens/orders/orders_progress.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {

namespace {

/// A small dark square with an indeterminate bar.
QWidget* ordersProgressPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("ordersProgress"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#ordersProgress { background: #232323; border: 3px solid #555555;"
                                        " border-radius: 8px; }"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    auto* bar = new QProgressBar(panel);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 8);
    column->addWidget(bar);
    panel->setFocusPolicy(Qt::StrongFocus);
    return panel;
}

}  // namespace

QWidget* ordersLoadingPage() {
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(200, 8);
    loadingColumn->addWidget(bar, 0, Qt::AlignCenter);
    return loading;
}

OrdersProgress::~OrdersProgress() {
    if (_route) _route->dismiss();
}

void OrdersProgress::show() {
    // The count goes up even without a screen, so each later hide() still has its show(). Two
    // shows take it 0, 1, 2; the second hide(), 1 to 0, dismisses.
    if (_count++ > 0 || !_screen) return;
    QPointer<V1DialogRoute>* slot = &_route;
    auto running = showV1DialogAny(
        _screen,
        [slot](V1DialogRoute& route) -> QWidget* {
            route.setCanClose([] { return false; });
            *slot = &route;
            return ordersProgressPanel();
        },
        false);
    Q_UNUSED(running);
}

void OrdersProgress::hide() {
    // A hide() without a show() is ignored, so the count stays at zero or above.
    if (_count == 0) return;
    if (--_count > 0) return;
    if (_route) _route->dismiss();
    _route = nullptr;
}

}  // namespace vyk
