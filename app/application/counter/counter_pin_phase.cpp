/*
 * Maps each new-PIN phase to its prompt text, and unlocking to none.
 */
#include "application/counter/counter_pin_phase.h"

#include "application/counter/counter_lock_texts.h"

namespace vyk {

std::optional<QString> setNewPinPrompt(CounterPinPhase phase) {
    switch (phase) {
    case CounterPinPhase::enter:
        return std::nullopt;
    case CounterPinPhase::newPin:
        return counter_text::tempPinPrompt();
    case CounterPinPhase::confirmNew:
        return counter_text::confirmPinPrompt();
    }
    // Reached only by a value outside the enum, which gets no prompt.
    return std::nullopt;
}

}  // namespace vyk
