#pragma once

#include <QList>
#include <QWidget>
#include <functional>

namespace vyk {

/// The controls Tab stops at inside `scope` (`scope` itself left out), in
/// the window's focus chain order, which keeps creation order: enabled,
/// shown within `scope` and taking the keys by Tab. A compound control
/// counts by the control its keys go to (a widget with a focus proxy is no
/// stop of its own).
QList<QWidget*> tabStopsWithin(const QWidget* scope);

/// Tab (Backtab when not `next`) inside `scope`: the keys go to the next
/// (previous) of its Tab stops and come round at the ends; from where no
/// stop holds them, to the first (last). `after` are stops outside `scope`
/// the round takes in after its own (those not shown, disabled or taking no
/// Tab are passed over). A page keeps its own round so a focus proxy of the
/// page is never a stop of its own that jumps Tab past the controls before
/// its proxy. The control reached is scrolled into sight in every scrolling
/// frame it stands in. Returns false when there is no stop.
bool moveFocusWithin(QWidget* scope, bool next, const QList<QWidget*>& after = {});

/// Scrolls `widget` into sight in each scrolling frame it stands in, the
/// innermost first.
void scrollIntoSight(QWidget* widget);

/// A page whose Tab and Backtab walk its own controls round (`moveFocusWithin`).
class TabRoundPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    /// Controls outside the page that its round takes in after its own (the
    /// shell's strips under every page), read at each press.
    void setTrailingStops(std::function<QList<QWidget*>()> stops) { _trailingStops = std::move(stops); }
    /// One step of the page's round, from wherever the keys are in it
    /// (also on a trailing stop); false when it has no stop.
    bool moveFocus(bool next);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    std::function<QList<QWidget*>()> _trailingStops;
};

}  // namespace vyk
