#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "data/remote/http_interceptor.h"

namespace vyk {

class HttpClient;

/// One running token refresh that any number of failed requests wait for.
class TokenRefreshFlight : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return _done; }
    const std::optional<QString>& result() const { return _result; }
    void finish(std::optional<QString> token) {
        _result = std::move(token);
        _done = true;
        emit finished();
    }

signals:
    void finished();

private:
    bool _done = false;
    std::optional<QString> _result;
};

/// The last link of the current API client. On a 401 whose body "code" is
/// "token_expired" it gets a new token once for every request waiting on it
/// (POST "auth/refresh" with the old token) and repeats each failed request
/// once with it; on any other 401 for the current token it raises the
/// session-rejected flag. Requests marked "vyk.auth.refreshed" (the refresh
/// call and every repeat) are never refreshed again.
class TokenRefreshInterceptor : public HttpInterceptor {
public:
    using TokenReader = std::function<std::optional<QString>()>;
    using TokenWriter = std::function<void(const std::optional<QString>&)>;

    /// `client` is the client this interceptor belongs to (held weakly: the
    /// client owns its interceptors).
    TokenRefreshInterceptor(std::weak_ptr<HttpClient> client, TokenReader readToken, TokenWriter storeToken,
                            std::function<void()> onSessionRejected);
    ~TokenRefreshInterceptor() override;

    QCoro::Task<HttpErrorOutcome> onError(HttpError error) override;

    /// Whether a refresh call is running now.
    bool isRefreshing() const { return _inFlight != nullptr; }

private:
    QCoro::Task<> refresh(QString old, std::shared_ptr<TokenRefreshFlight> flight);
    void rejectSession();

    std::weak_ptr<HttpClient> _client;
    TokenReader _readToken;
    TokenWriter _storeToken;
    std::function<void()> _onSessionRejected;

    std::shared_ptr<TokenRefreshFlight> _inFlight;
    std::optional<QString> _lastRefreshedFrom;
    std::optional<QString> _lastRefreshedTo;
    std::optional<QString> _refusedToken;
};

}  // namespace vyk
