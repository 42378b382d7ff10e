#pragma once

#include <cstdint>

#include <QObject>

#include "data/sync/sync_events.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// What every upload service built on one database shares: the single-flight
/// guards of the queue drain and of the customer upload, and the event
/// channels. It belongs to the database object, so an engine rebuilt on the
/// same database meets the same guards and the same listeners.
class SyncHub : public QObject {
    Q_OBJECT
public:
    /// The hub of `database`, made on first use; it lives as long as the database.
    static SyncHub& of(db::PosDatabase& database);

    bool drainInFlight() const { return _drain != 0; }
    /// Registers a drain; gives its token (0 when one is already in flight).
    std::uint64_t beginDrain() { return begin(_drain); }
    /// Clears the registration when it still holds `token`, and tells waiters.
    void endDrain(std::uint64_t token);

    bool customerPushInFlight() const { return _customerPush != 0; }
    std::uint64_t beginCustomerPush() { return begin(_customerPush); }
    void endCustomerPush(std::uint64_t token);

signals:
    void invoiceCodeAdopted(const vyk::InvoiceCodeAdopted& event);
    void orderCodeAdopted(const vyk::OrderCodeAdopted& event);
    void syncRejected(const vyk::SyncRejected& event);
    /// A drain ended (its registration is already cleared).
    void drainFinished();

private:
    std::uint64_t begin(std::uint64_t& slot);

    std::uint64_t _drain = 0;
    std::uint64_t _customerPush = 0;
    std::uint64_t _nextToken = 1;
};

}  // namespace vyk
