#pragma once

#include <QString>

namespace vyk {

/// The outcome of one print step; `cancelled`: the print dialog was closed
/// without printing (an empty message).
enum class PrintOutcome { printed, notReady, nothingToPrint, failed, cancelled };

/// What a print step tells the cashier; an empty message shows nothing.
struct PrintReport {
    PrintOutcome outcome = PrintOutcome::printed;
    QString message{};
};

}  // namespace vyk
