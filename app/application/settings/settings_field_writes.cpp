/*
 * Writes a single setting, the language or the cash-drawer switch, and supplies the names and
 * choices for the language picker. Each writer wraps its change in an edit function and hands it
 * to writeOneSettingsField, which awaits the update and turns an exception into text.
 */
#include "application/settings/settings_field_writes.h"

#include "domain/exception_text.h"

namespace vyk {

namespace {

// Parameters are taken by value so that the coroutine frame owns them across the suspension. An
// empty result means success.
QCoro::Task<std::optional<QString>> writeOneSettingsField(SettingsUpdate update, PosSettingsNotifier::Edit edit) {
    try {
        co_await update(std::move(edit));
    } catch (...) {
        co_return exceptionText(std::current_exception());
    }
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<QString>> writeLocaleCode(SettingsUpdate update, QString code) {
    const QString normalized = normalizeLocaleCode(code);
    // The edit is a named local: a lambda built inside a co_await call is
    // destroyed twice by GCC 12.
    PosSettingsNotifier::Edit edit = [normalized](const PosSettings& stored) {
        // Starting from the document passed in, not one read earlier, leaves the other fields as
        // stored.
        PosSettings next = stored;
        next.localeCode = normalized;
        return next;
    };
    co_return co_await writeOneSettingsField(std::move(update), std::move(edit));
}

QCoro::Task<std::optional<QString>> writeOpenDrawer(SettingsUpdate update, bool on) {
    PosSettingsNotifier::Edit edit = [on](const PosSettings& stored) {
        PosSettings next = stored;
        next.openDrawer = on;
        return next;
    };
    co_return co_await writeOneSettingsField(std::move(update), std::move(edit));
}

QString localeDisplayName(const QString& code) {
    if (code == QLatin1String("en")) return QStringLiteral("English");
    if (code == QLatin1String("fr")) return QStringLiteral("Français");
    return QStringLiteral("Tiếng Việt");
}

// Normalizes first, so the comparisons see the same form of code that writeLocaleCode stores. "fr"
// gives "en", "vi".
QStringList otherLocaleCodes(const QString& current) {
    const QString code = normalizeLocaleCode(current);
    if (code == QLatin1String("en")) return {QStringLiteral("fr"), QStringLiteral("vi")};
    if (code == QLatin1String("fr")) return {QStringLiteral("en"), QStringLiteral("vi")};
    return {QStringLiteral("en"), QStringLiteral("fr")};
}

}  // namespace vyk
