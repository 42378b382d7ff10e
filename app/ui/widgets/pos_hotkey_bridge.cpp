#include "ui/widgets/pos_hotkey_bridge.h"

#include "hardware/runner_channel.h"
#include "method_channel.h"
#include "ui/widgets/pos_shortcuts.h"

namespace vyk {

PosHotkeyBridge& PosHotkeyBridge::instance() {
    // Lives to the end of the process; its handler stays installed after the
    // last screen is gone (calls then find an empty stack).
    static PosHotkeyBridge* bridge = new PosHotkeyBridge;
    return *bridge;
}

PosHotkeyBridge::PosHotkeyBridge() {
    attach(runnerMessenger());
}

PosHotkeyBridge::~PosHotkeyBridge() = default;

std::optional<int> PosHotkeyBridge::keyFromVk(std::int64_t vk) {
    // Qt's keys for letters and digits are their upper-case codes.
    if (vk >= 65 && vk <= 90) return int(Qt::Key_A + (vk - 65));
    if (vk >= 48 && vk <= 57) return int(Qt::Key_0 + (vk - 48));
    return std::nullopt;
}

void PosHotkeyBridge::attach(VykMessenger* messenger) {
    _channel.reset();
    if (!channels::isUsableMessenger(messenger)) return;
    _channel = std::make_unique<channels::MethodChannel>(messenger, kChannel);
    _channel->setMethodCallHandler([this](const channels::MethodCall& call, channels::MethodResponder responder) {
        if (call.method != "onHotkey") {
            responder.notImplemented();
            return;
        }
        const channels::EncodableValue* vk = call.arguments.find("vk");
        const std::optional<std::int64_t> code = vk ? vk->asInteger() : std::nullopt;
        if (!code) {
            responder.error("bad_args", "onHotkey needs an integer \"vk\"");
            return;
        }
        const std::optional<int> key = keyFromVk(*code);
        PosShortcuts* target = top();
        if (key && target) {
            auto flag = [&](const char* name) {
                const channels::EncodableValue* value = call.arguments.find(name);
                return value && value->asBool().value_or(false);
            };
            target->runBinding(*key, flag("alt"), flag("ctrl"), flag("shift"));
        }
        responder.success();
    });
}

void PosHotkeyBridge::push(PosShortcuts* shortcuts) {
    _stack.removeAll(nullptr);
    _stack.append(shortcuts);
}

void PosHotkeyBridge::pop(PosShortcuts* shortcuts) {
    _stack.removeAll(shortcuts);
    _stack.removeAll(nullptr);
}

PosShortcuts* PosHotkeyBridge::top() const {
    for (auto it = _stack.crbegin(); it != _stack.crend(); ++it)
        if (*it) return *it;
    return nullptr;
}

}  // namespace vyk
