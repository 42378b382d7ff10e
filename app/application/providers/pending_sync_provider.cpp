#include "application/providers/pending_sync_provider.h"

#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/order_json_dto.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

std::vector<PendingSyncDoc> pendingDocs(db::PosDatabase& database, const std::optional<Session>& session) {
    std::vector<PendingSyncDoc> docs;
    for (const auto& row : SyncQueueInspection(database).unsyncedRows()) {
        PendingSyncDoc doc;
        doc.syncType = row.syncType;
        doc.entityId = row.entityId;
        doc.status = row.syncStatus;
        doc.attempts = row.attempts;
        doc.lastError = row.lastError;
        doc.nextAttemptAt = row.nextAttemptAt;
        try {
            const SaleDocument document = OrderJsonDto::decode(row.payload);
            doc.code = document.code;
            doc.amount = document.amount;
        } catch (...) {
            AppLog::warn(QStringLiteral("core"), QStringLiteral("pending sync doc payload unreadable"));
        }
        if (row.ownerAccountId) {
            const bool owned = session && SyncQueue::isOwnedBy(row, SyncOwner{session->accountId, session->username,
                                                                              session->locationId});
            if (!owned) doc.heldFor = row.ownerUserName.value_or(QString());
        }
        docs.push_back(std::move(doc));
    }
    return docs;
}

}  // namespace

const AsyncCell<std::vector<PendingSyncDoc>> pendingSyncProvider(
    "pendingSyncProvider",
    [](Ref ref) -> QCoro::Task<std::vector<PendingSyncDoc>> {
        auto database = ref.watch(databaseProvider);
        const auto session = ref.watch(sessionProvider).state();
        co_return pendingDocs(*database, session);
    },
    CellLifetime::autoDispose);

}  // namespace vyk
