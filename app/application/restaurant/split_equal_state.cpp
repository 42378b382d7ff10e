/*
 * Holds a bill, a number of ways and the share built from both; every change of the ways rebuilds
 * the share, whose amount the screen text shows.
 */
#include "application/restaurant/split_equal_state.h"

#include <algorithm>

#include "core/money_format.h"
#include "l10n/app_localizations.h"

namespace vyk {

// The ways read `_order`, declared before them, because `order` is already moved from; 1 guest
// gives 2 ways, 5 guests give 5.
SplitEqualState::SplitEqualState(SaleDocument order, ShareBuilder buildShare)
    : _order(std::move(order)),
      _buildShare(std::move(buildShare)),
      _ways(static_cast<int>(std::max<std::int64_t>(_order.numOfGuest, 2))) {
    rebuild();
}

void SplitEqualState::minus() {
    if (!canMinus()) return;
    --_ways;
    rebuild();
}

void SplitEqualState::plus() {
    ++_ways;
    rebuild();
}

// Without a builder the share is the whole bill, undivided.
void SplitEqualState::rebuild() {
    _share = _buildShare ? _buildShare(_order, _ways) : _order;
}

QString SplitEqualState::tableName() const {
    return _order.tableName.value_or(QString());
}

QString SplitEqualState::customerName() const {
    const QString name = _order.customerName.value_or(QString());
    return name.isEmpty() ? pickText("Khách lẻ", "Walk-in customer", "Client de passage") : name;
}

QString SplitEqualState::amountEach() const {
    return pickText("Mỗi người: ", "Amount each: ", "Somme par pers : ") + fmtMoney(_share.amount);
}

}  // namespace vyk
