/*
 * Catches key presses on one thread through a keyboard hook and sends those that count as hotkeys
 * to a channel. The hook procedure reads the modifiers, hotkeyFromHook decides from its arguments
 * alone, and two file-level pointers hold the hook and the channel between calls.
 */
#include "win32_hotkey_hook.h"

namespace vyk::runner::win32 {

namespace {

HHOOK hook = nullptr;
HotkeyChannel* hookChannel = nullptr;

bool isHeld(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

LRESULT CALLBACK hotkeyHookProc(int code, WPARAM virtualKey, LPARAM flags) {
    if (hookChannel && code == HC_ACTION) {
        const bool alt = isHeld(VK_MENU);
        const bool ctrl = isHeld(VK_CONTROL);
        if (const auto hotkey = hotkeyFromHook(code, virtualKey, flags, alt, ctrl, isHeld(VK_SHIFT))) {
            hookChannel->send(*hotkey);
        }
    }
    return CallNextHookEx(hook, code, virtualKey, flags);
}

}  // namespace

std::optional<Hotkey> hotkeyFromHook(int code, WPARAM virtualKey, LPARAM flags, bool altDown, bool ctrlDown,
                                     bool shiftDown) {
    if (code != HC_ACTION) return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(flags);
    // Bit 30 is set on auto-repeat and bit 31 on release, so holding a key down sends one hotkey.
    if ((bits & (1ull << 30)) != 0 || (bits & (1ull << 31)) != 0) return std::nullopt;
    // Letter and digit key codes equal their ASCII codes: Ctrl+P arrives as 80 and gives {80,
    // false, true, false}.
    const bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
    const bool digit = virtualKey >= '0' && virtualKey <= '9';
    if ((!letter && !digit) || (!altDown && !ctrlDown)) return std::nullopt;
    return Hotkey{static_cast<int>(virtualKey), altDown, ctrlDown, shiftDown};
}

void installHotkeyHook(HotkeyChannel* channel) {
    hookChannel = channel;
    // A second call changes the channel but keeps the existing hook.
    if (!hook) hook = SetWindowsHookExW(WH_KEYBOARD, &hotkeyHookProc, nullptr, GetCurrentThreadId());
}

void removeHotkeyHook() {
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
    hookChannel = nullptr;
}

}  // namespace vyk::runner::win32
