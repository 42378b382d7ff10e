#pragma once

// The application's texts in each language, for tests that check them.
#include "l10n/app_localizations.h"

namespace vyk::test {

inline const AppLocalizations& vi() {
    return lookupAppLocalizations(AppLanguage::Vi);
}
inline const AppLocalizations& en() {
    return lookupAppLocalizations(AppLanguage::En);
}
inline const AppLocalizations& fr() {
    return lookupAppLocalizations(AppLanguage::Fr);
}

}  // namespace vyk::test
