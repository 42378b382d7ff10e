#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/notifier_cell.h"
#include "core/sso_file.h"
#include "core/sso_log.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class HttpError;
class ProviderContainer;
struct ApiConfig;
struct AuthResult;
struct ShellNeighbours;

/// Whether a hand-off sign-in runs, and why the last one failed.
struct SsoLoginState {
    bool running = false;
    std::optional<SsoFailureCode> failure;
    bool operator==(const SsoLoginState&) const = default;
};

class SsoLoginStateNotifier : public QObject {
    Q_OBJECT
public:
    const SsoLoginState& state() const { return _state; }
    void set(const SsoLoginState& state);
    /// Forgets a held failure (the user signs in by password); nothing else.
    void clearFailure();

signals:
    void changed();

private:
    SsoLoginState _state;
};

/// The store a hand-off file named, kept until the store selection takes it.
class SsoAutoSelectLocationNotifier : public QObject {
    Q_OBJECT
public:
    const std::optional<QString>& state() const { return _locationId; }
    void set(const std::optional<QString>& locationId);
    /// The held store id, once: it is cleared as it is given.
    std::optional<QString> take();

signals:
    void changed();

private:
    std::optional<QString> _locationId;
};

extern const NotifierCell<SsoLoginStateNotifier> ssoLoginStateProvider;
extern const NotifierCell<SsoAutoSelectLocationNotifier> ssoAutoSelectLocationProvider;

/// Trimmed, without trailing "/".
QString normalizeApiBase(const QString& base);
/// No reply → network; 401 "token_expired" → tokenExpired; other 4xx → authFailed; else network.
SsoFailureCode ssoFailureOfHttp(const HttpError& error);
/// The sign-in screen's text for a failure, in the current language.
QString ssoFailureText(SsoFailureCode code);
/// The production API's host name, fixed when the application is built.
QString productionApiHost();
/// A base address whose host is not the production host ("" is not).
bool isNonProductionApi(const QString& base);
/// Never for an all-legacy configuration; else by the current API's address.
bool isNonProductionConfig(const ApiConfig& config);

/// Signs in from a hand-off file that another program wrote: reads and deletes
/// the file, checks it against the configuration, restores the account from
/// its token on the configured server, and only when every check passed
/// installs the token and a session built like a password sign-in's. Each
/// attempt leaves one line in the sign-in log, never with the token in it.
class SsoLogin {
public:
    using ReadOperation = std::function<SsoFilePayload()>;

    struct Options {
        /// Now, for the file's age checks.
        SsoFileReader::Clock clock = &DateTime::nowUtc;
        SsoLog log{};
        qint64 processId = 0;  ///< 0: this process
    };

    explicit SsoLogin(ProviderContainer& container);
    SsoLogin(ProviderContainer& container, Options options);

    /// Signs in from the file at `path`; true when signed in. Never throws.
    QCoro::Task<bool> run(QString path);
    /// The same with any read operation (which throws SsoFailure).
    QCoro::Task<bool> _run(ReadOperation read);

private:
    void _applySession(const SsoFilePayload& payload, const AuthResult& result);
    void _remember(const AuthResult& result);
    void _write(const QString& result, const std::optional<SsoFilePayload>& payload,
                const std::optional<AuthResult>& auth) const;
    void _finish(const std::optional<SsoFailureCode>& failure);

    ProviderContainer& _container;
    std::weak_ptr<void> _alive;
    Options _options;
};

/// Puts the real hand-off sign-in and the auto-selected store into the
/// shell's hooks.
void installSsoLoginHooks(ShellNeighbours& hooks, ProviderContainer& container);

}  // namespace vyk
