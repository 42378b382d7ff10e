#pragma once

// The sweep's two reviewed tables: controls whose press rightly changes
// nothing a user sees, and faults another change is mending now.
#include <QString>
#include <optional>

namespace vyk::test::sweep {

/// What a finding is about.
enum class Check {
    nothing,     ///< the press changed nothing a user sees
    escape,      ///< Escape left the dialog open, or the focus off a field
    firstKey,    ///< opened again, the first typed key missed the dialog's field
    exit,        ///< the press ended the session elsewhere than a clean sign-in page
};

QString checkName(Check check);

/// Why `control` (its report label) on `route` may change nothing; none when
/// it may not.
std::optional<QString> exemption(const QString& route, const QString& control);

}  // namespace vyk::test::sweep
