/*
 * Collects accepted invoices and settles them together. add() only stores in memory; commit()
 * takes over the whole list, lets each document adopt its server result and marks its queue row in
 * one transaction, and emits the events once that has succeeded.
 */
#include "data/sync/settle_batch.h"

#include "data/local/order_adoption.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/sync/sync_events.h"
#include "data/sync/sync_hub.h"
#include "domain/json.h"

namespace vyk {

struct SettleBatch::Settle {
    std::int64_t rowId;
    QString entityId;
    QString remoteId;
    std::optional<QString> remoteCode;
    QString queuedText;
    Json queuedParse;
};

SettleBatch::SettleBatch(db::PosDatabase& database, SyncQueue& queue, SyncHub& hub)
    : _database(database), _queue(queue), _hub(hub) {}

SettleBatch::~SettleBatch() = default;

void SettleBatch::add(std::int64_t rowId, QString entityId, QString remoteId, std::optional<QString> remoteCode,
                      QString queuedText, Json&& queuedParse) {
    _settles.push_back(
        std::make_unique<Settle>(Settle{rowId, std::move(entityId), std::move(remoteId), std::move(remoteCode),
                                        std::move(queuedText), std::move(queuedParse)}));
}

void SettleBatch::commit() {
    if (_settles.empty()) return;
    // Taken out of the member first: a failing transaction then drops these settles, and a
    // listener that calls add() during the loop below fills a new list instead of changing the one
    // being walked.
    std::vector<std::unique_ptr<Settle>> settles = std::move(_settles);
    _settles.clear();
    // Settling may be lost in a power cut: the invoice is then sent again and
    // the server answers with the copy it holds.
    _database.relaxedTransaction([&] {
        OrderAdoption adoption(_database);
        for (const auto& settle : settles) {
            // Without a remote id there is nothing to adopt: the row is only marked synced, and
            // the loop below tells no event for it.
            if (!settle->remoteId.isEmpty()) {
                adoption.attachRemoteResult(settle->entityId, settle->remoteCode, json::fromQString(settle->remoteId),
                                            settle->queuedText, std::move(settle->queuedParse));
            }
            _queue.markSynced(settle->rowId);
        }
    });
    for (const auto& settle : settles) {
        if (settle->remoteId.isEmpty()) continue;
        emit _hub.invoiceCodeAdopted(InvoiceCodeAdopted{settle->entityId, settle->remoteId, settle->remoteCode});
    }
}

}  // namespace vyk
