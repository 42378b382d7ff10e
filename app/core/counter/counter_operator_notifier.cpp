/*
 * Holds who is at the counter and emits changed() only after the value has really changed; setting
 * an equal operator is logged but not announced.
 */
#include "core/counter/counter_operator_notifier.h"

#include "domain/log.h"

namespace vyk {

void CounterOperatorNotifier::set(const CounterOperator& counterOperator) {
    log::info(QStringLiteral("counter"), QStringLiteral("operator set user=") + counterOperator.userId);
    if (_operator == counterOperator) return;
    _operator = counterOperator;
    emit changed();
}

void CounterOperatorNotifier::clear() {
    if (!_operator) return;
    _operator.reset();
    emit changed();
}

}  // namespace vyk
