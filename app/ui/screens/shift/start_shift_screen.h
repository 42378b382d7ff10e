#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;

namespace vyk {

class KitElidedLabel;
class ProviderContainer;
class StartShiftState;
class V1Button;

/// Asks for the opening cash before the first sale of a shift: a field that
/// takes the keyboard, an on-screen keypad, and the start button. It cannot
/// be left by going back; only a new shift or signing out leaves it.
class StartShiftScreen : public QWidget {
    Q_OBJECT
public:
    StartShiftScreen(ProviderContainer& container, QString error, std::function<void(const QString&)> navigate,
                     QWidget* parent = nullptr);

    StartShiftState& state() const { return *_state; }
    QLineEdit* amountField() const { return _field; }
    V1Button* startButton() const { return _start; }
    V1Button* logoutButton() const { return _logout; }
    /// The keypad's keys in reading order, then backspace.
    const std::vector<V1Button*>& keys() const { return _keys; }
    QString errorText() const;

private:
    void bind();

    StartShiftState* _state = nullptr;
    QLineEdit* _field = nullptr;
    V1Button* _start = nullptr;
    V1Button* _logout = nullptr;
    std::vector<V1Button*> _keys;
    QLabel* _error = nullptr;
    bool _wasBusy = false;
};

}  // namespace vyk
