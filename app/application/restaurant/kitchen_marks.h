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

/// Whether `lines` hold a line with the id `id`.
bool holdsLine(const std::vector<SaleLine>& lines, const QString& id);

/// Puts the marks of `marks` on `order`, the very copy they were printed
/// from, edited meanwhile by the screen that holds it: each line the print
/// sent takes the quantity the kitchen has now, even above the quantity left
/// (the rest is a pending cancellation), and a sent line that was removed
/// meanwhile becomes a kitchen-cancelled entry; the cancellations the print
/// sent leave. The other lines keep their marks.
void copyKitchenMarks(SaleDocument& order, const KitchenMarks& marks);

/// Keeps the part of `line` taken off while a ticket that holds it prints
/// (the line going down to `quantity`) among the order's kitchen
/// cancellations, as a removal is kept: the kitchen may get it by the time
/// the print ends. The print's marks give it what the kitchen got beyond
/// what the line orders, on whichever version of the order they meet, so
/// the next Send cancels it; nothing when the kitchen got no more.
void keepReducedWhilePrinting(SaleDocument& order, const SaleLine& line, const Decimal& quantity);

/// The marks of prints that could not be stored yet, while their saves are
/// tried again: the kitchen has those tickets, so a Send meanwhile puts the
/// marks on its order before printing and does not print them twice.
///
/// They are kept in the order they printed and put on an order in that
/// order: a later print of a line was made on a copy that had the earlier
/// ones' marks, so an earlier print's marks met alone on a version that has
/// the later ones would undo them (a cancellation tried again after the
/// dish was ordered and printed again).
class UnsavedKitchenMarks {
public:
    void add(std::shared_ptr<const KitchenMarks> marks);
    void remove(const std::shared_ptr<const KitchenMarks>& marks);
    bool contains(const std::shared_ptr<const KitchenMarks>& marks) const;
    bool empty() const { return _marks.empty(); }
    /// Puts every unsaved print's marks on `order`, in print order; true
    /// when it changed.
    bool applyTo(SaleDocument& order) const;
    /// Puts on `order` the marks of the unsaved prints it holds (and can
    /// keep), in print order, with `marks` among them; true when it changed.
    bool applyHeldTo(SaleDocument& order, const std::shared_ptr<const KitchenMarks>& marks) const;
    /// The last unsaved print after `marks` that sent one of the lines it
    /// sent (`marks` itself when none did): storing the copy that holds that
    /// print's marks stores the earlier ones with them.
    std::shared_ptr<const KitchenMarks> latestOver(const std::shared_ptr<const KitchenMarks>& marks) const;
    /// Forgets the prints whose marks `saved`, an order just stored, holds:
    /// those that the unsaved prints from them on, put on it in order, leave
    /// as it is.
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
