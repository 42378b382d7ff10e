#pragma once

#include <QWidget>
#include <functional>

#include "application/pay/dialogs/number_keypad_keys.h"

class QKeyEvent;

namespace vyk {

class V1Button;

/// The on-screen numeric keypad of the edit dialogs. It only reports which
/// key was pressed; the dialog keeps the typed text. Its keys take no focus,
/// so the dialog's own focus (and its Enter/Escape) stays where it is; the
/// dialog forwards its key presses through `handleKey` so that the keyboard's
/// digits, "."/",", Backspace and Delete work like the on-screen keys.
class NumberKeypad : public QWidget {
    Q_OBJECT
public:
    using OnDigit = std::function<void(const QString&)>;
    using OnKey = std::function<void()>;

    NumberKeypad(OnDigit onDigit, OnKey onBackspace, OnKey onClear, bool showDoubleZero,
                 QWidget* parent = nullptr, bool showPoint = true);

    /// Runs the press `event` stands for; true when it was one of the keypad's.
    bool handleKey(QKeyEvent* event);

    /// The key with this label (tests, screenshots); null when not shown.
    V1Button* keyButton(const QString& label) const;

private:
    void run(const NumberKeypadPress& press);

    bool _showPoint = true;
    OnDigit _onDigit;
    OnKey _onBackspace;
    OnKey _onClear;
};

}  // namespace vyk
