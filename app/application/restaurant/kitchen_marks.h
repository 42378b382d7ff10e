#pragma once

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QString>

#include "domain/sale/sale_document.h"

namespace vyk {

/// What one kitchen print wrote on the order it printed: the order as it
/// went to the printers, and as it came back with its lines marked sent.
/// The marks of the order itself that must outlive the screen the same way
/// (its provisional bill printed, a bank transfer kept for it) travel as
/// marks too, with no lines: stored with the order, tried until stored.
struct KitchenMarks {
    SaleDocument before;
    SaleDocument printed;

    /// The marks `mark` puts on `order` itself, without its lines.
    static KitchenMarks ofOrder(const SaleDocument& order, const std::function<void(SaleDocument&)>& mark);

    /// The ids of the lines this print sent (their marks changed).
    std::set<QString> sentLineIds() const;
    /// Whether `order` holds what was printed: the order itself (on any
    /// table) or the order its sent lines went into with a join, which keeps
    /// their ids.
    bool heldBy(const SaleDocument& order) const;
    /// Puts the marks on another version of the order, or on the order its
    /// lines were joined into: only the lines this print sent, so the marks
    /// that version brings of its own stay. True when anything changed.
    bool reapply(SaleDocument& order) const;
    /// Whether these marks keep a transfer with an order that keeps another
    /// one already (an order keeps one: this one is not kept there).
    bool transferRefusedBy(const SaleDocument& order) const;
};

/// Puts the marks of `marks` on `order`, the very copy they were printed
/// from, edited meanwhile by the screen that holds it: each line the print
/// sent takes the quantity the kitchen has now, even above the quantity left
/// (the rest is a pending cancellation), and a sent line that was removed
/// meanwhile becomes a kitchen-cancelled entry; the cancellations the print
/// sent leave. The other lines keep their marks.
void copyKitchenMarks(SaleDocument& order, const KitchenMarks& marks);

/// The marks of prints that could not be stored yet, while their saves are
/// tried again: the kitchen has those tickets, so a Send meanwhile puts the
/// marks on its order before printing and does not print them twice.
class UnsavedKitchenMarks {
public:
    void add(std::shared_ptr<const KitchenMarks> marks);
    void remove(const std::shared_ptr<const KitchenMarks>& marks);
    bool contains(const std::shared_ptr<const KitchenMarks>& marks) const;
    bool empty() const { return _marks.empty(); }
    /// Puts every unsaved print's marks on `order`; true when it changed.
    bool applyTo(SaleDocument& order) const;
    /// Forgets the prints whose marks `saved`, an order just stored, holds.
    void forgetStoredWith(const SaleDocument& saved);
    const std::vector<std::shared_ptr<const KitchenMarks>>& all() const { return _marks; }
    /// Told of the marks held after every change, to keep them where a
    /// restart finds them.
    void setJournal(std::function<void(const std::vector<std::shared_ptr<const KitchenMarks>>&)> journal) {
        _journal = std::move(journal);
    }

private:
    void told() const {
        if (_journal) _journal(_marks);
    }

    std::vector<std::shared_ptr<const KitchenMarks>> _marks;
    std::function<void(const std::vector<std::shared_ptr<const KitchenMarks>>&)> _journal;
};

}  // namespace vyk
