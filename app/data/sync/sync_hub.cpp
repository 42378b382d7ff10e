/*
 * Draws the tokens of both guards from one counter, so a late end call with an old token cannot
 * clear a newer registration; 0 means free.
 */
#include "data/sync/sync_hub.h"

#include "data/local/pos_database.h"

namespace vyk {

SyncHub& SyncHub::of(db::PosDatabase& database) {
    return database.syncHub();
}

std::uint64_t SyncHub::begin(std::uint64_t& slot) {
    if (slot != 0) return 0;
    slot = _nextToken++;
    return slot;
}

void SyncHub::endDrain(std::uint64_t token) {
    if (token == 0 || _drain != token) return;
    _drain = 0;
    emit drainFinished();
}

void SyncHub::endCustomerPush(std::uint64_t token) {
    if (token != 0 && _customerPush == token) _customerPush = 0;
}

}  // namespace vyk
