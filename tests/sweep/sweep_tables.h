#pragma once

// The sweep's two reviewed tables: controls whose press rightly changes
// nothing a user sees, and faults another change is mending now.
#include <QString>
#include <optional>

class QWidget;

namespace vyk::test::sweep {

/// What a finding is about.
enum class Check {
    nothing,     ///< the press changed nothing a user sees
    escape,      ///< Escape left the dialog open, or the focus off a field
    firstKey,    ///< opened again, the first typed key missed the dialog's field
    exit,        ///< the press ended the session elsewhere than a clean sign-in page
    typing,      ///< after the press, a typed digit was lost or Enter pressed the control again
    tab,         ///< Tab or Backtab missed a control, stopped twice or on nothing, or did not come round
};

QString checkName(Check check);

/// Why the finding `check` about `control` (its report label; `widget` as
/// it stands after the press, possibly null) on `route` is the behaviour
/// asked for; none when it is a fault.
std::optional<QString> exemption(Check check, const QString& route, const QString& control, const QWidget* widget);

}  // namespace vyk::test::sweep
