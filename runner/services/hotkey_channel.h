#pragma once

#include <memory>

#include "vyk_app_abi.h"

namespace vyk::channels {
class MethodChannel;
}  // namespace vyk::channels

namespace vyk::runner {

/// A key pressed with Alt or Ctrl, as sent on "vyk_pos/hotkeys".
struct Hotkey {
    /// The virtual-key code: 65–90 for A–Z, 48–57 for 0–9.
    int vk = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

/// Sends "onHotkey" to the application on "vyk_pos/hotkeys" without waiting
/// for an answer; after release() nothing is sent.
class HotkeyChannel {
public:
    static constexpr const char* kName = "vyk_pos/hotkeys";

    explicit HotkeyChannel(VykMessenger* messenger);
    ~HotkeyChannel();

    void send(const Hotkey& hotkey) const;
    void release();
    bool isReleased() const { return !_channel; }

private:
    std::unique_ptr<channels::MethodChannel> _channel;
};

}  // namespace vyk::runner
