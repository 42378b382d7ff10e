#pragma once

#include <QPointer>
#include <QWidget>

#include "domain/observable.h"

class QPushButton;

namespace vyk {

class ProviderContainer;
class KitElidedLabel;
class V1Button;

/// In counter mode, a 36 px bar with the person at the counter (name and
/// roles) and "Switch person"; outside counter mode it is hidden and takes
/// no room.
class CounterOperatorBar : public QWidget {
    Q_OBJECT
public:
    explicit CounterOperatorBar(ProviderContainer& container, QWidget* parent = nullptr);

    KitElidedLabel* nameLabel() const { return _name; }
    KitElidedLabel* roleLabel() const { return _roles; }
    V1Button* switchButton() const { return _switch; }
    /// Where the focus goes after an unlock started from the switch button
    /// by the keyboard (the screen's search field), so the next scan's Enter
    /// does not open the lock again. A click leaves the focus where it was,
    /// and the lock gives it back there.
    void setFocusAfterSwitch(QWidget* field) { _focusAfterSwitch = field; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ProviderContainer& _container;
    KitElidedLabel* _name;
    KitElidedLabel* _roles;
    V1Button* _switch;
    QPointer<QWidget> _focusAfterSwitch;
    Subscription _mode;
    Subscription _operator;
};

}  // namespace vyk
