#pragma once

#include <memory>

#include "vyk_app_abi.h"
#include "win32_single_instance.h"
#include "win32_window.h"

namespace vyk::runner::win32 {

class Win32RunnerServices;

/// The runner's window: on creation it opens the five channels on the
/// application's messenger (bound to this window); on destruction it removes
/// the keyboard hook and closes them.
class AppWindow : public Win32Window {
public:
    explicit AppWindow(VykMessenger* messenger);
    ~AppWindow() override;

protected:
    bool OnCreate() override;
    void OnDestroy() override;

private:
    VykMessenger* _messenger;
    std::unique_ptr<Win32RunnerServices> _services;
};

/// Start-up after the console: one instance per session (183 otherwise), COM
/// for the thread, the window (1 when it cannot be created), then the message
/// loop until the window closes (0). The mutex stays held until the process ends.
int runRunner(VykMessenger* messenger, const SingleInstanceOptions& options = {});

/// Attaches to the parent's console, or opens one under a debugger, so that
/// output can be read.
void attachConsole();

}  // namespace vyk::runner::win32
