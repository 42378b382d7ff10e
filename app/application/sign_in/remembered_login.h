#pragma once

#include <QString>
#include <optional>

namespace vyk {

class SettingsRepository;

/// The identity shown on the sign-in screen of a terminal that signed in before.
struct RememberedLogin {
    QString domain;
    QString email;
    std::optional<QString> fullName;
};

/// The remembered identity when both its domain and e-mail are stored.
std::optional<RememberedLogin> loadRememberedLogin(SettingsRepository& settings);
/// Stores the trimmed domain, e-mail and full name when domain and e-mail are
/// both non-empty; otherwise stores nothing. Never a password.
void rememberLogin(SettingsRepository& settings, const QString& domain, const std::optional<QString>& fullName,
                   const QString& email);
/// Empties the three remembered values.
void forgetRememberedLogin(SettingsRepository& settings);

}  // namespace vyk
