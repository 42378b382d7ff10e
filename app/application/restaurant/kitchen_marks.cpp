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
        if (was == before.details.end() || was->printedQuantity != done.printedQuantity) ids.insert(done.id);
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
        for (SaleLine& line : order.details) {
            if (line.id != done.id) continue;
            const Decimal mark = std::min(done.printedQuantity, line.quantity);
            if (mark > line.printedQuantity) {
                line.printedQuantity = mark;
                changed = true;
            }
        }
    }
    const auto sentNow = [&](const SaleLine& cancelled) {
        return holdsLine(before.kitchenCancelled, cancelled.id) && !holdsLine(printed.kitchenCancelled, cancelled.id);
    };
    changed = std::erase_if(order.kitchenCancelled, sentNow) > 0 || changed;
    return changed;
}

void copyKitchenMarks(SaleDocument& order, const SaleDocument& printed) {
    for (auto& line : order.details) {
        for (const auto& done : printed.details) {
            if (done.id == line.id) line.printedQuantity = std::min(done.printedQuantity, line.quantity);
        }
    }
    std::erase_if(order.kitchenCancelled,
                  [&](const SaleLine& cancelled) { return !holdsLine(printed.kitchenCancelled, cancelled.id); });
}

void UnsavedKitchenMarks::add(std::shared_ptr<const KitchenMarks> marks) {
    if (!contains(marks)) _marks.push_back(std::move(marks));
}

void UnsavedKitchenMarks::remove(const std::shared_ptr<const KitchenMarks>& marks) {
    std::erase(_marks, marks);
}

bool UnsavedKitchenMarks::contains(const std::shared_ptr<const KitchenMarks>& marks) const {
    return std::find(_marks.begin(), _marks.end(), marks) != _marks.end();
}

bool UnsavedKitchenMarks::applyTo(SaleDocument& order) const {
    bool changed = false;
    for (const auto& marks : _marks) changed = marks->reapply(order) || changed;
    return changed;
}

}  // namespace vyk
