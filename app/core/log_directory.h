#pragma once

#include <QString>

namespace vyk {

/// The folder of the day files and the sign-in log (not created here):
/// "VYK POS/logs" under LOCALAPPDATA when that variable is set and not empty,
/// otherwise "logs" under the application-support folder.
QString defaultLogDirectory();

/// Makes defaultLogDirectory answer `folder` instead (tests point it at a
/// temporary folder); an empty text restores the normal folder.
void setLogDirectoryOverride(const QString& folder);

}  // namespace vyk
