#pragma once

#include <windows.h>

#include <optional>

#include "hotkey_channel.h"

namespace vyk::runner::win32 {

/// The hotkey a keyboard hook call stands for: a first key-down (bits 30 and
/// 31 of the flags clear) of A–Z or 0–9 with Alt or Ctrl held.
std::optional<Hotkey> hotkeyFromHook(int code, WPARAM virtualKey, LPARAM flags, bool altDown, bool ctrlDown,
                                     bool shiftDown);

/// Installs, once per process, a keyboard hook on this thread that sends
/// hotkeys on `channel`; every key is passed on.
void installHotkeyHook(HotkeyChannel* channel);
/// Removes the hook; later keys send nothing.
void removeHotkeyHook();

}  // namespace vyk::runner::win32
