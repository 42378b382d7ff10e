#pragma once

#include <QAbstractButton>

namespace vyk {

/// Base of the kit's buttons: takes the keyboard focus, and Enter presses it
/// as Space does.
class KitAbstractButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitAbstractButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vyk
