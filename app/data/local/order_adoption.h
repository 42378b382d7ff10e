#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "domain/json_fwd.h"

namespace vyk {

namespace db {
class SqlDatabase;
}

/// What the terminal knows of a stored document's server twin.
struct KnownRemote {
    std::optional<QString> code;  ///< the stored code
    QString remoteId;             ///< the server's id (not empty)
};

/// Carries ids and codes that the server assigned or refused into the stored
/// documents (table orders) and the queued payloads that still wait (table
/// sync_queue). Payload rewrites change only the keys named and keep every
/// other key as it was.
class OrderAdoption {
public:
    explicit OrderAdoption(db::SqlDatabase& database);

    /// The code (absent = "") upper-cased begins with "DH"; no trimming.
    static bool isOrderCode(const std::optional<QString>& code);
    /// The key's value in a payload when it is non-empty text; otherwise, and
    /// with a warning when the payload is not a JSON object, nothing.
    static std::optional<QString> payloadField(const QString& payload, const char* key);

    /// The stored remote id and code of a document of the wanted kind (true =
    /// order), when its payload holds a non-empty "remoteId" text (not
    /// trimmed). A stored payload that is not a JSON object reads as unknown,
    /// with a warning.
    std::optional<KnownRemote> knownRemote(const QString& documentId, bool wantOrder);
    /// Nothing when the document is not stored; else whether its code is an order code.
    std::optional<bool> storedIsOrder(const QString& documentId);
    /// The stored "disp_status", nothing when not stored.
    std::optional<QString> storedDispStatus(const QString& documentId);
    /// Another stored document carries exactly this code (case-sensitive).
    bool isDocCodeTaken(const QString& code, const QString& ignoreDocumentId);

    /// Unsent "Invoice" rows whose "refTransactionCode" is exactly `oldCode`
    /// get `newCode`, in the queue and in their stored documents.
    void rewriteSourceOrderCode(const QString& oldCode, const QString& newCode);
    /// Unsent "OrderCancel" rows of the document get the remote id, and the
    /// server code when it is not empty.
    void attachRemoteToPendingCancels(const QString& documentId, const QString& remoteId,
                                      const std::optional<QString>& serverCode);
    /// The same for unsent "Order" rows, leaving those that already carry a
    /// non-empty remote id.
    void attachRemoteToPendingOrders(const QString& documentId, const QString& remoteId,
                                     const std::optional<QString>& serverCode);
    /// The stored document takes the pushed payload's "remoteId" and the
    /// server code (when not empty), in its payload and its code column.
    void attachOrderRemoteResult(const QString& documentId, const std::optional<QString>& serverCode,
                                 const QString& pushedPayload);
    /// The same with the remote id given (nothing to decode).
    void attachRemoteResult(const QString& documentId, const std::optional<QString>& serverCode, const Json& remoteId);
    /// The same for a document whose stored payload is likely still the text
    /// it was queued with: when it is, `likelyParse` (that text decoded, taken
    /// over) is patched instead of decoding the stored copy again.
    void attachRemoteResult(const QString& documentId, const std::optional<QString>& serverCode, const Json& remoteId,
                            const QString& likelyText, Json&& likelyParse);
    /// In one transaction: the queue row, its stored document and (for an
    /// "Order" row) the document's unsent cancellations move to `newId`.
    void reassignSyncEntityId(std::int64_t queueRowId, const QString& newId, const QString& newPayload);
    /// In one transaction: the queue row and its stored document take `newCode`.
    void reassignSyncCode(std::int64_t queueRowId, const QString& newCode, const QString& newPayload);

    static const QString kDuplicateIdRegenerated;
    static const QString kDuplicateCodeRegenerated;

private:
    /// The stored document's payload with `change` applied, encoded again;
    /// nothing when no row has that id. Writes nothing.
    /// A `likelyText` equal to the stored text lets its parse stand in for
    /// decoding the stored text.
    std::optional<QString> patchOrderPayload(const QString& documentId, const std::function<void(Json&)>& change,
                                             const QString* likelyText = nullptr, Json* likelyParse = nullptr);
    void attachRemoteToPending(const QString& syncType, const QString& documentId, const QString& remoteId,
                               const std::optional<QString>& serverCode, bool keepExistingRemote);

    db::SqlDatabase& _db;
};

}  // namespace vyk
