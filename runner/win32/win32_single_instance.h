#pragma once

// One runner per Windows session: a session-local named mutex, and the
// running instance's window brought forward by a second start.
#include <windows.h>

#include <functional>

#include "win32_window.h"

namespace vyk::runner::win32 {

struct SingleInstanceOptions {
    const wchar_t* mutexName = L"Local\\Kelvarunda.Jiv.Dravel";
    const wchar_t* windowClass = Win32Window::kClassName;
    const wchar_t* windowTitle = L"Kelvarunda Jiv";
    DWORD totalMs = 15000;
    DWORD pauseMs = 200;
    /// Shown when the running instance never answers (the message box by default).
    std::function<void()> showStillStarting;
};

/// True to go on as the only instance (`mutex` then holds the handle, or
/// null when running without the lock); false to exit with 183.
bool ensureSingleInstance(HANDLE* mutex, const SingleInstanceOptions& options = {});

/// The message box of a second start that waited in vain.
void showStillStartingMessage();

constexpr int kExitAlreadyRunning = 183;

}  // namespace vyk::runner::win32
