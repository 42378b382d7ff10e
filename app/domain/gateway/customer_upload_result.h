#pragma once

#include <QString>

namespace vyk {

enum class CustomerUploadStatus { created, exists, idConflict, invalid, error };

/// Outcome of uploading one customer created on the device.
struct CustomerUploadResult {
    QString customerId{};
    CustomerUploadStatus status = CustomerUploadStatus::error;

    /// The server's "created", "exists", "id_conflict" or "invalid"; anything
    /// else is `error`.
    static CustomerUploadStatus statusFromText(const QString& text);
};

}  // namespace vyk
