/*
 * Maps the server's status word to the enum by exact, case-sensitive comparison, so "Created" or
 * an empty text ends up as error.
 */
#include "domain/gateway/customer_upload_result.h"

namespace vyk {

CustomerUploadStatus CustomerUploadResult::statusFromText(const QString& text) {
    if (text == u"created") return CustomerUploadStatus::created;
    if (text == u"exists") return CustomerUploadStatus::exists;
    if (text == u"id_conflict") return CustomerUploadStatus::idConflict;
    if (text == u"invalid") return CustomerUploadStatus::invalid;
    return CustomerUploadStatus::error;
}

}  // namespace vyk
