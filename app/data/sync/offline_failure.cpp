/*
 * Sorts a caught exception by rethrowing it, so an unreachable server can be logged differently
 * from other failures.
 */
#include "data/sync/offline_failure.h"

#include "domain/exception_text.h"
#include "data/remote/http_error.h"
#include "domain/log.h"

namespace vyk {

// The pointer must hold an exception, since rethrowing a null one is undefined.
std::optional<HttpErrorKind> offlineKindOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        // An HttpError that is not offline falls through to the empty result.
        if (httpError.isOffline()) return httpError.kind();
    } catch (...) {
    }
    return std::nullopt;
}

void warnPullFailure(const QString& offline, const QString& failed, const std::exception_ptr& error) {
    const QString tag = QStringLiteral("sync");
    if (const auto kind = offlineKindOf(error)) {
        log::warn(tag, offline + httpErrorKindName(*kind));
    } else {
        log::warn(tag, failed, exceptionText(error));
    }
}

}  // namespace vyk
