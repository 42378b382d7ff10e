#pragma once

#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

#include "vyk_app_abi.h"

namespace vyk {

namespace channels {
class MethodChannel;
}
class PosShortcuts;

/// Receives the runner's Alt/Ctrl hotkeys ("vyk_pos/hotkeys", "onHotkey")
/// and hands each to the top-most live sale screen's bindings.
class PosHotkeyBridge {
public:
    static inline const char* const kChannel = "vyk_pos/hotkeys";

    /// The bridge, created (and its handler installed) at first use.
    static PosHotkeyBridge& instance();

    /// Serves the channel on `messenger` (the runner's by default), replacing
    /// the earlier one.
    void attach(VykMessenger* messenger);

    void push(PosShortcuts* shortcuts);
    void pop(PosShortcuts* shortcuts);
    PosShortcuts* top() const;

    /// The Qt key of a Windows virtual-key code: letters 65…90, digits 48…57.
    static std::optional<int> keyFromVk(std::int64_t vk);

private:
    PosHotkeyBridge();
    ~PosHotkeyBridge();

    std::unique_ptr<channels::MethodChannel> _channel;
    QList<QPointer<PosShortcuts>> _stack;
};

}  // namespace vyk
