/*
 * Forwards hotkeys to the application as fire-and-forget calls; owning the channel doubles as the
 * switch, so once release() drops it, sending does nothing.
 */
#include "hotkey_channel.h"

#include "method_channel.h"

namespace vyk::runner {

HotkeyChannel::HotkeyChannel(VykMessenger* messenger)
    : _channel(std::make_unique<channels::MethodChannel>(messenger, kName)) {}

HotkeyChannel::~HotkeyChannel() = default;

void HotkeyChannel::send(const Hotkey& hotkey) const {
    if (!_channel) return;
    channels::EncodableMap arguments{
        {"vk", hotkey.vk}, {"alt", hotkey.alt}, {"ctrl", hotkey.ctrl}, {"shift", hotkey.shift}};
    // The empty callback discards the reply, so an error answer goes unnoticed here.
    _channel->invokeMethod("onHotkey", channels::EncodableValue(std::move(arguments)),
                           [](const channels::MethodReply&) {});
}

void HotkeyChannel::release() {
    _channel.reset();
}

}  // namespace vyk::runner
