#pragma once

#include <QCoro/QCoroTask>
#include <memory>
#include <QString>
#include <optional>

#include "core/guard_host.h"
#include "domain/decimal.h"
#include "domain/shift/session_summary.h"
#include "domain/shift/work_session.h"

namespace vyk {

class ProviderContainer;
class WorkSessionController;

/// The dialogs the shift guards show over their screen. The host must outlive
/// every flow it is given to; `isShown` tells whether its screen is still up.
class WorkSessionGuardHost : public GuardHost {
public:
    /// "No work session open": true only for "Open session".
    virtual QCoro::Task<bool> askToOpenSession() = 0;
    /// The open dialog: the amount, or none when cancelled.
    virtual QCoro::Task<std::optional<Decimal>> askOpeningCash() = 0;
    virtual QCoro::Task<void> showMessage(QString message, QString title) = 0;
    /// The end-of-shift dialog for the open shift and its figures.
    virtual QCoro::Task<void> showCloseDialog(WorkSession shift, SessionSummary summary) = 0;
};

/// The opening cash typed in the open dialog: an amount of 0 or more, or the
/// dialog's error; none (and no error) for an empty field.
struct OpeningCashInput {
    std::optional<Decimal> amount;
    QString error;
};
OpeningCashInput readOpeningCash(const QString& text);

/// Shift mode: the store's parameters are loaded and require shifts.
bool shiftModeOn(ProviderContainer& container);

/// The pay and print flows' shift guard: true when the caller may go on.
/// With shift mode on and no open shift it offers to open one (managers).
QCoro::Task<bool> ensureWorkSessionOpen(WorkSessionGuardHost& host, ProviderContainer& container);

/// Whether the bottom bars show the end-of-shift button: in shift mode, or
/// while a shift happens to be open.
bool showFinishSessionButton(ProviderContainer& container);

/// Documents read per step of the end-of-shift figures.
inline constexpr int kWorkSessionFiguresPage = 250;

/// The end-of-shift figures, read a page at a time with the event loop
/// turning between pages, so a busy shift never holds the screen.
QCoro::Task<SessionSummary> workSessionSummaryInSteps(std::shared_ptr<WorkSessionController> controller,
                                                      WorkSession shift);

/// The end-of-shift button: permission, then the close dialog of the open
/// shift, or "Session not started".
QCoro::Task<void> onFinishSessionPressed(WorkSessionGuardHost& host, ProviderContainer& container);

}  // namespace vyk
