#include "application/restaurant/kitchen_marks.h"

#include <algorithm>

#include "application/restaurant/kitchen_claims.h"
#include "domain/sale/kitchen_printed.h"

namespace vyk {

bool holdsLine(const std::vector<SaleLine>& lines, const QString& id) {
    return std::any_of(lines.begin(), lines.end(), [&](const SaleLine& line) { return line.id == id; });
}

namespace {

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

/// The kitchen cancellations a line's part taken off while a ticket printed
/// takes: the line's id and a number.
QString reducedPartPrefix(const QString& lineId) {
    return lineId + QStringLiteral("/reduced/");
}

/// The parts of the line `lineId` taken off while the print of `marks` ran:
/// on neither the order that went to the printers nor the one that came back.
std::vector<SaleLine*> reducedWhilePrinting(std::vector<SaleLine>& cancelled, const KitchenMarks& marks,
                                            const QString& lineId) {
    std::vector<SaleLine*> parts;
    const QString prefix = reducedPartPrefix(lineId);
    for (SaleLine& entry : cancelled) {
        if (entry.id.startsWith(prefix) && !holdsLine(marks.before.kitchenCancelled, entry.id) &&
            !holdsLine(marks.printed.kitchenCancelled, entry.id))
            parts.push_back(&entry);
    }
    return parts;
}

Decimal heldByParts(const std::vector<SaleLine*>& parts) {
    Decimal held;
    for (const SaleLine* part : parts) held += part->printedQuantity;
    return held;
}

/// What the kitchen got of a line beyond what the line counts goes to the
/// parts taken off while it printed, each up to what it took off: the next
/// Send cancels it. True when it changed.
bool markReducedWhilePrinting(const std::vector<SaleLine*>& parts, Decimal beyond) {
    bool changed = false;
    for (SaleLine* part : parts) {
        if (beyond <= Decimal(0)) break;
        const Decimal held = std::min(part->quantity, beyond);
        if (held > part->printedQuantity) {
            part->printedQuantity = held;
            changed = true;
        }
        beyond -= part->printedQuantity;
    }
    return changed;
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
    // The print is through: its claim leaves with its marks, on the order
    // printed or the one its lines were joined into.
    changed = KitchenClaims::releaseEnded(order, before, printed) || changed;
    const std::set<QString> sent = sentLineIds();
    for (const SaleLine& done : printed.details) {
        if (!sent.contains(done.id)) continue;
        const auto was = std::find_if(before.details.begin(), before.details.end(),
                                      [&](const SaleLine& line) { return line.id == done.id; });
        const Decimal from = was == before.details.end() ? Decimal(0) : was->printedQuantity;
        const std::vector<SaleLine*> parts = reducedWhilePrinting(order.kitchenCancelled, *this, done.id);
        SaleLine* line = lineWithId(order.details, done.id);
        if (!line) {
            // Reduced, then removed: the removal cancels what the parts
            // taken off before it do not.
            SaleLine rest = done;
            rest.printedQuantity = done.printedQuantity - std::min(heldByParts(parts), done.printedQuantity);
            changed = markRemovedWhilePrinting(order.kitchenCancelled, rest) || changed;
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
        // The line was reduced while the ticket printed: the kitchen has
        // more than it counts, to be cancelled.
        if (done.printedQuantity > mark)
            changed = markReducedWhilePrinting(parts, done.printedQuantity - mark) || changed;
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
    KitchenClaims::releaseEnded(order, marks.before, marks.printed);
    const std::set<QString> sent = marks.sentLineIds();
    // The parts of the printed lines taken off meanwhile: the line itself
    // keeps what the kitchen got beyond its quantity, or its removal does,
    // and a line the print did not reach has nothing to cancel.
    std::erase_if(order.kitchenCancelled, [&](const SaleLine& entry) {
        return mostHeldByAPrinter(entry) <= Decimal(0) &&
               std::any_of(marks.printed.details.begin(), marks.printed.details.end(),
                           [&](const SaleLine& done) { return entry.id.startsWith(reducedPartPrefix(done.id)); });
    });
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

void keepReducedWhilePrinting(SaleDocument& order, const SaleLine& line, const Decimal& quantity) {
    if (quantity >= line.quantity) return;
    const Decimal taken = line.quantity - quantity;
    const QString prefix = reducedPartPrefix(line.id);
    // Taken off again during the same print: one part, which the kitchen
    // has not been found to hold yet.
    for (SaleLine& part : order.kitchenCancelled) {
        if (part.id.startsWith(prefix) && mostHeldByAPrinter(part) <= Decimal(0)) {
            part.quantity += taken;
            part.issueQuantity = part.quantity;
            return;
        }
    }
    int number = 1;
    while (holdsLine(order.kitchenCancelled, prefix + QString::number(number))) ++number;
    SaleLine part = line;
    part.id = prefix + QString::number(number);
    part.quantity = taken;
    part.issueQuantity = taken;
    part.baseQuantity = line.quantity.isZero() ? taken : line.baseQuantity * taken / line.quantity;
    part.printedQuantity = Decimal(0);
    part.kitchenPrinted = OrderedTextMap{};
    order.kitchenCancelled.push_back(std::move(part));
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

bool UnsavedKitchenMarks::applyHeldTo(SaleDocument& order, const std::shared_ptr<const KitchenMarks>& marks) const {
    // A transfer the order could not keep is not put on it.
    const auto held = [&order](const KitchenMarks& each) {
        return each.heldBy(order) && !each.transferRefusedBy(order);
    };
    bool changed = false;
    for (const auto& each : _marks)
        if (held(*each)) changed = each->reapply(order) || changed;
    if (!contains(marks) && held(*marks)) changed = marks->reapply(order) || changed;
    return changed;
}

std::shared_ptr<const KitchenMarks> UnsavedKitchenMarks::latestOver(
    const std::shared_ptr<const KitchenMarks>& marks) const {
    const auto from = std::find(_marks.begin(), _marks.end(), marks);
    if (from == _marks.end()) return marks;
    const std::set<QString> sent = marks->sentLineIds();
    std::shared_ptr<const KitchenMarks> latest = marks;
    for (auto it = std::next(from); it != _marks.end(); ++it) {
        const std::set<QString> later = (*it)->sentLineIds();
        if (std::any_of(later.begin(), later.end(), [&](const QString& id) { return sent.contains(id); }))
            latest = *it;
    }
    return latest;
}

namespace {

/// What the marks of `marks` are about on `order`: the marks of the lines
/// it sent; the cancellations it met, left or made (the removals and the
/// parts taken off of its lines); the marks of the order itself it wrote.
struct MarksScope {
    struct Mark {
        QString id;
        Decimal printed;
        OrderedTextMap held;
        bool operator==(const Mark&) const = default;
    };
    std::vector<Mark> lines;
    std::vector<Mark> cancelled;
    std::optional<DateTime> provisionalPrintedAt;
    std::optional<SaleDocument::KeptTransfer> keptTransfer;
    /// The claims of the print the order still holds.
    std::vector<QString> claims;
    bool operator==(const MarksScope&) const = default;
};

MarksScope scopeOf(const SaleDocument& order, const KitchenMarks& marks) {
    const std::set<QString> sent = marks.sentLineIds();
    const auto cancelledInScope = [&](const QString& id) {
        return holdsLine(marks.before.kitchenCancelled, id) || holdsLine(marks.printed.kitchenCancelled, id) ||
               std::any_of(marks.printed.details.begin(), marks.printed.details.end(), [&](const SaleLine& done) {
                   return id == done.id || id.startsWith(reducedPartPrefix(done.id));
               });
    };
    MarksScope scope;
    for (const SaleLine& line : order.details)
        if (sent.contains(line.id)) scope.lines.push_back({line.id, line.printedQuantity, line.kitchenPrinted});
    for (const SaleLine& line : order.kitchenCancelled)
        if (cancelledInScope(line.id)) scope.cancelled.push_back({line.id, line.printedQuantity, line.kitchenPrinted});
    if (marks.printed.provisionalPrintedAt && !marks.before.provisionalPrintedAt)
        scope.provisionalPrintedAt = order.provisionalPrintedAt;
    if (marks.printed.keptTransfer && !marks.before.keptTransfer) scope.keptTransfer = order.keptTransfer;
    if (!marks.before.kitchenClaims.empty() && !order.kitchenClaims.empty()) {
        SaleDocument released = order;
        if (KitchenClaims::releaseEnded(released, marks.before, marks.printed)) {
            for (const KitchenClaim& claim : order.kitchenClaims) scope.claims.push_back(claim.id);
        }
    }
    return scope;
}

}  // namespace

void UnsavedKitchenMarks::forgetStoredWith(const SaleDocument& saved) {
    // A transfer the saved order could not keep is not stored with it.
    const auto held = [&saved](const KitchenMarks& marks) {
        return marks.heldBy(saved) && !marks.transferRefusedBy(saved);
    };
    std::vector<std::shared_ptr<const KitchenMarks>> stored;
    for (auto it = _marks.begin(); it != _marks.end(); ++it) {
        if (!held(**it)) continue;
        // Its marks and those of the prints after it, in print order: a
        // later print's marks stored with the order stand for the earlier
        // print's on the lines they share.
        SaleDocument probe = saved;
        for (auto later = it; later != _marks.end(); ++later)
            if (held(**later)) (*later)->reapply(probe);
        if (scopeOf(probe, **it) == scopeOf(saved, **it)) stored.push_back(*it);
    }
    if (stored.empty()) return;
    std::erase_if(_marks, [&](const std::shared_ptr<const KitchenMarks>& marks) {
        return std::find(stored.begin(), stored.end(), marks) != stored.end();
    });
    told();
}

}  // namespace vyk
