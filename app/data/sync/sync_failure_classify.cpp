// Sorting of the errors a push raises into stored reasons.
#include <exception>

#include "data/remote/http_error.h"
#include "data/sync/sync_backoff.h"
#include "domain/errors/operation_timeout.h"

namespace vyk {

namespace {

// Sets both flags, so a request that got no answer is transient; timeouts raised outside HTTP
// share this result.
SyncFailure networkFailure() {
    return {.network = true, .reason = SyncBackoff::kNetworkUnavailable, .transient = true};
}

// 404 counts as an outage beside the 5xx codes, so 503, 404 and 429 give a transient failure while
// 400 and 409 do not.
bool isServerOutageStatus(int status) {
    return status >= 500 || status == 404 || status == 408 || status == 425 || status == 429;
}

SyncFailure classifyHttp(const HttpError& error) {
    switch (error.kind()) {
        case HttpErrorKind::connectionTimeout:
        case HttpErrorKind::sendTimeout:
        case HttpErrorKind::receiveTimeout:
        case HttpErrorKind::connectionError:
            return networkFailure();
        case HttpErrorKind::unknown:
            // With a reply at hand the server was reached, so the error's own text becomes the
            // reason instead.
            if (!error.hasReply()) return networkFailure();
            break;
        case HttpErrorKind::badResponse: {
            const int status = error.statusCode();
            if (isServerOutageStatus(status)) {
                return {
                    .network = false,
                    .reason = SyncBackoff::kServerUnavailable + QStringLiteral(" — HTTP ") + QString::number(status),
                    .transient = true};
            }
            // A definite refusal: 422 is stored as "HTTP 422" and is not transient.
            return {.network = false, .reason = QStringLiteral("HTTP ") + QString::number(status), .transient = false};
        }
        case HttpErrorKind::badCertificate:
        case HttpErrorKind::cancel:
            break;
    }
    return {.network = false, .reason = QString::fromUtf8(error.what()), .transient = false};
}

}  // namespace

SyncFailure SyncBackoff::classify(const std::exception_ptr& error) {
    // Must come before the rethrow, which is undefined for a null pointer.
    if (!error) return {.network = false, .reason = QStringLiteral("unknown"), .transient = false};
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        // Handlers are tried in order, so the specific types stand before std::exception.
        return classifyHttp(httpError);
    } catch (const OperationTimeout&) {
        return networkFailure();
    } catch (const std::exception& other) {
        return {.network = false, .reason = QString::fromUtf8(other.what()), .transient = false};
    } catch (...) {
        return {.network = false, .reason = QStringLiteral("unknown error"), .transient = false};
    }
}

}  // namespace vyk
