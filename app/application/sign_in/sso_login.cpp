/*
 * Signs a terminal in from a hand-off file: the file gives a payload, the configuration and the
 * gateway check it, and only then are the token, session and feature switches set. Expected
 * failures travel as SsoFailure and are turned in one place into a screen state, a warning and a
 * log entry. Two notifiers in the container hold the progress and the store the file named. The
 * run suspends while the server answers, so it keeps a weak token of the container and tests it
 * before using the container again.
 */
#include "application/sign_in/sso_login.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QUrl>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/remembered_login.h"
#include "application/sign_in/sign_in_session.h"
#include "core/app_log.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_error.h"
#include "domain/catalog/auth_result.h"
#include "domain/exception_text.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/json.h"
#include "l10n/app_localizations.h"
#include "domain/log.h"

namespace vyk {
namespace {


/// The token and each of its parts: kept out of the sign-in log line.
QStringList secretsOf(const std::optional<SsoFilePayload>& payload) {
    if (!payload) return {};
    QStringList secrets{payload->token};
    // A token "aa.bb.cc" gives four entries: the whole text, aa, bb and cc, so a single part is
    // covered too.
    secrets << payload->token.split(u'.', Qt::SkipEmptyParts);
    return secrets;
}

std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

/// The domain check: the file's domain names the account by domain or number.
bool domainMatches(const QString& fileDomain, const AuthResult& result) {
    // Letter case is ignored on both sides. An account with domain "shop1" and number "A12"
    // matches a file that names "SHOP1" or "a12".
    const QString wanted = fileDomain.toLower();
    return wanted == result.accountDomain.trimmed().toLower() || wanted == result.accountNo.trimmed().toLower();
}

// A free coroutine, because its by-value parameters live in the coroutine frame: the weak token,
// pointer and path stay valid after the hook that started it has returned. `login` lives in the
// same frame until the run ends.
QCoro::Task<bool> runHandOff(std::weak_ptr<void> alive, ProviderContainer* container, QString path) {
    if (!alive.lock()) co_return false;
    SsoLogin login(*container);
    const bool signedIn = co_await login.run(path);
    co_return signedIn;
}

}  // namespace

// ---- notifiers ----

void SsoLoginStateNotifier::set(const SsoLoginState& state) {
    // An equal state emits nothing, so listeners hear of real changes only.
    if (state == _state) return;
    _state = state;
    emit changed();
}

void SsoLoginStateNotifier::clearFailure() {
    // This also leaves a running sign-in alone, since _run starts with a state that holds no
    // failure.
    if (!_state.failure) return;
    set(SsoLoginState{});
}

void SsoAutoSelectLocationNotifier::set(const std::optional<QString>& locationId) {
    if (locationId == _locationId) return;
    _locationId = locationId;
    emit changed();
}

std::optional<QString> SsoAutoSelectLocationNotifier::take() {
    // Copied before set() empties the member. A second call gets nullopt, and changed() is emitted
    // only when an id was held.
    std::optional<QString> held = _locationId;
    set(std::nullopt);
    return held;
}

const NotifierCell<SsoLoginStateNotifier> ssoLoginStateProvider("ssoLoginStateProvider");
const NotifierCell<SsoAutoSelectLocationNotifier> ssoAutoSelectLocationProvider("ssoAutoSelectLocationProvider");

// ---- free functions ----

QString normalizeApiBase(const QString& base) {
    QString text = base.trimmed();
    while (text.endsWith(u'/')) text.chop(1);
    return text;
}

SsoFailureCode ssoFailureOfHttp(const HttpError& error) {
    // Tested first, because the status and body below need a reply.
    if (!error.hasReply()) return SsoFailureCode::network;
    const int status = error.statusCode();
    if (status == 401) {
        // The code is looked up only in an object; a 401 with any other body ends as authFailed.
        const Json& body = error.response()->data();
        if (body.is_object() && json::textOr(json::member(body, "code")) == u"token_expired")
            return SsoFailureCode::tokenExpired;
        return SsoFailureCode::authFailed;
    }
    // A 403 gives authFailed, while a 503 falls through to network: the server did not judge the
    // token.
    if (status >= 400 && status <= 499) return SsoFailureCode::authFailed;
    return SsoFailureCode::network;
}

QString ssoFailureText(SsoFailureCode code) {
    switch (code) {
        case SsoFailureCode::fileRejected:
            return pickText(QStringLiteral("tệp phiên bị từ chối (sai vị trí, quá cũ, quá lớn hoặc là liên kết)"),
                            QStringLiteral("session file rejected (wrong location, too old, too large or a link)"),
                            QStringLiteral("fichier de session refusé (emplacement, ancienneté, taille ou lien)"));
        case SsoFailureCode::badFormat:
            return pickText(QStringLiteral("nội dung tệp phiên sai định dạng"),
                            QStringLiteral("session file content is malformed"),
                            QStringLiteral("contenu du fichier de session mal formé"));
        case SsoFailureCode::notAllV3:
            return pickText(QStringLiteral("ứng dụng chưa chuyển hẳn sang máy chủ mới (V3)"),
                            QStringLiteral("the app is not fully on the new (V3) server"),
                            QStringLiteral("l'application n'est pas entièrement sur le nouveau serveur (V3)"));
        case SsoFailureCode::apiMismatch:
            return pickText(QStringLiteral("tệp phiên dành cho máy chủ khác"),
                            QStringLiteral("the session file is for a different server"),
                            QStringLiteral("le fichier de session vise un autre serveur"));
        case SsoFailureCode::tokenExpired:
            return pickText(QStringLiteral("phiên đã hết hạn"), QStringLiteral("the session has expired"),
                            QStringLiteral("la session a expiré"));
        case SsoFailureCode::authFailed:
            return pickText(QStringLiteral("máy chủ từ chối phiên"), QStringLiteral("the server rejected the session"),
                            QStringLiteral("le serveur a refusé la session"));
        case SsoFailureCode::domainMismatch:
            return pickText(QStringLiteral("mã truy cập không khớp tài khoản"),
                            QStringLiteral("the access code does not match the account"),
                            QStringLiteral("le code d'accès ne correspond pas au compte"));
        // Leaves the switch for the shared return below, which also serves a value outside the
        // enum.
        case SsoFailureCode::network:
            break;
    }
    return pickText(QStringLiteral("không kết nối được máy chủ"), QStringLiteral("cannot reach the server"),
                    QStringLiteral("impossible de joindre le serveur"));
}

QString productionApiHost() {
    return QString::fromLatin1(ApiConfig::kDefaultV3Host).toLower();
}

bool isNonProductionApi(const QString& base) {
    const QString normalized = normalizeApiBase(base);
    if (normalized.isEmpty()) return false;
    // QUrl finds a host only behind a scheme: "host/v3" alone would be all path, but with the
    // prefix its host is "host".
    const QUrl url(normalized.contains(QStringLiteral("://")) ? normalized : QStringLiteral("https://") + normalized);
    const QString host = url.isValid() ? url.host().toLower() : QString();
    return host != productionApiHost();
}

bool isNonProductionConfig(const ApiConfig& config) {
    // Answered before v3BaseUrl is looked at, so whatever that field holds has no effect for an
    // all-legacy configuration.
    if (config.allLegacy()) return false;
    return isNonProductionApi(config.v3BaseUrl);
}

// ---- the sign-in ----

SsoLogin::SsoLogin(ProviderContainer& container) : SsoLogin(container, Options{}) {}

SsoLogin::SsoLogin(ProviderContainer& container, Options options)
    : _container(container), _alive(container.aliveToken()), _options(std::move(options)) {
    // Resolved once, so the log entries of this object carry a real process id instead of the 0
    // marker.
    if (_options.processId == 0) _options.processId = QCoreApplication::applicationPid();
}

QCoro::Task<bool> SsoLogin::run(QString path) {
    const SsoFileReader reader(_options.clock);
    // Captures copies, so the operation does not depend on this frame. It is called inside _run's
    // try block, where an SsoFailure from the reader is handled like those of the later checks.
    const ReadOperation read = [reader, path] { return reader.read(path); };
    const bool signedIn = co_await _run(read);
    co_return signedIn;
}

QCoro::Task<bool> SsoLogin::_run(ReadOperation read) {
    const std::weak_ptr<void> alive = _alive;
    if (!alive.lock()) co_return false;
    // Also drops the failure of the attempt before. The endings below that find the container
    // alive each call _finish to set running back to false.
    _container.read(ssoLoginStateProvider).set(SsoLoginState{true, std::nullopt});

    // Declared outside the try block so that the log entry can use what was known when a step
    // failed: after a refused token, payload is set and auth is not.
    std::optional<SsoFilePayload> payload;
    std::optional<AuthResult> auth;
    // A caught failure is only noted, so the container can be tested once more before any state is
    // written.
    std::optional<SsoFailure> failure;
    bool unexpected = false;
    QString unexpectedText;
    try {
        // The file is read and deleted before anything reaches the server.
        payload = read();
        const ApiConfig config = _container.read(apiConfigProvider).state();
        if (!config.allV3()) throw SsoFailure(SsoFailureCode::notAllV3);
        // The token goes only to the server this terminal is configured for.
        if (normalizeApiBase(payload->apiBase) != normalizeApiBase(config.v3BaseUrl))
            throw SsoFailure(SsoFailureCode::apiMismatch);

        auto gateway = _container.read(authGatewayProvider);
        // Carries the HTTP failure out of the handler: whether the container still exists has to
        // be known before the answer, good or bad, is acted on.
        std::optional<SsoFailure> httpFailure;
        try {
            const QString token = payload->token;
            auth = co_await gateway->restore(token);
        } catch (const HttpError& error) {
            httpFailure =
                SsoFailure(ssoFailureOfHttp(error), error.hasReply() ? QStringLiteral("HTTP %1").arg(error.statusCode())
                                                                     : QStringLiteral("no response"));
        }
        if (!alive.lock()) co_return false;
        if (httpFailure) throw *httpFailure;
        // A reply can succeed and still name no account; a session built from it would belong to
        // nobody.
        if (auth->accountId.isEmpty()) throw SsoFailure(SsoFailureCode::authFailed, QStringLiteral("no account id"));
        // A file without a domain skips this comparison.
        if (payload->domain && !domainMatches(*payload->domain, *auth))
            throw SsoFailure(SsoFailureCode::domainMismatch);

        // The order matters: _remember reads the domain back from the session set here.
        _applySession(*payload, *auth);
        _remember(*auth);
    } catch (const SsoFailure& error) {
        failure = error;
    } catch (...) {
        // The screen shows such an error as authFailed; its own text goes to the warning only.
        unexpected = true;
        unexpectedText = exceptionText(std::current_exception());
    }
    // Needed again, since an exception other than HttpError leaves the wait without passing the
    // test inside the try block.
    if (!alive.lock()) co_return false;

    if (failure) {
        AppLog::warn(log::tag::auth, QStringLiteral("sso login rejected"), failure->text());
        // The screen's state is settled before the log entry is written.
        _finish(failure->code());
        _write(ssoFailureKey(failure->code()), payload, auth);
        co_return false;
    }
    if (unexpected) {
        AppLog::warn(log::tag::auth, QStringLiteral("sso login unexpected error"), unexpectedText);
        _finish(SsoFailureCode::authFailed);
        _write(ssoFailureKey(SsoFailureCode::authFailed), payload, auth);
        co_return false;
    }
    _finish(std::nullopt);
    _write(QStringLiteral("ok"), payload, auth);
    co_return true;
}

void SsoLogin::_finish(const std::optional<SsoFailureCode>& failure) {
    _container.read(ssoLoginStateProvider).set(SsoLoginState{false, failure});
}

void SsoLogin::_applySession(const SsoFilePayload& payload, const AuthResult& result) {
    auto& token = _container.read(authTokenProvider);
    auto legacyAuth = _container.read(legacyAuthInterceptorProvider);
    auto& sessions = _container.read(sessionProvider);
    // The server's domain wins, then the file's, then the account number. With an empty server
    // domain and number "A12", a file naming "shop1" gives "shop1" and a file naming none gives
    // "A12".
    const QString domain =
        !result.accountDomain.isEmpty() ? result.accountDomain : payload.domain.value_or(result.accountNo);
    // The same session a password sign-in of this user would get.
    const Session session = signedInSession(result, domain, AuthSource::sso);
    // Marks how far the steps got, so the handler clears the session only when this call has set
    // it.
    bool sessionSet = false;
    try {
        // The token comes before the session, so whatever reacts to the new session already finds
        // it.
        token.set(payload.token);
        legacyAuth->setStrategy(nullptr);
        AppLog::info(log::tag::auth, QStringLiteral("sso login ok user=") + result.userName);
        sessions.set(session);
        sessionSet = true;
        _container.read(invoiceRulesFeatureProvider).set(result.invoiceRulesEnabled);
        _container.read(rolePermFeatureProvider).set(result.rolePermEnabled);
        // Only handed on here: StoreSelection::autoSelectOnly takes it through the shell hook. A
        // file without a store clears an id left from before.
        _container.read(ssoAutoSelectLocationProvider).set(payload.locationId);
    } catch (...) {
        // No credentials without a session.
        if (sessionSet) sessions.set(std::nullopt);
        token.set(std::nullopt);
        // Passed on so that _run reports and logs the attempt as failed.
        throw;
    }
}

void SsoLogin::_remember(const AuthResult& result) {
    // The user is signed in by now, so a settings error must not reach _run, where it would count
    // as a failed sign-in.
    try {
        // _applySession has already chosen a fallback for an empty server domain; the raw value
        // could be empty, and rememberLogin would then store nothing.
        const auto& session = _container.read(sessionProvider).state();
        const QString domain = session ? session->accountDomain : result.accountDomain;
        rememberLogin(*_container.read(settingsRepositoryProvider), domain, nonEmpty(result.fullName), result.userName);
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("sso remember login failed"), exceptionText(std::current_exception()));
    }
}

void SsoLogin::_write(const QString& result, const std::optional<SsoFilePayload>& payload,
                      const std::optional<AuthResult>& auth) const {
    // Filled with what is known: an attempt whose file was refused has just the time, outcome and
    // process id.
    SsoLogEntry entry;
    entry.time = DateTime::nowUtc();
    entry.outcome = result;
    if (payload) {
        entry.subject = payload->claims.sub;
        entry.locationId = payload->locationId;
        entry.expiry = payload->claims.exp;
        entry.nonce = payload->nonce;
    }
    // The server's account number is preferred. The token's own claim is used when the server
    // refused the token or sent no number.
    if (auth && !auth->accountNo.isEmpty())
        entry.accountNumber = auth->accountNo;
    else if (payload)
        entry.accountNumber = payload->claims.accountNo;
    if (auth) entry.userName = auth->userName;
    entry.processId = _options.processId;
    _options.log.append(entry, secretsOf(payload));
}

void installSsoLoginHooks(ShellNeighbours& hooks, ProviderContainer& container) {
    // The hooks can outlive the container, so they hold a weak token beside the plain pointer and
    // use the pointer only after the token has locked.
    const std::weak_ptr<void> alive = container.aliveToken();
    ProviderContainer* owner = &container;
    hooks.runSsoLogin = [alive, owner](QString path) { return runHandOff(alive, owner, std::move(path)); };
    hooks.takeSsoAutoSelectLocation = [alive, owner]() -> std::optional<QString> {
        if (!alive.lock()) return std::nullopt;
        return owner->read(ssoAutoSelectLocationProvider).take();
    };
}

}  // namespace vyk
