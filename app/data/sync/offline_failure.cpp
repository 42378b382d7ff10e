#include "data/sync/offline_failure.h"

#include "data/remote/http_error.h"

namespace vyk {

std::optional<HttpErrorKind> offlineKindOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        if (httpError.isOffline()) return httpError.kind();
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace vyk
