/*
 * Signs a user in with a password and turns failures into text for the screen. signInWithPassword
 * logs in through the gateway and then puts the request credentials, the access token and the
 * session in place in that order, undoing them if a later step throws. A failure reaches the
 * caller as an exception, which signInFailureText logs and translates into a message. It relies on
 * httpFailureText to tell server trouble from refused credentials.
 */
#include "application/sign_in/password_sign_in.h"

#include <QCoro/QCoroTask>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/remembered_login.h"
#include "application/sign_in/sign_in_session.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_error.h"
#include "data/remote/password_origin.h"
#include "domain/catalog/auth_result.h"
#include "domain/gateway/auth_gateway.h"
#include "l10n/app_localizations.h"
#include "domain/log.h"

namespace vyk {
QCoro::Task<Session> signInWithPassword(ProviderContainer& container, Credentials credentials) {
    // The domain and the user name lose surrounding spaces; the password is sent as typed, since a
    // space can be part of it.
    credentials.domain = credentials.domain.trimmed();
    credentials.userName = credentials.userName.trimmed();
    // Before anything can reach a log line.
    AppLog::addSecret(credentials.password);
    // Taken before the await because the container may be destroyed while the login runs. It has
    // to be tested before the container reference is used again.
    const auto alive = container.aliveToken();

    auto gateway = container.read(authGatewayProvider);
    const AuthResult result = co_await gateway->login(credentials);
    if (alive.expired()) throw std::runtime_error("the application closed during sign-in");

    auto legacyAuth = container.read(legacyAuthInterceptorProvider);
    auto& token = container.read(authTokenProvider);
    auto& sessions = container.read(sessionProvider);
    // Tells the rollback whether this call set the session, so a failure before that point leaves
    // the session provider untouched.
    bool sessionSet = false;
    // The account domain from the reply is preferred, and the typed one fills in when the reply
    // has none. Nothing shared has changed up to here, so a throw needs no undoing.
    Session session = signedInSession(
        result, result.accountDomain.isEmpty() ? credentials.domain : result.accountDomain, AuthSource::password);
    try {
        // The credentials and the token go in before the session, so whatever reacts to the new
        // session finds them ready.
        legacyAuth->setStrategy(
            std::make_shared<BasicAuthStrategy>(result.accountNo, result.userName, credentials.password));
        token.set(result.accessToken);
        // Has its own catch because remembering the login is a convenience: a failed settings
        // write is logged, and the sign-in goes on. Without it the outer handler would undo a
        // login the server had accepted.
        try {
            rememberLogin(*container.read(settingsRepositoryProvider), credentials.domain, result.fullName,
                          credentials.userName);
        } catch (const std::exception& error) {
            AppLog::warn(log::tag::auth, QStringLiteral("remember login failed"), QString::fromUtf8(error.what()));
        }
        sessions.set(session);
        sessionSet = true;
        container.read(invoiceRulesFeatureProvider).set(result.invoiceRulesEnabled);
        container.read(rolePermFeatureProvider).set(result.rolePermEnabled);
        AppLog::info(log::tag::auth, QStringLiteral("login ok user=%1 acc=%2").arg(result.userName, result.accountNo));
    } catch (...) {
        // Nothing of a half sign-in stays: no credentials without a session.
        if (sessionSet) sessions.set(std::nullopt);
        legacyAuth->setStrategy(nullptr);
        token.set(std::nullopt);
        throw;
    }
    co_return session;
}

// None means the caller must choose the text: either the failure is no HttpError, or the status is
// read as refused credentials. With refusalMeansCredentials set, 401 gives none and 500 gives the
// server-error text; without it, 401 gives the server-error text too.
std::optional<QString> httpFailureText(std::exception_ptr failure, bool refusalMeansCredentials) {
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        const int status = error.statusCode();
        // No reply or status 0 means there is no server answer to report, so the text speaks of
        // the connection instead of an error number.
        if (!error.hasReply() || status == 0) {
            return pickText(QStringLiteral("Không kết nối được máy chủ. Kiểm tra mạng."),
                            QStringLiteral("Cannot reach the server. Check your connection."),
                            QStringLiteral("Impossible de joindre le serveur. Vérifiez votre connexion."));
        }
        if (refusalMeansCredentials && (status == 400 || status == 401 || status == 403 || status == 422))
            return std::nullopt;
        return pickText(
            QStringLiteral("Đăng nhập thất bại, máy chủ báo lỗi %1. Thử lại sau ít phút, nếu vẫn lỗi hãy gọi hỗ trợ.")
                .arg(status),
            QStringLiteral("Sign-in failed, the server returned error %1. Try again in a few minutes; call support "
                           "if it keeps failing.")
                .arg(status),
            QStringLiteral("Échec de la connexion, le serveur a renvoyé l'erreur %1. Réessayez dans quelques minutes ; "
                           "appelez l'assistance si cela continue.")
                .arg(status));
    } catch (...) {
        return std::nullopt;
    }
}

QString signInFailureText(std::exception_ptr failure) {
    const QString errorText = exceptionText(failure);
    bool isHttp = false;
    try {
        // Rethrown just to learn the type. An InsecurePasswordOrigin returns its own message at
        // once, an HttpError is handled after the block, and anything else falls through to the
        // general text at the end.
        std::rethrow_exception(failure);
    } catch (const HttpError&) {
        isHttp = true;
    } catch (const InsecurePasswordOrigin& refused) {
        AppLog::warn(log::tag::auth, QStringLiteral("login refused: address not https"), errorText);
        return refused.message();
    } catch (...) {
    }
    if (isHttp) {
        AppLog::warn(log::tag::auth, QStringLiteral("login failed"), errorText);
        // The failure is known to be an HttpError here, so an empty result can only mean a 400,
        // 401, 403 or 422. That is why the text below blames the access code, email or password.
        if (auto text = httpFailureText(failure, true)) return *text;
        return pickText(
            QStringLiteral("Sai mã số truy cập, email hoặc mật khẩu. Lưu ý: dùng EMAIL hoặc SĐT đã đăng ký "
                           "(không phải tên đăng nhập)."),
            QStringLiteral("Wrong access code, email or password. Note: use the registered EMAIL or PHONE "
                           "(not a username)."),
            QStringLiteral("Code d'accès, e-mail ou mot de passe incorrect. Remarque : utilisez l'E-MAIL ou "
                           "le TÉLÉPHONE enregistré (pas un nom d'utilisateur)."));
    }
    // Reached by failures that are neither of the two types, such as the error thrown when the
    // application closes during sign-in. The details go to the log, and the user gets a general
    // text.
    AppLog::warn(log::tag::auth, QStringLiteral("login failed"), errorText);
    return pickText(
        QStringLiteral("Đăng nhập thất bại. Kiểm tra lại thông tin rồi thử lại, nếu vẫn lỗi hãy gọi hỗ trợ."),
        QStringLiteral("Sign-in failed. Check your details and try again; call support if it keeps failing."),
        QStringLiteral("Échec de la connexion. Vérifiez vos informations et réessayez ; appelez l'assistance si cela "
                       "continue."));
}

}  // namespace vyk
