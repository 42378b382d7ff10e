/*
 * Passes the stored locale code, or none without a settings value, through normalizeLocaleCode,
 * then applies the result before returning it.
 */
#include "core/settings_locale.h"

#include "core/pos_settings_notifier.h"
#include "l10n/app_localizations.h"

namespace vyk {

QLocale applySettingsLocale(const PosSettingsNotifier& settings) {
    const PosSettings* document = settings.value();
    const QLocale locale(normalizeLocaleCode(document ? std::optional<QString>(document->localeCode) : std::nullopt));
    applyAppLocale(locale);
    return locale;
}

}  // namespace vyk
