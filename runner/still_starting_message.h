#pragma once

#include <memory>

class QMessageBox;

namespace vyk::runner {

/// The message a second start shows when the running instance never
/// answered: it may still be starting or closing.
std::unique_ptr<QMessageBox> makeStillStartingMessage();

}  // namespace vyk::runner
