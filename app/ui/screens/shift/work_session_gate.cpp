/*
 * Chooses which of three pages fills the entrance to a sale screen: a loading bar, the start-shift
 * screen or the sale screen itself. Both watched providers lead to refresh, which reads them
 * again, computes one decision and switches the stack only if that decision changed. The sale
 * screen is kept once built, whereas the start-shift screen is made anew for each decision that
 * asks for it.
 */
#include "ui/screens/shift/work_session_gate.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/sale_providers.h"
#include "ui/pos_theme.h"
#include "ui/screens/shift/start_shift_screen.h"

namespace vyk {

WorkSessionGate::WorkSessionGate(ProviderContainer& container, std::function<QWidget*()> buildChild,
                                 std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), _container(container), _buildChild(std::move(buildChild)), _navigate(std::move(navigate)) {
    setObjectName(QStringLiteral("WorkSessionGate"));
    _stack = new QStackedLayout(this);
    _stack->setContentsMargins(0, 0, 0, 0);
    _loading = new QWidget(this);
    _loading->setObjectName(QStringLiteral("WorkSessionGateLoading"));
    applyPageBackground(_loading);
    auto* loadingLayout = new QVBoxLayout(_loading);
    auto* bar = new QProgressBar(_loading);
    // An equal minimum and maximum make Qt show a busy indicator instead of a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    loadingLayout->addWidget(bar, 0, Qt::AlignCenter);
    _stack->addWidget(_loading);

    // Changes arrive after each cascade; a rebuild in the middle of one would
    // read a half-updated graph.
    auto changed = [this](const auto&) { refresh(); };
    _params = container.listen(systemParamsProvider, changed);
    _shift = container.listen(currentWorkSessionProvider, changed);
    refresh();
}

// Does nothing when no start-shift screen exists. The pointer is cleared at once, not when the
// deferred deletion runs, so refresh can store a new screen in it straight away.
void WorkSessionGate::dropStartShift() {
    if (!_startShift) return;
    // The screen may be inside its own handler (the open that got us here).
    _startShift->hide();
    _stack->removeWidget(_startShift);
    _startShift->deleteLater();
    _startShift = nullptr;
}

void WorkSessionGate::refresh() {
    const auto decision =
        decideWorkSessionGate(_container.read(systemParamsProvider), _container.read(currentWorkSessionProvider));
    // An equal decision leaves the page alone, so an unrelated parameter change does not wipe an
    // amount being typed. The flag lets the first decision through even if it equals the default
    // one.
    if (_decided && decision == _decision) return;
    _decided = true;
    _decision = decision;
    using View = WorkSessionGateDecision::View;
    switch (decision.view) {
    case View::loading:
        dropStartShift();
        _stack->setCurrentWidget(_loading);
        break;
    case View::child:
        dropStartShift();
        // Built on first need and then kept, so the sale screen holds its state while the stack
        // shows another page.
        if (!_child) {
            _child = _buildChild();
            _stack->addWidget(_child);
        }
        _stack->setCurrentWidget(_child);
        break;
    case View::startShift: {
        // Reached with a screen still present when the decision changed but the view did not, for
        // example with a different error; the old screen is replaced because the error is passed
        // only at construction.
        dropStartShift();
        _startShift = new StartShiftScreen(_container, decision.error, _navigate, this);
        _stack->addWidget(_startShift);
        _stack->setCurrentWidget(_startShift);
        _startShift->amountField()->setFocus();
        break;
    }
    }
}

}  // namespace vyk
