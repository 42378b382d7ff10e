#include "data/local/queue_payload_keys.h"

#include "data/local/sql_database.h"
#include "domain/sale/sale_document.h"

namespace vyk {

QueuePayloadKeys QueuePayloadKeys::of(const SaleDocument& document) {
    return {document.code, document.sessionId, document.customerId};
}

namespace db::queue_payload_keys {

namespace {

/// The columns set from the row's payload as SQLite reads it: a key's text,
/// null for any other value and for a payload that is not JSON (the look-ups
/// bind text, which no number or null in the payload ever equalled).
QString textOfPayloadKey(const char* path) {
    return QStringLiteral("CASE WHEN json_valid(payload) THEN CASE json_type(payload, '%1') WHEN 'text' "
                          "THEN json_extract(payload, '%1') END END")
        .arg(QLatin1String(path));
}

const QString kSetFromPayload = QStringLiteral("order_code = ") + textOfPayloadKey("$.orderCode") +
                                QStringLiteral(", session_id = ") + textOfPayloadKey("$.sessionId") +
                                QStringLiteral(", customer_id = ") + textOfPayloadKey("$.customerId");

}  // namespace

void createTriggers(SqlDatabase& database) {
    // A row written with its keys (a sale document's) keeps them; one
    // written without any has them read from its payload.
    database.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS sync_queue_keys_on_insert AFTER INSERT ON "
                                    "sync_queue WHEN NEW.order_code IS NULL AND NEW.session_id IS NULL "
                                    "AND NEW.customer_id IS NULL BEGIN UPDATE sync_queue SET ") +
                     kSetFromPayload + QStringLiteral(" WHERE id = NEW.id; END"));
    database.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS sync_queue_keys_on_payload AFTER UPDATE OF "
                                    "payload ON sync_queue BEGIN UPDATE sync_queue SET ") +
                     kSetFromPayload + QStringLiteral(" WHERE id = NEW.id; END"));
}

void fillFromPayloads(SqlDatabase& database) {
    // Sent rows are never asked for by these keys: the member-point nets
    // count sent invoices only from a mark taken later, which covers rows
    // queued after it or waiting when it was taken. Leaving them out keeps
    // the upgrade of a file with years of sales short.
    database.execute(QStringLiteral("UPDATE sync_queue SET ") + kSetFromPayload +
                     QStringLiteral(" WHERE sync_status <> 'SUCCESS'"));
}

}  // namespace db::queue_payload_keys

}  // namespace vyk
