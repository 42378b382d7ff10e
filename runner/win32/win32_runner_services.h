#pragma once

#include <windows.h>

#include <memory>

#include "vyk_app_abi.h"

namespace vyk::runner {
class AppUpdateChannel;
class HotkeyChannel;
class RawPrinterChannel;
class TouchKeyboardChannel;
class WindowChannel;
}  // namespace vyk::runner

namespace vyk::runner::win32 {

class Win32InstallerLauncher;
class Win32RawPrinter;
class Win32TouchKeyboard;

/// The runner's five channels on Windows, created in the window's OnCreate in
/// the order raw printer, hotkeys (with the keyboard hook), touch keyboard,
/// app update, window (bound to `window`).
class Win32RunnerServices {
public:
    Win32RunnerServices(VykMessenger* messenger, HWND window);
    /// Removes the keyboard hook and releases the hotkey channel.
    ~Win32RunnerServices();

private:
    std::unique_ptr<Win32RawPrinter> _printer;
    std::unique_ptr<Win32TouchKeyboard> _keyboard;
    std::unique_ptr<Win32InstallerLauncher> _installer;
    std::unique_ptr<RawPrinterChannel> _rawPrinter;
    std::unique_ptr<HotkeyChannel> _hotkeys;
    std::unique_ptr<TouchKeyboardChannel> _touchKeyboard;
    std::unique_ptr<AppUpdateChannel> _appUpdate;
    std::unique_ptr<WindowChannel> _window;
};

}  // namespace vyk::runner::win32
