/*
 * Sorts the entity id of a save into missing, accepted or rejected and builds the matching
 * SaveResult. For a rejected id the reason comes from the given message or else from an error key,
 * while the flags come from the id and kind alone, so the message text never affects them.
 */
#include "domain/gateway/save_result.h"

namespace vyk {

namespace {
constexpr std::int64_t kAcceptedAnyway = -99;
}

const SaveResult& SaveResult::success() {
    static const SaveResult result{.ok = true};
    return result;
}

SaveResult SaveResult::fromEntityId(std::optional<std::int64_t> entityId, SaveEntityKind kind,
                                    const std::optional<QString>& message) {
    if (!entityId) {
        // The other fields keep their defaults, so retriable stays true and entityId stays empty.
        return SaveResult{.ok = false, .message = message.value_or(QStringLiteral("pos_error_entity_id_unreadable"))};
    }
    const std::int64_t id = *entityId;
    if (id > 0 || id == kAcceptedAnyway) return SaveResult{.ok = true, .message = message, .entityId = id};

    // A blank message counts as none: invoice id -3 with "  " gives "EntityId=-3 —
    // pos_error_duplicate_invoice_code".
    const QString reason = message && !message->trimmed().isEmpty() ? *message : _errorFor(id, kind);
    // Codes differ by kind: -1 is a duplicate code for an order but a rejected pair for an
    // invoice.
    const bool duplicateCode = kind == SaveEntityKind::invoice ? id == -3 : id == -1;
    return SaveResult{
        .ok = false,
        .message = QStringLiteral("EntityId=") + QString::number(id) + QStringLiteral(" \u2014 ") + reason,
        .entityId = id,
        .duplicateId = id == -2,
        .duplicateCode = duplicateCode,
        .retriable = id == -2,
    };
}

QString SaveResult::_errorFor(std::int64_t entityId, SaveEntityKind kind) {
    if (kind == SaveEntityKind::order) {
        switch (entityId) {
            case 0:
                return QStringLiteral("pos_error_pair_rejected");
            case -1:
                return QStringLiteral("pos_error_duplicate_order_code");
            case -2:
                return QStringLiteral("pos_error_duplicate_order_id");
            default:
                return QStringLiteral("pos_error_order_rejected");
        }
    }
    // An invoice id of 0 has no case here and gets the general key.
    switch (entityId) {
        case -1:
            return QStringLiteral("pos_error_pair_rejected");
        case -2:
            return QStringLiteral("pos_error_duplicate_invoice_id");
        case -3:
            return QStringLiteral("pos_error_duplicate_invoice_code");
        default:
            return QStringLiteral("pos_error_invoice_rejected");
    }
}

}  // namespace vyk
