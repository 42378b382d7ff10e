#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "application/counter/counter_lock_timers.h"
#include "application/counter/counter_pin_phase.h"
#include "application/counter/forgot_pin_sheet_state.h"
#include "core/counter/counter_swipe_buffer.h"
#include "domain/counter/counter_operator.h"
#include "domain/counter/counter_staff_bundle.h"
#include "domain/counter/counter_unlock_result.h"
#include "domain/date_time.h"

namespace vyk {

class ProviderContainer;

/// What only the lock screen's widgets can do.
class CounterLockHost {
public:
    virtual ~CounterLockHost() = default;
    /// Something the screen shows changed.
    virtual void changed() = 0;
    /// A short message over the window (the embedded screen's greeting).
    virtual void showSnack(const QString& text) = 0;
    virtual QCoro::Task<ForgotPinOutcome> showForgotPinSheet() = 0;
    /// Closes a pushed lock with the new operator, or with none after the
    /// password sign-in. Never called for the embedded lock.
    virtual void closeWith(std::optional<CounterOperator> counterOperator) = 0;
    /// Goes to the sign-in screen (the session is already cleared).
    virtual void goToSignIn() = 0;
};

/// What a key does on the lock screen.
enum class CounterKeyAction {
    consumed,      ///< handled here (buffered, submitted or refused)
    pressFocused,  ///< Enter or Space with an empty card buffer: press the focused key
    passOn,        ///< not the lock's (Tab, arrows): the focus chain handles it
};

/// The counter lock screen without its widgets: the PIN, the phase, the texts
/// it shows and every step of an unlock, online and offline.
class CounterLockState : public std::enable_shared_from_this<CounterLockState> {
public:
    struct Options {
        CounterLockMode mode = CounterLockMode::open;
        bool embedded = true;
        /// The retry and unlock timers; the Qt one when empty.
        CounterLockScheduler scheduler{};
    };

    CounterLockState(ProviderContainer& container, CounterLockHost& host, Options options);
    ~CounterLockState();

    // --- what the screen shows ---
    CounterLockMode mode() const { return _mode; }
    bool embedded() const { return _embedded; }
    CounterPinPhase phase() const { return _phase; }
    const QString& pin() const { return _pin; }
    int dotsFilled() const { return int(_pin.size()); }
    bool busy() const { return _busy; }
    bool online() const { return _online; }
    const std::optional<QString>& errorText() const { return _error; }
    const std::optional<QString>& infoText() const { return _info; }
    /// The message line: the error, else the information, else empty.
    QString message() const;
    bool messageIsError() const { return _error.has_value(); }
    const std::optional<DateTime>& lockedUntil() const { return _lockedUntil; }
    const std::optional<CounterStaffBundle>& bundle() const { return _bundle; }

    bool locked() const;
    bool offlineWithData() const;
    QString title() const;
    QString prompt() const;
    bool padEnabled() const;
    bool forgotPinEnabled() const { return _online && !_busy; }
    bool passwordLoginEnabled() const { return !_busy; }
    /// The kept-order block: only when switching, while unlocking.
    bool showsDraftBlock() const { return _mode == CounterLockMode::switchOperator && _phase == CounterPinPhase::enter; }
    /// Its second line: lines + " items · " + amount.
    QString draftSummary() const;
    /// Its third line ("At the counter: " + name), none without an operator.
    std::optional<QString> draftAtCounter() const;

    // --- operations ---
    /// After the first frame: the stored lockout and bundle, then a sync.
    QCoro::Task<void> start();
    void onDigit(const QString& digit);
    void onClear();
    QCoro::Task<void> submitCard(QString card);
    /// One key of the screen (see CounterKeyAction). `text` is Qt's text of
    /// the key; only printable text reaches the card buffer.
    CounterKeyAction onKey(int key, const QString& text, bool press);
    QCoro::Task<void> forgotPin();
    void passwordLogin();
    /// The screen is gone: timers stop and late answers change nothing.
    void close();
    bool isClosed() const { return _closed; }

    /// The running call, if any (tests and the benchmark wait on it).
    bool hasCall() const { return _calls > 0; }

private:
    using Call = std::function<QCoro::Task<CounterUnlockResult>(const CounterCallTarget&)>;

    DateTime now() const;
    void notify();
    QCoro::Task<void> submit();
    QCoro::Task<void> run(Call call, std::optional<QString> pin, std::optional<QString> card);
    void onResult(const CounterUnlockResult& result);
    QCoro::Task<void> runOffline(std::optional<QString> pin, std::optional<QString> card);
    void finish(const CounterOperator& counterOperator);
    void takeLock(const DateTime& until);
    QCoro::Task<void> syncBundle();
    void scheduleUnlock();
    void scheduleRetry();
    void syncAfterUnlock();

    ProviderContainer& _container;
    CounterLockHost& _host;
    CounterLockMode _mode;
    bool _embedded;
    CounterLockScheduler _scheduler;

    QString _pin;
    CounterPinPhase _phase = CounterPinPhase::enter;
    QString _tempPin;
    QString _firstNewPin;
    std::optional<QString> _error;
    std::optional<QString> _info;
    bool _busy = false;
    std::optional<DateTime> _lockedUntil;
    std::shared_ptr<void> _unlockTimer;
    std::shared_ptr<void> _retryTimer;
    bool _online = true;
    std::optional<CounterStaffBundle> _bundle;
    CounterSwipeBuffer _swipe;
    /// Characters were buffered since the last Enter.
    bool _swipePending = false;
    bool _closed = false;
    int _calls = 0;
};

}  // namespace vyk
