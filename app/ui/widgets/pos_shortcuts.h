#pragma once

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

namespace vyk {

/// A key with the modifier flags that must match exactly (Meta is not compared).
struct PosKeyActivator {
    int key = 0;  ///< a Qt::Key
    bool control = false;
    bool shift = false;
    bool alt = false;
};

/// `key`, with Alt and/or Ctrl held: how the sale screens write their bindings.
inline PosKeyActivator posKey(int key, bool alt = false, bool ctrl = false) {
    return PosKeyActivator{key, ctrl, false, alt};
}

/// The key bindings of one sale screen, in the order they were given.
using PosKeyBindings = std::vector<std::pair<PosKeyActivator, std::function<void()>>>;

/// Wraps a sale screen's content and runs its key bindings. Plain keys arrive
/// as the key events the focused widget inside did not take; Alt and Ctrl
/// combinations are ignored here and come from the runner through
/// PosHotkeyBridge instead, so each press runs its binding once.
class PosShortcuts : public QWidget {
    Q_OBJECT
public:
    PosShortcuts(PosKeyBindings bindings, QWidget* child, QWidget* parent = nullptr);
    ~PosShortcuts() override;

    void setBindings(PosKeyBindings bindings) { _bindings = std::move(bindings); }
    /// True while shown with no kit dialog over it.
    bool isCurrent() const;
    /// Runs the first binding for `key` with exactly these flags; false when
    /// none matches or the screen is not current.
    bool runBinding(int key, bool alt, bool ctrl, bool shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PosKeyBindings _bindings;
    bool _focusedOnce = false;
};

/// True when the widget with the keyboard focus is, or lies inside, an
/// editable text field; false when nothing has the focus.
bool posCaretIsInTextField();

}  // namespace vyk
