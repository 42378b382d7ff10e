#include "hotkey_filter.h"

#include <QKeyEvent>

#include "hotkey_channel.h"

namespace vyk::runner {

namespace {

// X11 and Wayland report XKB key codes: the evdev code + 8. The top-row
// digits 1…9, 0 are evdev 2…11.
constexpr quint32 kXkbDigitOne = 10;
constexpr quint32 kXkbDigitZero = 19;

}  // namespace

HotkeyFilter::HotkeyFilter(HotkeyChannel& channel, QObject* parent) : QObject(parent), _channel(channel) {}

std::optional<int> HotkeyFilter::digitAtScanCode(quint32 scanCode) {
    if (scanCode < kXkbDigitOne || scanCode > kXkbDigitZero) return std::nullopt;
    if (scanCode == kXkbDigitZero) return '0';
    return static_cast<int>('1' + (scanCode - kXkbDigitOne));
}

std::optional<Hotkey> HotkeyFilter::hotkeyFor(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (!alt && !ctrl) return std::nullopt;
    std::optional<int> vk;
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        vk = key;
    } else if (const std::optional<int> digit = digitAtScanCode(event.nativeScanCode())) {
        // Shift and layouts such as AZERTY turn the digit row into symbols.
        vk = digit;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        vk = key;
    }
    if (!vk) return std::nullopt;
    return Hotkey{.vk = *vk, .alt = alt, .ctrl = ctrl, .shift = modifiers.testFlag(Qt::ShiftModifier)};
}

bool HotkeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // A key passes the window and then each widget up from the focus; only
    // the window's sighting counts.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        if (const std::optional<Hotkey> hotkey = hotkeyFor(*static_cast<QKeyEvent*>(event))) _channel.send(*hotkey);
    }
    return false;
}

}  // namespace vyk::runner
