#pragma once

#include <optional>

#include <QString>

namespace vyk {

struct SaleDocument;

namespace db {
class SqlDatabase;
}

/// What a queued payload names that the queue's questions look rows up by:
/// the order code (waiting documents of an order), the work session (a shift
/// closing waits on its documents) and the customer (member-point nets).
/// Kept in the row's own columns so that replacing a large payload never
/// reads it through again; every answer is still checked on the payload.
struct QueuePayloadKeys {
    std::optional<QString> orderCode;
    std::optional<QString> sessionId;
    std::optional<QString> customerId;

    /// The keys of the payload the sale-document codec writes for `document`.
    static QueuePayloadKeys of(const SaleDocument& document);

    bool operator==(const QueuePayloadKeys&) const = default;
};

namespace db::queue_payload_keys {

/// Triggers that read the keys from the payload: for a row inserted without
/// any, and whenever a row's payload is written again.
void createTriggers(SqlDatabase& database);

/// Reads the keys of every row not yet sent from its payload: a file from
/// before the columns.
void fillFromPayloads(SqlDatabase& database);

}  // namespace db::queue_payload_keys

}  // namespace vyk
