#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "application/shift/work_session_gate_decision.h"
#include "domain/observable.h"
#include "ui/screens/shift/start_shift_screen.h"

class QStackedLayout;

namespace vyk {

class ProviderContainer;

/// Stands at the entrance of a sale screen: while the store requires shifts
/// and none is open it shows the start-shift screen, otherwise the sale
/// screen. The sale screen is built the first time it is shown and only
/// hidden (never rebuilt) when a shift is asked for again.
class WorkSessionGate : public QWidget {
    Q_OBJECT
public:
    WorkSessionGate(ProviderContainer& container, std::function<QWidget*()> buildChild,
                    std::function<void(const QString&)> navigate, QWidget* parent = nullptr);

    const WorkSessionGateDecision& decision() const { return _decision; }
    /// The sale screen once built, else null.
    QWidget* child() const { return _child; }
    /// The start-shift screen while shown, else null.
    StartShiftScreen* startShiftScreen() const { return _startShift; }

private:
    void refresh();
    void dropStartShift();

    ProviderContainer& _container;
    std::function<QWidget*()> _buildChild;
    std::function<void(const QString&)> _navigate;
    WorkSessionGateDecision _decision{};
    bool _decided = false;
    QStackedLayout* _stack = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _child = nullptr;
    QPointer<StartShiftScreen> _startShift;
    Subscription _params;
    Subscription _shift;
};

}  // namespace vyk
