#pragma once

#include <QCoro/QCoroTask>
#include <functional>

#include "vyk_app_abi.h"

namespace vyk {

/// Minimises the application's window through the window manager (the
/// runner's top-level windows); throws when it cannot.
void minimizeThroughWindowManager();

/// Minimises the application's window: asks the runner ("vyk_pos/window",
/// method "minimize") and, when it does not answer true, falls back to
/// `windowManagerMinimize` (minimizeThroughWindowManager when empty).
/// Channel and fall-back failures are logged as warnings.
QCoro::Task<> minimizeAppWindow(std::function<void()> windowManagerMinimize = {}, VykMessenger* messenger = nullptr);

}  // namespace vyk
