#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "data/local/sync_queue_table.h"

namespace vyk {

namespace db {
class SqlDatabase;
}

/// The position of the upload queue when a member's balance was read from
/// the server: the newest queue id, and which of the member's invoice rows
/// were still "PENDING" then.
struct LoyaltyQueueMark {
    std::int64_t lastQueueId = 0;
    std::set<std::int64_t> pendingIds;
};

/// Member-point movements of the invoices in the upload queue that the
/// server has not counted yet: the points an invoice earns minus the points
/// it spends, read from its queued payload.
class MemberPointNets {
public:
    explicit MemberPointNets(db::SqlDatabase& database);

    /// Earned − spent points of a completed invoice of this customer, or
    /// nothing (another customer, not completed, already holding a remote id
    /// unless `ignoreRemoteId`, or unreadable — the last with a warning).
    static std::optional<std::int64_t> loyaltyNetOfPayload(const QString& payload, const QString& customerId,
                                                           bool ignoreRemoteId = false);

    /// The net of the document's newest invoice row when the server accepted it.
    std::optional<std::int64_t> postedLoyaltyNet(const QString& documentId);
    /// The queue's position now, for the customer.
    LoyaltyQueueMark loyaltyQueueMark(const QString& customerId);
    /// The sum of the nets of the customer's waiting invoices, and, with a
    /// mark, of those accepted after it; rows of `exceptDocId` are left out.
    std::int64_t unsentLoyaltyNet(const QString& customerId, const std::optional<QString>& exceptDocId = std::nullopt,
                                  const std::optional<LoyaltyQueueMark>& since = std::nullopt);

private:
    struct InvoiceRow {
        std::int64_t id;
        QString entityId;
        QString syncStatus;
        QString payload;
    };
    /// The customer's "PENDING" invoice rows, and with a mark also the
    /// "SUCCESS" ones after it or pending at it, found by the customer id
    /// their payload names; loyaltyNetOfPayload checks each one again.
    std::vector<InvoiceRow> invoiceRowsOf(const QString& trimmedCustomerId, const LoyaltyQueueMark* since);

    db::SqlDatabase& _db;
};

}  // namespace vyk
