#pragma once

#include <string>

#include "touch_keyboard_service.h"

namespace vyk::runner::win32 {

/// The Windows touch keyboard through its invocation interface, with the
/// touch keyboard program and then the on-screen keyboard as fall-backs.
/// Blocks while the touch keyboard starts (at most 20 × 100 ms).
class Win32TouchKeyboard : public TouchKeyboardService {
public:
    void show(std::function<void(const TouchKeyboardResult&)> done) override;

    static bool isTouchCapable();
    static bool toggleTouchKeyboard();
    /// Starts osk.exe from the system folder, never by a bare name that the
    /// search path could resolve elsewhere.
    static bool startOnScreenKeyboard();
    /// The absolute path of osk.exe ("" when the system folder is unknown).
    static std::wstring onScreenKeyboardPath();
};

}  // namespace vyk::runner::win32
