#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace vyk {

/// Which error keys a rejected save maps to.
enum class SaveEntityKind { order = 0, invoice = 1 };

/// Outcome of a remote save of a sale document. The upload queue reads the
/// flags to decide whether to retry, to give the document a new id or to
/// renew its code.
struct SaveResult {
    bool ok = false;
    std::optional<QString> message{};  ///< server message or a "pos_error_" key
    std::optional<std::int64_t> entityId{};
    bool duplicateId = false;    ///< retry under a new document id
    bool duplicateCode = false;  ///< retry with a renewed document code
    bool retriable = true;
    std::optional<QString> remoteId{};
    std::optional<QString> remoteCode{};

    /// Plain success.
    static const SaveResult& success();

    /// The result of the entity id a legacy save returns: above 0 or -99 is
    /// success; other ids are rejections whose message is
    /// "EntityId=<id> — <reason>"; no id at all is a retriable failure.
    static SaveResult fromEntityId(std::optional<std::int64_t> entityId, SaveEntityKind kind,
                                   const std::optional<QString>& message = std::nullopt);

    /// The error key of a rejected save.
    static QString _errorFor(std::int64_t entityId, SaveEntityKind kind);
};

}  // namespace vyk
