#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vyk {

/// One cached picture as the index records it.
struct ProductImageEntry {
    QString v;  // the version text as the server reported it
    QString f;  // file name inside the account folder
    qint64 b = 0;
};

/// The cached pictures by product id, in the order the ids were first
/// recorded. Replacing an entry keeps its place. Removing leaves a gap that a
/// later compaction closes, so forgetting one of 50 000 pictures does not
/// shift or search the whole list.
class ProductImageEntries {
public:
    const ProductImageEntry* find(const QString& productId) const;
    bool contains(const QString& productId) const { return _positions.contains(productId); }
    /// Records the entry, at the end for a new id; gives the replaced one.
    std::optional<ProductImageEntry> assign(const QString& productId, ProductImageEntry entry);
    /// Removes and gives the product's entry, when it has one.
    std::optional<ProductImageEntry> take(const QString& productId);
    void clear();
    void reserve(qsizetype count);

    qsizetype size() const { return _positions.size(); }
    qint64 totalBytes() const { return _totalBytes; }
    /// The product ids in order.
    QStringList ids() const;

    /// Calls visit(productId, entry) for every entry, in order.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (const Slot& slot : _slots)
            if (slot.live) visit(slot.productId, slot.entry);
    }

private:
    struct Slot {
        QString productId;
        ProductImageEntry entry;
        bool live = true;
    };
    void compactWhenSparse();

    std::vector<Slot> _slots;
    QHash<QString, qsizetype> _positions;  // product id → index in _slots
    qsizetype _gaps = 0;
    qint64 _totalBytes = 0;
};

}  // namespace vyk
