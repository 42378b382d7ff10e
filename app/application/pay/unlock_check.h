#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/catalog/password_check.h"
#include "l10n/app_localizations.h"

namespace vyk {

/// Where the counter's unlock checks a typed password.
struct UnlockCheckSources {
    /// Whether the typed text is the password of this run's password sign-in;
    /// none when the session did not sign in with a password in this run.
    std::function<std::optional<bool>(const QString& typed)> matchesSignInPassword;
    /// The session was opened by single sign-on.
    std::function<bool()> singleSignOn;
    /// The server's check of the session's account, user and the typed password.
    std::function<QCoro::Task<PasswordCheck>(QString typed)> verifyWithServer;
    /// Masks the text in every later log line.
    std::function<void(const QString&)> addSecret;
};

/// The sign-in password when one is kept (no server call), else the server
/// for a single sign-on session, else wrong.
QCoro::Task<PasswordCheck> checkUnlockPassword(UnlockCheckSources sources, QString typed);

/// The unlock dialog's state: it closes only after a successful check.
class UnlockDialogState {
public:
    UnlockDialogState(UnlockCheckSources sources, std::function<void(const QString& token)> adoptToken);

    bool busy() const { return _busy; }
    /// The red line under the rows; empty while there is none.
    const QString& errorText() const { return _error; }

    enum class Result {
        ignored,   ///< busy, or nothing typed
        unlocked,  ///< close the dialog
        refused,   ///< the error text is set; clear and refocus the field
    };
    /// Checks the typed password. A fresh token of the check is adopted.
    QCoro::Task<Result> unlock(QString typed);

    static QString invalidText(AppLanguage language);
    static QString offlineText(AppLanguage language);

private:
    UnlockCheckSources _sources;
    std::function<void(const QString&)> _adoptToken;
    bool _busy = false;
    QString _error;
};

/// The unlock-to-edit dialog's state: the caller's verify decides at once.
class UnlockToEditState {
public:
    explicit UnlockToEditState(std::function<bool(const QString&)> verify) : _verify(std::move(verify)) {}

    /// True: close with true. An empty text only refocuses; a wrong one sets
    /// `wrong()` and the field is cleared.
    bool submit(const QString& typed);
    bool wrong() const { return _wrong; }

    static QString incorrectText(AppLanguage language);

private:
    std::function<bool(const QString&)> _verify;
    bool _wrong = false;
};

}  // namespace vyk
