#pragma once

#include <QList>
#include <QWidget>

namespace vyk {

/// The controls Tab stops at inside `scope` (`scope` itself left out), in
/// the window's focus chain order, which keeps creation order: enabled,
/// shown within `scope` and taking the keys by Tab. A compound control
/// counts by the control its keys go to (a widget with a focus proxy is no
/// stop of its own).
QList<QWidget*> tabStopsWithin(const QWidget* scope);

/// Tab (Backtab when not `next`) inside `scope`: the keys go to the next
/// (previous) of its Tab stops and come round at the ends; from where no
/// stop holds them, to the first (last). A page keeps its own round so a
/// focus proxy of the page is never a stop of its own that jumps Tab past
/// the controls before its proxy. Returns false when `scope` has no stop.
bool moveFocusWithin(QWidget* scope, bool next);

/// A page whose Tab and Backtab walk its own controls round (`moveFocusWithin`).
class TabRoundPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    bool focusNextPrevChild(bool next) override;
};

}  // namespace vyk
