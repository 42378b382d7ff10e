#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace vyk {

class ProviderContainer;

/// The canonical raw amount of a typed, pasted or composed text in the
/// current money locale: ASCII digits, at most one "." and two decimals, at
/// most 12 integer digits.
QString startShiftRawAmount(const QString& text);
/// The grouped display form of a raw amount; a pending decimal mark shows.
QString startShiftDisplayAmount(const QString& raw);

/// The start-shift screen without its widgets: the opening cash as a raw
/// amount, the busy flag while the shift opens, and the error shown under
/// the keypad. Opening goes through the shift controller; the gate then
/// swaps this screen for the sale screen.
class StartShiftState : public QObject {
    Q_OBJECT
public:
    /// `navigate` replaces the route (sign-out goes to "/login").
    StartShiftState(ProviderContainer& container, QString initialError, std::function<void(const QString&)> navigate,
                    QObject* parent = nullptr);

    const QString& raw() const { return _raw; }
    QString display() const { return startShiftDisplayAmount(_raw); }
    bool busy() const { return _busy; }
    const QString& error() const { return _error; }
    bool canStart() const { return !_raw.isEmpty() && !_busy; }
    /// The signed-in store's name, or the generic store word.
    QString storeName() const;
    /// Full name, else user name; empty when nobody is signed in.
    QString employeeName() const;

    void _setRaw(const QString& text);
    void _tapKey(const QString& caption);
    void _backspace();
    void _start();
    void _logout();

signals:
    void changed();

private:
    ProviderContainer& _container;
    std::function<void(const QString&)> _navigate;
    QString _raw;
    bool _busy = false;
    QString _error;
};

}  // namespace vyk
