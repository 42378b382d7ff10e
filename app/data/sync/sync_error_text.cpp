/*
 * Rethrows a stored exception to read it, since an exception_ptr cannot be inspected directly;
 * both functions need a non-null pointer, because rethrowing a null one is undefined.
 */
#include "data/sync/sync_error_text.h"

#include "data/remote/http_error.h"

namespace vyk {

QString syncErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::optional<HttpErrorKind> offlineKindOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& httpError) {
        if (httpError.isOffline()) return httpError.kind();
    } catch (...) {
    }
    // An HTTP error that is not offline also ends here.
    return std::nullopt;
}

}  // namespace vyk
