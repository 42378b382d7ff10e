#include "application/restaurant/kitchen_marks.h"

#include <algorithm>

namespace vyk {

namespace {

bool holdsLine(const std::vector<SaleLine>& lines, const QString& id) {
    return std::any_of(lines.begin(), lines.end(), [&](const SaleLine& line) { return line.id == id; });
}

}  // namespace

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
    bool changed = false;
    const std::set<QString> sent = sentLineIds();
    for (const SaleLine& done : printed.details) {
        if (!sent.contains(done.id)) continue;
        const auto was = std::find_if(before.details.begin(), before.details.end(),
                                      [&](const SaleLine& line) { return line.id == done.id; });
        const Decimal from = was == before.details.end() ? Decimal(0) : was->printedQuantity;
        for (SaleLine& line : order.details) {
            if (line.id != done.id) continue;
            Decimal mark = line.printedQuantity;
            if (done.printedQuantity >= from) {
                // Printed more: the kitchen has at least that much of what
                // the line still orders.
                mark = std::max(mark, std::min(done.printedQuantity, line.quantity));
            } else if (line.printedQuantity > done.printedQuantity) {
                // A cancellation printed: the kitchen holds that much less,
                // and a version that still counts it must not print it again.
                mark = std::max(done.printedQuantity, line.printedQuantity - (from - done.printedQuantity));
            }
            if (mark != line.printedQuantity) {
                line.printedQuantity = mark;
                changed = true;
            }
            // What each printer took of a change half delivered.
            OrderedTextMap held = mark == done.printedQuantity ? done.kitchenPrinted : line.kitchenPrinted;
            if (mark != done.printedQuantity) {
                for (const auto& [printer, quantity] : done.kitchenPrinted) {
                    const Decimal has = Decimal::tryParse(held.value(printer).value_or(QStringLiteral("0"))).value_or(Decimal(0));
                    const Decimal took = Decimal::tryParse(quantity).value_or(Decimal(0));
                    if (took > has) held.insert(printer, quantity);
                }
            }
            if (mark == line.quantity) held.clear();  // every printer has it
            if (held != line.kitchenPrinted) {
                line.kitchenPrinted = held;
                changed = true;
            }
        }
    }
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
        const auto cancelled = std::find_if(order.kitchenCancelled.begin(), order.kitchenCancelled.end(), holds);
        if (cancelled != order.kitchenCancelled.end()) {
            cancelled->printedQuantity = std::max(cancelled->printedQuantity, done.printedQuantity);
        } else {
            // Removed while its ticket printed: the kitchen has it to cancel.
            order.kitchenCancelled.push_back(done);
        }
    }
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
        return marks->heldBy(saved) && !marks->reapply(probe);
    });
    if (stored > 0) told();
}

}  // namespace vyk
