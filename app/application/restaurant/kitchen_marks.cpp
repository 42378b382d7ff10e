#include "application/restaurant/kitchen_marks.h"

#include <algorithm>

#include "domain/sale/kitchen_printed.h"

namespace vyk {

namespace {

bool holdsLine(const std::vector<SaleLine>& lines, const QString& id) {
    return std::any_of(lines.begin(), lines.end(), [&](const SaleLine& line) { return line.id == id; });
}

SaleLine* lineWithId(std::vector<SaleLine>& lines, const QString& id) {
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const SaleLine& line) { return line.id == id; });
    return it == lines.end() ? nullptr : &*it;
}

/// A line the print sent that the order keeps among its cancellations
/// (removed while its ticket printed): it takes what the kitchen got of it,
/// to be cancelled there. True when it changed.
bool markRemovedWhilePrinting(std::vector<SaleLine>& cancelled, const SaleLine& done) {
    SaleLine* entry = lineWithId(cancelled, done.id);
    if (!entry) return false;
    if (done.printedQuantity > entry->printedQuantity) {
        entry->printedQuantity = done.printedQuantity;
        entry->kitchenPrinted = done.kitchenPrinted;
        return true;
    }
    return raisePrinterHolds(entry->kitchenPrinted, done.kitchenPrinted);
}

/// Lines removed while a ticket printed that the kitchen did not get: there
/// is nothing to cancel. True when any left.
bool dropRemovalsNotPrinted(std::vector<SaleLine>& cancelled, const SaleDocument& printed,
                            const std::set<QString>& sent) {
    return std::erase_if(cancelled, [&](const SaleLine& entry) {
               return !sent.contains(entry.id) && holdsLine(printed.details, entry.id) &&
                      mostHeldByAPrinter(entry) <= Decimal(0);
           }) > 0;
}

/// The marks of the order itself that `marks` wrote (its provisional bill
/// printed, a transfer kept for it), put on another version of that order
/// that lacks them. True when it changed.
bool reapplyOrderMarks(const KitchenMarks& marks, SaleDocument& order) {
    if (order.id != marks.printed.id) return false;
    bool changed = false;
    if (marks.printed.provisionalPrintedAt && !marks.before.provisionalPrintedAt && !order.provisionalPrintedAt) {
        order.provisionalPrintedAt = marks.printed.provisionalPrintedAt;
        changed = true;
    }
    if (marks.printed.keptTransfer && !marks.before.keptTransfer && !order.keptTransfer) {
        order.keptTransfer = marks.printed.keptTransfer;
        changed = true;
    }
    return changed;
}

/// No printer holds more of a line than it orders now: a print made before
/// part of the line was split off or paid counts only for what is left.
void capPrinterHolds(OrderedTextMap& held, const Decimal& quantity) {
    OrderedTextMap capped;
    for (const auto& [printer, text] : held) {
        const Decimal had = Decimal::tryParse(text).value_or(Decimal(0));
        capped.insert(printer, had > quantity ? quantity.toString() : text);
    }
    held = capped;
}

}  // namespace

KitchenMarks KitchenMarks::ofOrder(const SaleDocument& order, const std::function<void(SaleDocument&)>& mark) {
    SaleDocument before = order;
    before.details.clear();
    before.kitchenCancelled.clear();
    SaleDocument marked = before;
    mark(marked);
    return KitchenMarks{std::move(before), std::move(marked)};
}

std::set<QString> KitchenMarks::sentLineIds() const {
    std::set<QString> ids;
    for (const SaleLine& done : printed.details) {
        const auto was = std::find_if(before.details.begin(), before.details.end(),
                                      [&](const SaleLine& line) { return line.id == done.id; });
        if (was == before.details.end() || was->printedQuantity != done.printedQuantity ||
            was->kitchenPrinted != done.kitchenPrinted)
            ids.insert(done.id);
    }
    return ids;
}

bool KitchenMarks::heldBy(const SaleDocument& order) const {
    if (order.id == printed.id) return true;
    const std::set<QString> sent = sentLineIds();
    return std::any_of(sent.begin(), sent.end(), [&](const QString& id) { return holdsLine(order.details, id); });
}

bool KitchenMarks::reapply(SaleDocument& order) const {
    bool changed = reapplyOrderMarks(*this, order);
    const std::set<QString> sent = sentLineIds();
    for (const SaleLine& done : printed.details) {
        if (!sent.contains(done.id)) continue;
        const auto was = std::find_if(before.details.begin(), before.details.end(),
                                      [&](const SaleLine& line) { return line.id == done.id; });
        const Decimal from = was == before.details.end() ? Decimal(0) : was->printedQuantity;
        SaleLine* line = lineWithId(order.details, done.id);
        if (!line) {
            changed = markRemovedWhilePrinting(order.kitchenCancelled, done) || changed;
            continue;
        }
        Decimal mark = line->printedQuantity;
        if (done.printedQuantity >= from) {
            // Printed more: the kitchen has at least that much of what
            // the line still orders.
            mark = std::max(mark, std::min(done.printedQuantity, line->quantity));
        } else if (line->printedQuantity > done.printedQuantity) {
            // A cancellation printed: the kitchen holds that much less,
            // and a version that still counts it must not print it again.
            mark = std::max(done.printedQuantity, line->printedQuantity - (from - done.printedQuantity));
        }
        if (mark != line->printedQuantity) {
            line->printedQuantity = mark;
            changed = true;
        }
        // What each printer took of a change half delivered.
        OrderedTextMap held = mark == done.printedQuantity ? done.kitchenPrinted : line->kitchenPrinted;
        if (mark != done.printedQuantity) raisePrinterHolds(held, done.kitchenPrinted);
        capPrinterHolds(held, line->quantity);
        if (mark == line->quantity) held.clear();  // every printer has it
        if (held != line->kitchenPrinted) {
            line->kitchenPrinted = held;
            changed = true;
        }
    }
    changed = dropRemovalsNotPrinted(order.kitchenCancelled, printed, sent) || changed;
    const auto sentNow = [&](const SaleLine& cancelled) {
        return holdsLine(before.kitchenCancelled, cancelled.id) && !holdsLine(printed.kitchenCancelled, cancelled.id);
    };
    changed = std::erase_if(order.kitchenCancelled, sentNow) > 0 || changed;
    // A cancellation half delivered: the printers that printed it hold none.
    for (const SaleLine& done : printed.kitchenCancelled) {
        for (SaleLine& cancelled : order.kitchenCancelled) {
            if (cancelled.id != done.id || done.kitchenPrinted.isEmpty() || cancelled.kitchenPrinted == done.kitchenPrinted)
                continue;
            cancelled.kitchenPrinted = done.kitchenPrinted;
            changed = true;
        }
    }
    return changed;
}

bool KitchenMarks::transferRefusedBy(const SaleDocument& order) const {
    return printed.keptTransfer && !before.keptTransfer && order.keptTransfer &&
           order.keptTransfer->intentId != printed.keptTransfer->intentId;
}

void copyKitchenMarks(SaleDocument& order, const KitchenMarks& marks) {
    const std::set<QString> sent = marks.sentLineIds();
    for (const SaleLine& done : marks.printed.details) {
        if (!sent.contains(done.id)) continue;
        const auto holds = [&](const SaleLine& line) { return line.id == done.id; };
        const auto line = std::find_if(order.details.begin(), order.details.end(), holds);
        if (line != order.details.end()) {
            line->printedQuantity = done.printedQuantity;
            line->kitchenPrinted = done.kitchenPrinted;
            continue;
        }
        if (lineWithId(order.kitchenCancelled, done.id)) {
            markRemovedWhilePrinting(order.kitchenCancelled, done);
        } else {
            // Removed while its ticket printed: the kitchen has it to cancel.
            order.kitchenCancelled.push_back(done);
        }
    }
    dropRemovalsNotPrinted(order.kitchenCancelled, marks.printed, sent);
    std::erase_if(order.kitchenCancelled, [&](const SaleLine& cancelled) {
        return holdsLine(marks.before.kitchenCancelled, cancelled.id) &&
               !holdsLine(marks.printed.kitchenCancelled, cancelled.id);
    });
}

void UnsavedKitchenMarks::add(std::shared_ptr<const KitchenMarks> marks) {
    if (contains(marks)) return;
    _marks.push_back(std::move(marks));
    told();
}

void UnsavedKitchenMarks::remove(const std::shared_ptr<const KitchenMarks>& marks) {
    if (std::erase(_marks, marks) > 0) told();
}

bool UnsavedKitchenMarks::contains(const std::shared_ptr<const KitchenMarks>& marks) const {
    return std::find(_marks.begin(), _marks.end(), marks) != _marks.end();
}

bool UnsavedKitchenMarks::applyTo(SaleDocument& order) const {
    bool changed = false;
    for (const auto& marks : _marks) changed = marks->reapply(order) || changed;
    return changed;
}

void UnsavedKitchenMarks::forgetStoredWith(const SaleDocument& saved) {
    const auto stored = std::erase_if(_marks, [&](const std::shared_ptr<const KitchenMarks>& marks) {
        SaleDocument probe = saved;
        // A transfer the saved order could not keep is not stored with it.
        return marks->heldBy(saved) && !marks->transferRefusedBy(saved) && !marks->reapply(probe);
    });
    if (stored > 0) told();
}

}  // namespace vyk
