/*
 * Turns the load states of the store parameters and the current shift into one view; parameters
 * come first, so the shift state has no say when they failed to load or shift mode is off.
 */
#include "application/shift/work_session_gate_decision.h"

#include "application/shift/shift_texts.h"
#include "domain/exception_text.h"

namespace vyk {

WorkSessionGateDecision decideWorkSessionGate(const AsyncState<LoadedSystemParams>& params,
                                              const AsyncState<std::optional<WorkSession>>& shift) {
    using View = WorkSessionGateDecision::View;
    if (params.isLoading && !params.hasValue()) return {View::loading};
    if (!params.hasValue()) return {View::child};
    if (!params.value->params.shiftModeEnabled()) return {View::child};
    // Tested before the value, so an error leads to the start screen whatever value stands beside
    // it.
    if (shift.hasError()) return {View::startShift, ShiftTexts::readFailed() + exceptionText(shift.error)};
    if (!shift.hasValue()) return {View::loading};
    return shift.value->has_value() ? WorkSessionGateDecision{View::child} : WorkSessionGateDecision{View::startShift};
}

}  // namespace vyk
