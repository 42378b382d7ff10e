#pragma once

#include <QObject>
#include <optional>

class QKeyEvent;

namespace vyk::runner {

class HotkeyChannel;
struct Hotkey;

/// Watches every key that reaches the application's windows and sends the
/// first press (never a repeat) of A–Z or 0–9 held with Alt or Ctrl on the
/// hotkey channel. Keys always go on to the window.
class HotkeyFilter : public QObject {
    Q_OBJECT
public:
    explicit HotkeyFilter(HotkeyChannel& channel, QObject* parent = nullptr);

    /// The hotkey a key press stands for, if any.
    static std::optional<Hotkey> hotkeyFor(const QKeyEvent& event);
    /// The digit key (48–57) at a scan code of the top row, whatever the
    /// layout or Shift make of it.
    static std::optional<int> digitAtScanCode(quint32 scanCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HotkeyChannel& _channel;
};

}  // namespace vyk::runner
