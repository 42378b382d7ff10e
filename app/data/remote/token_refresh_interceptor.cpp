/*
 * Answers a 401 by renewing the bearer token and repeating the request, or by reporting the
 * session as rejected. onError compares the token the request carried with the one stored now; an
 * expired stored token starts a refresh, and requests failing meanwhile wait on that same flight.
 * The refresh stores the new token and hands it to the waiters, which resend through the client
 * with a mark that stops a second round. A rejection is reported only when the refused token is
 * still the stored one, so a late reply to an older token raises nothing.
 */
#include "data/remote/token_refresh_interceptor.h"

#include <QCoro/QCoroSignal>

#include "data/remote/http_client.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {


std::optional<QString> bearerOf(const HttpRequest& request) {
    const std::optional<QByteArray> header = request.headers.value("Authorization");
    if (!header || !header->startsWith("Bearer ")) return std::nullopt;
    return QString::fromUtf8(header->mid(7));
}

bool isTokenExpired(const HttpResponse& response) {
    const Json& code = json::member(response.data(), "code");
    return code.is_string() && code.get_ref<const std::string&>() == "token_expired";
}

}  // namespace

TokenRefreshInterceptor::TokenRefreshInterceptor(std::weak_ptr<HttpClient> client, TokenReader readToken,
                                                 TokenWriter storeToken, std::function<void()> onSessionRejected)
    : _client(std::move(client)),
      _readToken(std::move(readToken)),
      _storeToken(std::move(storeToken)),
      _onSessionRejected(std::move(onSessionRejected)) {}

TokenRefreshInterceptor::~TokenRefreshInterceptor() = default;

QCoro::Task<HttpErrorOutcome> TokenRefreshInterceptor::onError(HttpError error) {
    if (!error.response() || error.response()->statusCode != 401) co_return HttpErrorOutcome::next(std::move(error));

    // A path such as "/api/auth/login?lang=en" is cut to "api/auth/login", so the suffix test
    // below matches despite the query.
    QString path = error.request().path;
    if (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0) path.truncate(query);
    if (path.endsWith(QLatin1String("auth/login")) || path.endsWith(QLatin1String("auth/refresh")))
        co_return HttpErrorOutcome::next(std::move(error));

    std::optional<QString> sent = bearerOf(error.request());
    const std::optional<QString> current = _readToken ? _readToken() : std::nullopt;
    if (!sent || !current || current->isEmpty()) co_return HttpErrorOutcome::next(std::move(error));

    // A 401 with another code, or one answering a repeat already marked, skips the refresh and
    // goes straight to the rejection test at the end.
    if (isTokenExpired(*error.response()) && !error.request().isMarked(http_extra::authRefreshed)) {
        std::optional<QString> repeatWith;
        if (*sent == *current) {
            std::shared_ptr<TokenRefreshFlight> flight = _inFlight;
            if (!flight) {
                flight = std::make_shared<TokenRefreshFlight>();
                // Set before refresh() starts, because a refresh that ends without suspending
                // clears _inFlight itself; setting it afterwards would leave a finished flight
                // behind.
                _inFlight = flight;
                // Runs on its own; the flight tells every waiter its result.
                auto running = refresh(*current, flight);
            }
            // The flight may already have finished during the call above, and waiting for a signal
            // that has passed would never resume.
            if (!flight->isDone()) co_await qCoro(flight.get(), &TokenRefreshFlight::finished);
            repeatWith = flight->result();
        } else if (_lastRefreshedFrom && *sent == *_lastRefreshedFrom && _lastRefreshedTo &&
                   *current == *_lastRefreshedTo) {
            // This reply came after a refresh: it was sent with A, A has since been renewed to B
            // and B is still stored, so B is used without another refresh.
            repeatWith = current;
        }

        if (repeatWith) {
            const std::shared_ptr<HttpClient> client = _client.lock();
            if (!client) co_return HttpErrorOutcome::next(std::move(error));
            HttpRequest repeat = error.request();
            repeat.headers.set("Authorization", "Bearer " + repeatWith->toUtf8());
            repeat.extra.insert(QString(http_extra::authRefreshed), true);
            repeat.body = repeat.body.clone();  // a form body is sent once
            std::optional<HttpErrorOutcome> outcome;
            try {
                outcome = HttpErrorOutcome::resolve(co_await client->send(std::move(repeat)));
            } catch (const HttpError& repeatError) {
                // The caller gets the failure of the repeat in place of the first 401.
                outcome = HttpErrorOutcome::next(repeatError);
            }
            co_return std::move(*outcome);
        }

        // The stored token is read again because it may have changed during the wait; this reply
        // says nothing about a newer one.
        if (*sent != *current || (_readToken ? _readToken() : std::nullopt) != current)
            co_return HttpErrorOutcome::next(std::move(error));
        // Only a 401 to the refresh itself records a token here, so a refresh that failed through
        // the network does not by itself reject the session.
        sent = _refusedToken;
    }

    if (sent && *sent == *current) rejectSession();
    co_return HttpErrorOutcome::next(std::move(error));
}

void TokenRefreshInterceptor::rejectSession() {
    if (!_onSessionRejected) return;
    try {
        _onSessionRejected();
    } catch (const std::exception& failure) {
        log::warn(log::tag::auth, QStringLiteral("session rejected callback failed"), describeError(failure));
    }
}

QCoro::Task<> TokenRefreshInterceptor::refresh(QString old, std::shared_ptr<TokenRefreshFlight> flight) {
    std::optional<QString> result;
    // Holding the client keeps this interceptor alive until the flight lands.
    const std::shared_ptr<HttpClient> client = _client.lock();
    try {
        if (!client) throw std::runtime_error("the client is gone");
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("auth/refresh");
        request.headers.set("Authorization", "Bearer " + old.toUtf8());
        request.extra.insert(QString(http_extra::authRefreshed), true);
        const HttpResponse reply = co_await client->send(std::move(request));

        const Json& token = json::member(reply.data(), "token");
        if (!token.is_string() || token.get_ref<const std::string&>().empty()) {
            log::warn(log::tag::auth, QStringLiteral("token refresh returned no token"));
        } else if ((_readToken ? _readToken() : std::nullopt) != old) {
            // Signed out or signed in again meanwhile: the new token is dropped.
        } else {
            const QString fresh = QString::fromStdString(token.get_ref<const std::string&>());
            if (_storeToken) _storeToken(fresh);
            _lastRefreshedFrom = old;
            _lastRefreshedTo = fresh;
            log::info(log::tag::auth, QStringLiteral("token refreshed after 401"));
            result = fresh;
        }
    } catch (const HttpError& failure) {
        log::warn(log::tag::auth, QStringLiteral("token refresh failed"), describeError(failure));
        if (failure.statusCode() == 401) _refusedToken = old;
    } catch (const std::exception& failure) {
        log::warn(log::tag::auth, QStringLiteral("token refresh failed"), describeError(failure));
    }
    // Cleared before the waiters are told, so that a request failing from then on starts a new
    // flight instead of joining the finished one.
    if (_inFlight == flight) _inFlight.reset();
    // The failures caught above also end here, with an empty result, so waiting requests resume
    // and pass on their own 401.
    flight->finish(result);
}

}  // namespace vyk
