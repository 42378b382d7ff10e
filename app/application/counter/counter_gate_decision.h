#pragma once

namespace vyk {

/// What the counter gate shows in front of a sale screen.
enum class CounterGateView { child, lock };

/// The four inputs of the gate, as plain values.
struct CounterGateInputs {
    bool hasSession = false;
    bool hasOperator = false;
    bool counterMode = false;
    bool deviceSessionActive = false;
};

/// No session or someone at the counter: the screen. Else the lock while
/// counter mode is on or a device session is in force; else the screen.
CounterGateView decideCounterGate(const CounterGateInputs& inputs);

}  // namespace vyk
