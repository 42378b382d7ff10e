/*
 * Chooses between lock and screen by early returns, so a present operator outranks both reasons to
 * lock.
 */
#include "application/counter/counter_gate_decision.h"

namespace vyk {

CounterGateView decideCounterGate(const CounterGateInputs& inputs) {
    if (!inputs.hasSession || inputs.hasOperator) return CounterGateView::child;
    if (inputs.counterMode || inputs.deviceSessionActive) return CounterGateView::lock;
    return CounterGateView::child;
}

}  // namespace vyk
