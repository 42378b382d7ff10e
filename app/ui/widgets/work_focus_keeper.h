#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace vyk {

/// Keeps a sale screen's keyboard focus off its session and destructive
/// buttons unless the user's own Tab or click took it there. When a dialog
/// closes, a focused button vanishes (the pay button after a payment) or a
/// flow ends and the focus would land on one of them, it goes back to the
/// screen's work place instead, so that the next Enter or scan does not end
/// the shift.
class WorkFocusKeeper : public QObject {
public:
    /// `guarded` tells the screen's buttons that never receive the focus
    /// that way; `focusWork` gives the focus to the work place.
    WorkFocusKeeper(QWidget* screen, std::function<bool(QWidget*)> guarded, std::function<void()> focusWork);

private:
    void focusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> _screen;
    std::function<bool(QWidget*)> _guarded;
    std::function<void()> _focusWork;
};

/// Whether a sale screen just shown should put the cursor in its work
/// place: the focus is nowhere, outside the screen or on its shortcut host,
/// and no dialog over the screen holds it.
bool screenFocusIsIdle(const QWidget* screen, const QWidget* shortcuts);

/// Whether `widget` is `area` or lies inside it.
bool isInside(const QWidget* widget, const QWidget* area);

}  // namespace vyk
