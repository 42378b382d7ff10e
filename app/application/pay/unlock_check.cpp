/*
 * Decides whether a typed password may unlock the counter and turns that decision into dialog
 * state. unlock() lets one attempt run at a time, awaits checkUnlockPassword() and maps its answer
 * to a result and an error text. UnlockToEditState is the synchronous counterpart, where the
 * caller's callback answers at once. Without a callback that can check the text, both refuse.
 */
#include "application/pay/unlock_check.h"

#include <exception>

#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {

QCoro::Task<PasswordCheck> checkUnlockPassword(UnlockCheckSources sources, QString typed) {
    // Runs first, so the text is already registered for masking when a later step logs an error
    // that might quote it.
    if (sources.addSecret) sources.addSecret(typed);
    // Three answers are possible: true passes, false is final and never reaches the server, and
    // none moves on to the single sign-on check.
    const std::optional<bool> kept =
        sources.matchesSignInPassword ? sources.matchesSignInPassword(typed) : std::nullopt;
    if (kept) co_return *kept ? PasswordCheck{} : PasswordCheck::wrong();
    if (sources.singleSignOn && sources.singleSignOn() && sources.verifyWithServer) {
        co_return co_await sources.verifyWithServer(typed);
    }
    co_return PasswordCheck::wrong();
}

UnlockDialogState::UnlockDialogState(UnlockCheckSources sources, std::function<void(const QString&)> adoptToken)
    : _sources(std::move(sources)), _adoptToken(std::move(adoptToken)) {}

QString UnlockDialogState::invalidText(AppLanguage language) {
    return lookupAppLocalizations(language).pick(QStringLiteral("Thông tin đăng nhập không hợp lệ"),
                                                 QStringLiteral("Login information is invalid"),
                                                 QStringLiteral("Les informations de connexion est invalide"));
}

QString UnlockDialogState::offlineText(AppLanguage language) {
    return lookupAppLocalizations(language).pick(
        QStringLiteral("Không kết nối được máy chủ. Kiểm tra mạng."),
        QStringLiteral("Cannot reach the server. Check your connection."),
        QStringLiteral("Impossible de joindre le serveur. Vérifiez votre connexion."));
}

QCoro::Task<UnlockDialogState::Result> UnlockDialogState::unlock(QString typed) {
    if (_busy || typed.isEmpty()) co_return Result::ignored;
    _busy = true;
    // Starting from the network result means a check that throws is shown as offline, not as a
    // wrong password.
    PasswordCheck check = PasswordCheck::network();
    try {
        check = co_await checkUnlockPassword(_sources, typed);
    } catch (const std::exception& error) {
        log::warn(log::tag::auth, QStringLiteral("unlock password check failed"), describeError(error));
    } catch (...) {
        log::warn(log::tag::auth, QStringLiteral("unlock password check failed"),
                  exceptionText(std::current_exception()));
    }
    // Reached after a throw too, since both handlers swallow it; otherwise every later attempt
    // would be ignored as busy.
    _busy = false;
    if (check.status == PasswordCheckStatus::ok) {
        if (check.token && !check.token->isEmpty() && _adoptToken) _adoptToken(*check.token);
        _error.clear();
        co_return Result::unlocked;
    }
    const AppLanguage language = appL10n().language();
    _error = check.status == PasswordCheckStatus::network ? offlineText(language) : invalidText(language);
    co_return Result::refused;
}

bool UnlockToEditState::submit(const QString& typed) {
    if (typed.isEmpty()) return false;
    // An unset callback counts as a wrong password, and nothing here resets the flag once it is
    // set.
    if (_verify && _verify(typed)) return true;
    _wrong = true;
    return false;
}

QString UnlockToEditState::incorrectText(AppLanguage language) {
    return lookupAppLocalizations(language).pick(QStringLiteral("Mật khẩu không đúng"),
                                                 QStringLiteral("Incorrect password"),
                                                 QStringLiteral("Mot de passe incorrect"));
}

}  // namespace vyk
