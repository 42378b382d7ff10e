#include "application/restaurant/pending_order_edits.h"

#include <utility>

namespace vyk {

void keepStoredFields(const SaleDocument& stored, SaleDocument& edited) {
    edited.version = stored.version;
    edited.code = stored.code;
    edited.posToken = stored.posToken;
    if (stored.remoteId) edited.remoteId = stored.remoteId;
}

void PendingOrderEdits::edit(const SaleDocument& order) {
    Pending& pending = _byOrder[order.id];
    pending.order = order;
    pending.revision = ++_revisions;
}

std::optional<PendingOrderEdits::Taken> PendingOrderEdits::toStore(const QString& orderId) const {
    const auto it = _byOrder.find(orderId);
    if (it == _byOrder.end()) return std::nullopt;
    return Taken{it->second.order, it->second.revision};
}

void PendingOrderEdits::stored(const QString& orderId, std::uint64_t revision, const SaleDocument& stored) {
    const auto it = _byOrder.find(orderId);
    if (it == _byOrder.end()) return;
    if (it->second.revision == revision) {
        _byOrder.erase(it);
        return;
    }
    // Edited while it saved: that copy is the next to store, on this version.
    keepStoredFields(stored, it->second.order);
    it->second.failed = false;
}

std::vector<QString> PendingOrderEdits::ordersOnTable(const QString& tableId) const {
    std::vector<QString> orders;
    for (const auto& [orderId, pending] : _byOrder)
        if (pending.order.tableId == tableId) orders.push_back(orderId);
    return orders;
}

void PendingOrderEdits::failed(const QString& orderId) {
    const auto it = _byOrder.find(orderId);
    if (it != _byOrder.end()) it->second.failed = true;
}

void PendingOrderEdits::drop(const QString& orderId) {
    _byOrder.erase(orderId);
}

bool PendingOrderEdits::unsaved(const QString& orderId) const {
    const auto it = _byOrder.find(orderId);
    return it != _byOrder.end() && it->second.failed;
}

std::optional<SaleDocument> PendingOrderEdits::adopt(const QString& orderId, std::int64_t version) {
    const auto it = _byOrder.find(orderId);
    if (it == _byOrder.end()) return std::nullopt;
    if (it->second.order.version != version) {
        _byOrder.erase(it);
        return std::nullopt;
    }
    return it->second.order;
}

}  // namespace vyk
