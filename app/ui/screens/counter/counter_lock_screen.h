#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "application/counter/counter_lock_state.h"
#include "domain/observable.h"

class QBoxLayout;
class QLabel;

namespace vyk {

class ProviderContainer;
class KitElidedLabel;
class PinDots;
class PinPad;
class KitAbstractButton;

/// The full-screen counter lock: title, prompt, offline banner, the kept
/// order when switching, the PIN dots, one message line, the pad and the two
/// text buttons. Typed characters feed the card reader's buffer; arrows and
/// Tab move over the keys.
class CounterLockScreen : public QWidget, public CounterLockHost {
    Q_OBJECT
public:
    struct Options {
        CounterLockMode mode = CounterLockMode::open;
        bool embedded = true;
        CounterLockScheduler scheduler{};
        /// A pushed lock closes with the new operator (none after the
        /// password sign-in).
        std::function<void(std::optional<CounterOperator>)> onClose{};
        /// Goes to "/login"; the session is already cleared.
        std::function<void()> goToSignIn{};
    };

    CounterLockScreen(ProviderContainer& container, Options options, QWidget* parent = nullptr);
    ~CounterLockScreen() override;

    CounterLockState& state() const { return *_state; }
    PinPad* pad() const { return _pad; }
    PinDots* dots() const { return _dots; }
    QLabel* message() const { return _message; }
    KitAbstractButton* forgotButton() const { return _forgot; }
    KitAbstractButton* passwordButton() const { return _password; }
    bool bannerShown() const;
    QLabel* title() const { return _title; }
    /// The centred column that holds every control of the lock.
    QWidget* column() const { return _column; }
    QLabel* prompt() const { return _prompt; }
    /// The column every text of the lock shares.
    static constexpr int kColumnWidth = 300;
    /// The controls Tab walks, in order.
    QList<QWidget*> focusables() const;

    // CounterLockHost
    void changed() override;
    void showSnack(const QString& text) override;
    QCoro::Task<ForgotPinOutcome> showForgotPinSheet() override;
    void closeWith(std::optional<CounterOperator> counterOperator) override;
    void goToSignIn() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void moveFocus(int key);
    QList<QList<QWidget*>> focusGrid() const;
    void watchKeys(QWidget* widget);

    ProviderContainer& _container;
    Options _options;
    std::shared_ptr<CounterLockState> _state;
    bool _started = false;
    QWidget* _column = nullptr;
    QLabel* _title = nullptr;
    QLabel* _prompt = nullptr;
    QLabel* _banner = nullptr;
    QWidget* _draft = nullptr;
    KitElidedLabel* _draftSummary = nullptr;
    KitElidedLabel* _draftAtCounter = nullptr;
    PinDots* _dots = nullptr;
    QLabel* _message = nullptr;
    PinPad* _pad = nullptr;
    KitAbstractButton* _forgot = nullptr;
    KitAbstractButton* _password = nullptr;
    QBoxLayout* _buttons = nullptr;
    Subscription _sale;
    Subscription _operator;
};

/// Switches the person at the counter: a full-window lock over `context`'s
/// window (150 ms fade, no barrier) that an unlock, the password sign-in or
/// the end of the session ends. The new operator, or none (no session, the
/// password sign-in, the session gone). While one is open a second call opens
/// nothing and completes with the first one's outcome. `focusAfter` takes the
/// focus after an unlock; none gives it back where the lock took it from.
QCoro::Task<std::optional<CounterOperator>> showCounterLockScreen(QWidget* context, ProviderContainer& container,
                                                                  QWidget* focusAfter = nullptr);

}  // namespace vyk
