/*
 * Keeps picture entries in a list ordered by first recording, with a hash from product id to list
 * index for lookup. assign() and take() update the list, the hash and the byte total together. A
 * removal leaves a dead slot behind, and compactWhenSparse() later rebuilds the list and corrects
 * the indexes.
 */
#include "data/images/product_image_entries.h"

#include <utility>

namespace vyk {

// The pointer aims into the slot list, so use it before the next assign(), take() or clear(),
// which may move or drop the entry.
const ProductImageEntry* ProductImageEntries::find(const QString& productId) const {
    auto found = _positions.constFind(productId);
    if (found == _positions.constEnd()) return nullptr;
    return &_slots[size_t(*found)].entry;
}

std::optional<ProductImageEntry> ProductImageEntries::assign(const QString& productId, ProductImageEntry entry) {
    _totalBytes += entry.b;
    auto found = _positions.constFind(productId);
    if (found != _positions.constEnd()) {
        ProductImageEntry& current = _slots[size_t(*found)].entry;
        // Replacing a 100-byte entry with an 80-byte one adds 80 and then takes off 100, so the
        // total falls by 20.
        _totalBytes -= current.b;
        return std::exchange(current, std::move(entry));
    }
    _positions.insert(productId, qsizetype(_slots.size()));
    _slots.push_back(Slot{productId, std::move(entry)});
    return std::nullopt;
}

std::optional<ProductImageEntry> ProductImageEntries::take(const QString& productId) {
    auto found = _positions.find(productId);
    if (found == _positions.end()) return std::nullopt;
    Slot& slot = _slots[size_t(*found)];
    _positions.erase(found);
    slot.live = false;
    slot.productId.clear();
    ++_gaps;
    _totalBytes -= slot.entry.b;
    // Moved out before the compaction, which replaces the list and leaves `slot` dangling.
    ProductImageEntry taken = std::move(slot.entry);
    compactWhenSparse();
    return taken;
}

void ProductImageEntries::compactWhenSparse() {
    // Closing the gaps costs one walk over the list; doing it only once they
    // are the larger half keeps each removal cheap on average.
    if (_gaps < 64 || _gaps * 2 < qsizetype(_slots.size())) return;
    // With 100 slots, the 64th gap gets here and 36 slots are kept.
    std::vector<Slot> kept;
    kept.reserve(_slots.size() - size_t(_gaps));
    for (Slot& slot : _slots) {
        if (!slot.live) continue;
        _positions[slot.productId] = qsizetype(kept.size());
        kept.push_back(std::move(slot));
    }
    _slots = std::move(kept);
    _gaps = 0;
}

void ProductImageEntries::clear() {
    _slots.clear();
    _positions.clear();
    _gaps = 0;
    _totalBytes = 0;
}

void ProductImageEntries::reserve(qsizetype count) {
    _slots.reserve(size_t(count));
    _positions.reserve(count);
}

QStringList ProductImageEntries::ids() const {
    QStringList ids;
    ids.reserve(size());
    for (const Slot& slot : _slots)
        if (slot.live) ids.append(slot.productId);
    return ids;
}

}  // namespace vyk
