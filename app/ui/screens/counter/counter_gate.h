#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "application/counter/counter_gate_decision.h"
#include "domain/observable.h"

class QStackedLayout;

namespace vyk {

class ProviderContainer;
class CounterLockScreen;

/// Stands in front of a sale route: while nobody stands at the counter in
/// counter mode (or a device session is in force) it shows the embedded
/// lock, otherwise its child. The child is built when first needed and only
/// hidden behind a later lock, never rebuilt; the lock is deleted after its
/// own flow has returned.
class CounterGate : public QWidget {
    Q_OBJECT
public:
    CounterGate(ProviderContainer& container, std::function<QWidget*()> buildChild, QWidget* parent = nullptr);

    CounterGateView view() const { return _view; }
    /// The guarded screen once built, else null.
    QWidget* child() const { return _child; }
    /// The embedded lock while shown, else null.
    CounterLockScreen* lockScreen() const;

private:
    void refresh();
    void dropLock();

    ProviderContainer& _container;
    std::function<QWidget*()> _buildChild;
    CounterGateView _view = CounterGateView::child;
    bool _decided = false;
    QStackedLayout* _stack = nullptr;
    QWidget* _child = nullptr;
    QPointer<CounterLockScreen> _lock;
    Subscription _session;
    Subscription _operator;
    Subscription _mode;
    Subscription _device;
};

}  // namespace vyk
