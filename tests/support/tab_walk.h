#pragma once

// Tab and Backtab pressed as a keyboard user presses them, one at a time,
// recording which control holds the keys after each press.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace vyk::test {

struct TabWalk {
    /// The control that held the keys after each press, the start left out
    /// (a control inside a scaled row, not its view).
    QList<QPointer<QWidget>> visited;
    /// Tab came back to the control it started from.
    bool cameRound = false;
    /// The control Tab came back to that was not the start (a loop the
    /// start lies outside of), or null.
    QPointer<QWidget> repeated;
};

/// The control that holds the keys as a user sees it.
QWidget* keyHolder();

/// Presses Tab (Backtab when not `forward`) on the focused widget until the
/// keys are back where they started (or on a control visited already), at
/// most `limit` times. `atStop`, when given, looks at each new stop while
/// it holds the keys.
TabWalk walkTab(bool forward, int limit = 200, const std::function<void(QWidget*)>& atStop = {});

/// Whether `widget` shows its focus ring: its picture with the keys differs
/// from its picture without them. Drawn as the window shows it (a control
/// of a scaled row through its view, at the row's scale).
bool showsFocusRing(QWidget* widget);

/// A control as a failed walk names it: class#name'text' ("(none)" for none).
QString stopName(const QWidget* widget);
/// The controls of a walk, named so, in order.
QString stopNames(const QList<QPointer<QWidget>>& widgets);

}  // namespace vyk::test
