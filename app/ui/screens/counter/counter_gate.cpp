#include "ui/screens/counter/counter_gate.h"

#include <QApplication>
#include <QStackedLayout>

#include "application/container/provider_container.h"
#include "application/providers/counter_providers.h"
#include "application/providers/session_providers.h"
#include "ui/screens/counter/counter_lock_screen.h"

namespace vyk {

namespace {

/// The first shown, enabled widget under `root` marked "v1Autofocus"
/// (`marked`), or taking Tab.
QWidget* counterGateFirstFocus(QWidget* root, bool marked) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        if (marked ? w->property("v1Autofocus").toBool() : bool(w->focusPolicy() & Qt::TabFocus)) return w;
    }
    return nullptr;
}

}  // namespace

CounterGate::CounterGate(ProviderContainer& container, std::function<QWidget*()> buildChild, QWidget* parent)
    : QWidget(parent), _container(container), _buildChild(std::move(buildChild)) {
    setObjectName(QStringLiteral("CounterGate"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    auto changed = [this](const auto&) { refresh(); };
    _session = container.listen(sessionProvider, changed);
    _operator = container.listen(counterOperatorNotifierProvider, changed);
    _mode = container.listen(counterModeProvider, changed);
    _device = container.listen(counterDeviceSessionActiveProvider, changed);
    refresh();
}

void CounterGate::dropLock() {
    if (!_lock) return;
    // The lock may be inside its own unlock (the change that got us here).
    _lock->hide();
    _stack->removeWidget(_lock);
    _lock->deleteLater();
    _lock = nullptr;
}

void CounterGate::refresh() {
    CounterGateInputs inputs;
    inputs.hasSession = _container.read(sessionProvider).state().has_value();
    inputs.hasOperator = _container.read(counterOperatorNotifierProvider).state().has_value();
    inputs.counterMode = _container.read(counterModeProvider);
    inputs.deviceSessionActive = _container.read(counterDeviceSessionActiveProvider).state();
    const CounterGateView view = decideCounterGate(inputs);
    if (_decided && view == _view) return;
    _decided = true;
    _view = view;
    if (view == CounterGateView::child) {
        const bool lockHadFocus = _lock && (_lock->hasFocus() || _lock->isAncestorOf(QApplication::focusWidget()));
        dropLock();
        if (!_child) {
            _child = _buildChild();
            _stack->addWidget(_child);
        }
        _stack->setCurrentWidget(_child);
        // The keyboard goes on where the screen last asked for it.
        if (lockHadFocus || !QApplication::focusWidget()) {
            // A child built just now asked for the focus before it joined this
            // window, which forgets it: its field marked for the first focus
            // then, else its first widget taking Tab.
            QWidget* target = _child->focusWidget();
            if (!target || !target->isVisible()) target = counterGateFirstFocus(_child, true);
            if (!target) target = counterGateFirstFocus(_child, false);
            (target ? target : _child)->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (!_lock) {
        CounterLockScreen::Options options;
        options.mode = CounterLockMode::open;
        options.embedded = true;
        _lock = new CounterLockScreen(_container, options, this);
        _stack->addWidget(_lock);
    }
    _stack->setCurrentWidget(_lock);
    _lock->setFocus(Qt::OtherFocusReason);
}

CounterLockScreen* CounterGate::lockScreen() const {
    return _lock;
}

}  // namespace vyk
