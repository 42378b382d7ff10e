#pragma once

#include <QCheckBox>

namespace vyk {

/// The kit's check box: takes the keyboard focus by Tab only (a click
/// leaves the keys where the cashier types), and Enter, like Space, ticks
/// or clears it, so the key never falls through to the screen's own Enter
/// (which pays on a sale screen, submits a keypad dialog).
class KitCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit KitCheckBox(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vyk
