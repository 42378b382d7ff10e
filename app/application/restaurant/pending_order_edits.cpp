/*
 * Keeps the newest unsaved copy of each edited table order, keyed by order id, and works out what
 * the answer to a save means for it. An edit replaces the copy and gives it a fresh revision; a
 * save takes copy and revision through toStore() and reports back through stored() or failed()
 * with what it took. Comparing revisions shows whether the order was edited while the save ran.
 * Copies whose save failed are remembered, so that a stored version met later can be recognised by
 * its content as this terminal's own write.
 */
#include "application/restaurant/pending_order_edits.h"

#include <algorithm>
#include <utility>

#include "data/remote/order_json_dto.h"

namespace vyk {

namespace {

/// How many saves without an answer are remembered per order.
constexpr std::size_t kUnansweredKept = 4;

/// The same order as the waiter left it, whatever the store filled in.
bool sameEdits(const SaleDocument& a, const SaleDocument& b) {
    // The JSON forms are compared with the store's stamps blanked on both sides, since a
    // successful save changes those even when the waiter's edits are identical.
    return a.id == b.id && OrderJsonDto::toJson(withoutStoreStamps(a)) == OrderJsonDto::toJson(withoutStoreStamps(b));
}

}  // namespace

// Takes the order by value, so blanking the fields leaves the caller's copy as it was.
SaleDocument withoutStoreStamps(SaleDocument order) {
    order.version = 0;
    order.code.reset();
    order.posToken = 0;
    order.remoteId.reset();
    order.updDttm.reset();
    return order;
}

void keepStoredFields(const SaleDocument& stored, SaleDocument& edited) {
    edited.version = stored.version;
    edited.code = stored.code;
    edited.posToken = stored.posToken;
    // A stored copy without a server id must not wipe one the edited copy already has.
    if (stored.remoteId) edited.remoteId = stored.remoteId;
}

// For an order already waiting, only the copy and its revision are replaced. The failed mark and
// the unanswered copies stay, so a save whose answer was lost can still be recognised after
// further edits.
void PendingOrderEdits::edit(const SaleDocument& order) {
    Pending& pending = _byOrder[order.id];
    pending.order = order;
    // One counter serves every order and is never set back, so a late answer to a save from before
    // drop() cannot match an entry made afterwards.
    pending.revision = ++_revisions;
    told();
}

std::optional<PendingOrderEdits::Taken> PendingOrderEdits::toStore(const QString& orderId) const {
    const auto it = _byOrder.find(orderId);
    if (it == _byOrder.end()) return std::nullopt;
    return Taken{it->second.order, it->second.revision};
}

void PendingOrderEdits::stored(const QString& orderId, std::uint64_t revision, const SaleDocument& stored) {
    const auto it = _byOrder.find(orderId);
    if (it == _byOrder.end()) return;
    // If a save took revision 5 and an edit made it 6 meanwhile, the answer for 5 must not erase
    // the entry, or that edit would be lost.
    if (it->second.revision == revision) {
        _byOrder.erase(it);
        told();
        return;
    }
    // Edited while it saved: that copy is the next to store, on this version.
    keepStoredFields(stored, it->second.order);
    // The store has answered, so the order no longer counts as unsaved and the copies sent earlier
    // need no recognising.
    it->second.failed = false;
    it->second.unanswered.clear();
    told();
}

std::vector<QString> PendingOrderEdits::ordersOnTable(const QString& tableId) const {
    std::vector<QString> orders;
    for (const auto& [orderId, pending] : _byOrder)
        if (pending.order.tableId == tableId) orders.push_back(orderId);
    return orders;
}

void PendingOrderEdits::failed(const QString& orderId, const Taken& sent) {
    const auto it = _byOrder.find(orderId);
    // The entry may have been dropped while the save ran; a late failure must not bring it back.
    if (it == _byOrder.end()) return;
    it->second.failed = true;
    std::vector<Taken>& unanswered = it->second.unanswered;
    unanswered.push_back(sent);
    if (unanswered.size() > kUnansweredKept) unanswered.erase(unanswered.begin());
    told();
}

const PendingOrderEdits::Taken* PendingOrderEdits::unansweredStoring(const QString& orderId,
                                                                     const SaleDocument& current) const {
    const auto it = _byOrder.find(orderId);
    if (it == _byOrder.end() || current.id != orderId) return nullptr;
    const std::vector<Taken>& unanswered = it->second.unanswered;
    // The search runs from the newest copy back. If the same content was sent as revisions 1 and 3
    // and 3 still waits, matching 3 lets stored() forget the entry, where 1 would keep it waiting.
    const auto sent = std::find_if(unanswered.rbegin(), unanswered.rend(),
                                   [&](const Taken& taken) { return sameEdits(taken.order, current); });
    return sent == unanswered.rend() ? nullptr : &*sent;
}

bool PendingOrderEdits::storedUnanswered(const QString& orderId, const SaleDocument& current) {
    const Taken* sent = unansweredStoring(orderId, current);
    if (!sent) return false;
    const std::uint64_t revision = sent->revision;  // `stored` may let the entry go
    stored(orderId, revision, current);
    return true;
}

bool PendingOrderEdits::storedByUnanswered(const SaleDocument& current) const {
    return unansweredStoring(current.id, current) != nullptr;
}

void PendingOrderEdits::drop(const QString& orderId) {
    if (_byOrder.erase(orderId) > 0) told();
}

bool PendingOrderEdits::unsaved(const QString& orderId) const {
    const auto it = _byOrder.find(orderId);
    return it != _byOrder.end() && it->second.failed;
}

std::optional<SaleDocument> PendingOrderEdits::adopt(const SaleDocument& current) {
    auto it = _byOrder.find(current.id);
    if (it == _byOrder.end()) return std::nullopt;
    // On equal versions the edits were made on exactly this stored copy and are returned as they
    // are.
    if (it->second.order.version != current.version) {
        // Our own save, stored without an answer: what was edited since
        // goes on that version.
        if (storedUnanswered(current.id, current)) {
            // stored() may have erased the entry, which leaves the old iterator invalid, so it is
            // looked up again. An entry still there holds newer edits, now carrying the version of
            // `current`.
            it = _byOrder.find(current.id);
            if (it == _byOrder.end()) return std::nullopt;
            return it->second.order;
        }
        _byOrder.erase(it);
        told();
        return std::nullopt;
    }
    return it->second.order;
}

std::vector<PendingOrderEdits::Waiting> PendingOrderEdits::waiting() const {
    std::vector<Waiting> all;
    for (const auto& [orderId, pending] : _byOrder) {
        // An order edited but with no failed save behind it is left out.
        if (!pending.failed && pending.unanswered.empty()) continue;
        Waiting each{pending.order};
        for (const Taken& sent : pending.unanswered) each.unanswered.push_back(sent.order);
        all.push_back(std::move(each));
    }
    return all;
}

void PendingOrderEdits::restore(Waiting waiting) {
    const QString orderId = waiting.order.id;
    Pending& pending = _byOrder[orderId];
    pending.order = std::move(waiting.order);
    pending.revision = ++_revisions;
    pending.failed = true;
    pending.unanswered.clear();
    // A copy that differs from the edits gets a number unequal to theirs, so recognising it in
    // stored() keeps the edits waiting. The numbers are compared for equality only, so it does no
    // harm that an older copy gets a higher one.
    for (SaleDocument& sent : waiting.unanswered) {
        // The last copy sent may be the edits as they are: stored, nothing waits.
        const std::uint64_t revision = sameEdits(sent, pending.order) ? pending.revision : ++_revisions;
        pending.unanswered.push_back(Taken{std::move(sent), revision});
    }
}

}  // namespace vyk
