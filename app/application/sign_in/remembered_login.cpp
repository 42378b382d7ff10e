/*
 * Keeps the identity of the last sign-in as three text settings. Loading and saving both insist on
 * a domain and an e-mail, and forgetting writes empty text, which loading treats as absent.
 */
#include "application/sign_in/remembered_login.h"

#include "domain/repository/settings_repository.h"

namespace vyk {
namespace {
const QString kDomainKey = QStringLiteral("login.savedDomain");
const QString kEmailKey = QStringLiteral("login.savedEmail");
const QString kFullNameKey = QStringLiteral("login.savedFullName");
}  // namespace

std::optional<RememberedLogin> loadRememberedLogin(SettingsRepository& settings) {
    const QString domain = settings.get(kDomainKey).value_or(QString());
    const QString email = settings.get(kEmailKey).value_or(QString());
    // Half a record counts as none; only the full name may be missing, and an empty one is
    // returned as nullopt.
    if (domain.isEmpty() || email.isEmpty()) return std::nullopt;
    const QString fullName = settings.get(kFullNameKey).value_or(QString());
    return RememberedLogin{domain, email, fullName.isEmpty() ? std::nullopt : std::optional<QString>(fullName)};
}

void rememberLogin(SettingsRepository& settings, const QString& domain, const std::optional<QString>& fullName,
                   const QString& email) {
    const QString cleanDomain = domain.trimmed();
    const QString cleanEmail = email.trimmed();
    if (cleanDomain.isEmpty() || cleanEmail.isEmpty()) return;
    settings.set(kDomainKey, cleanDomain);
    settings.set(kEmailKey, cleanEmail);
    // A missing name is written as empty text, so an earlier user's name does not stay beside the
    // new e-mail.
    settings.set(kFullNameKey, fullName.value_or(QString()).trimmed());
}

void forgetRememberedLogin(SettingsRepository& settings) {
    settings.set(kDomainKey, QString());
    settings.set(kEmailKey, QString());
    settings.set(kFullNameKey, QString());
}

}  // namespace vyk
