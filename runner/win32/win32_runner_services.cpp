/*
 * Wires the Windows services to their messenger channels when the window is created and takes the
 * keyboard hook down again at the end. The services are members declared before the channels that
 * receive them by reference, so the channels are destroyed first.
 */
#include "win32_runner_services.h"

#include "app_update_channel.h"
#include "hotkey_channel.h"
#include "raw_printer_channel.h"
#include "touch_keyboard_channel.h"
#include "win32_hotkey_hook.h"
#include "win32_installer_launcher.h"
#include "win32_raw_printer.h"
#include "win32_touch_keyboard.h"
#include "win32_window.h"
#include "window_channel.h"

namespace vyk::runner::win32 {

Win32RunnerServices::Win32RunnerServices(VykMessenger* messenger, HWND window)
    : _printer(std::make_unique<Win32RawPrinter>()),
      _keyboard(std::make_unique<Win32TouchKeyboard>()),
      _installer(std::make_unique<Win32InstallerLauncher>()) {
    _rawPrinter = std::make_unique<RawPrinterChannel>(messenger, *_printer);
    _hotkeys = std::make_unique<HotkeyChannel>(messenger);
    // The hook gets a bare pointer, so the channel must exist first and outlive the hook.
    installHotkeyHook(_hotkeys.get());
    _touchKeyboard = std::make_unique<TouchKeyboardChannel>(messenger, *_keyboard);
    _appUpdate = std::make_unique<AppUpdateChannel>(messenger, *_installer);
    _window = std::make_unique<WindowChannel>(messenger);
    _window->bind([window] { return minimizeWindow(window); });
}

Win32RunnerServices::~Win32RunnerServices() {
    removeHotkeyHook();
    _hotkeys->release();
}

}  // namespace vyk::runner::win32
