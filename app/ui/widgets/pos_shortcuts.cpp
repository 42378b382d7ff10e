#include "ui/widgets/pos_shortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/widgets/pos_hotkey_bridge.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {

bool posCaretIsInTextField() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly();
        if (auto* text = qobject_cast<QTextEdit*>(w)) return !text->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return !plain->isReadOnly();
        if (w->isWindow()) break;
    }
    return false;
}

PosShortcuts::PosShortcuts(PosKeyBindings bindings, QWidget* child, QWidget* parent)
    : QWidget(parent), _bindings(std::move(bindings)) {
    setObjectName(QStringLiteral("posShortcuts"));
    // Given the focus by code only: Tab never stops on it (nothing of it is
    // drawn), and a click on the screen's blank space would take the keys
    // from the search.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    PosHotkeyBridge::instance().push(this);
}

PosShortcuts::~PosShortcuts() {
    PosHotkeyBridge::instance().pop(this);
}

bool PosShortcuts::isCurrent() const {
    return isVisible() && !V1OverlayStack::isCovered(this);
}

bool PosShortcuts::runBinding(int key, bool alt, bool ctrl, bool shift) {
    if (!isCurrent()) return false;
    for (const auto& [activator, callback] : _bindings) {
        if (activator.key == key && activator.alt == alt && activator.control == ctrl && activator.shift == shift) {
            if (callback) callback();
            return true;
        }
    }
    return false;
}

void PosShortcuts::keyPressEvent(QKeyEvent* event) {
    event->ignore();
    if (event->isAutoRepeat()) return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt and Ctrl combinations are served by the hotkey channel only.
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) return;
    if (!runBinding(event->key(), false, false, modifiers & Qt::ShiftModifier)) return;
    // With the caret in a text field the key also takes its ordinary course.
    if (!posCaretIsInTextField()) event->accept();
}

void PosShortcuts::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_focusedOnce) return;
    _focusedOnce = true;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

}  // namespace vyk
