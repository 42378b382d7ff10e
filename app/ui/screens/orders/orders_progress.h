#pragma once

#include <QPointer>
#include <memory>

class QWidget;

namespace vyk {

class V1DialogRoute;

/// The page a browser's body shows until its first rows are in: an
/// indeterminate bar in the middle.
QWidget* ordersLoadingPage();

/// A modal progress over a screen's window that neither the barrier nor
/// Escape closes; only hide() does. Nested shows count: the indicator goes
/// when the last show is hidden.
class OrdersProgress {
public:
    explicit OrdersProgress(QWidget* screen) : _screen(screen) {}
    ~OrdersProgress();
    void show();
    void hide();
    bool isShown() const { return _count > 0; }

private:
    QPointer<QWidget> _screen;
    int _count = 0;
    QPointer<V1DialogRoute> _route;
};

}  // namespace vyk
