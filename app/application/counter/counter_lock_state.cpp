/*
 * Runs the counter lock: digits from the pad or a card swipe from the keyboard become one gateway
 * call, and its answer unlocks, reports an error or leads into choosing a new PIN. `run` makes
 * that call and, when the network is away, hands a PIN or card to `runOffline`, which asks the
 * offline desk. `_busy` keeps a second entry out while a call is running. Coroutines hold the
 * object through `self` and look at `_closed` after an await before they change state. Two timers
 * work alongside: one redraws when a lockout ends, the other retries the staff bundle sync while
 * offline.
 */
#include "application/counter/counter_lock_state.h"

#include "application/container/provider_container.h"
#include "application/counter/counter_lock_texts.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/session_providers.h"
#include "core/counter/offline_counter_lockout.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "domain/counter/counter_gateway.h"
#include "domain/log.h"

namespace vyk {

namespace {

// Wait before `syncBundle` runs again; each offline answer to it arms the next try.
constexpr std::chrono::milliseconds kCounterLockRetry{30000};

/// Counts a running call so the screen (and tests) can tell one is out.
struct CounterLockCallScope {
    int& calls;
    explicit CounterLockCallScope(int& c) : calls(c) { ++calls; }
    ~CounterLockCallScope() { --calls; }
};

}  // namespace

CounterLockState::CounterLockState(ProviderContainer& container, CounterLockHost& host, Options options)
    : _container(container),
      _host(host),
      _mode(options.mode),
      _embedded(options.embedded),
      _scheduler(options.scheduler ? std::move(options.scheduler) : qtCounterLockScheduler()) {}

CounterLockState::~CounterLockState() = default;

// The clock is a provider, so the lock comparisons and timer lengths here follow an override of
// it.
DateTime CounterLockState::now() const { return _container.read(counterClockProvider)(); }

void CounterLockState::notify() {
    if (!_closed) _host.changed();
}

QString CounterLockState::message() const {
    // An error hides an info text, so code that wants its info seen must reset `_error` too, as
    // `forgotPin` does.
    if (_error) return *_error;
    if (_info) return *_info;
    return QString();
}

// The end itself no longer counts as locked. `_lockedUntil` may still hold a past time here, until
// `onDigit` clears it.
bool CounterLockState::locked() const { return _lockedUntil && now() < *_lockedUntil; }

bool CounterLockState::offlineWithData() const { return !_online && _bundle && _bundle->usableAt(now()); }

QString CounterLockState::title() const {
    if (_phase != CounterPinPhase::enter) return counter_text::setNewPin();
    return _mode == CounterLockMode::open ? counter_text::openCounter() : counter_text::switchPerson();
}

QString CounterLockState::prompt() const { return setNewPinPrompt(_phase).value_or(counter_text::enterPrompt()); }

bool CounterLockState::padEnabled() const {
    if (_busy) return false;
    // A lockout blocks only the entry of an existing PIN; the two new-PIN phases stay usable.
    return _phase != CounterPinPhase::enter || !locked();
}

QString CounterLockState::draftSummary() const {
    const SaleDocument& sale = _container.read(currentSaleProvider).state();
    return QString::number(sale.details.size()) + counter_text::itemsSeparator() + fmtMoney(sale.amount);
}

std::optional<QString> CounterLockState::draftAtCounter() const {
    const auto& op = _container.read(counterOperatorNotifierProvider).state();
    if (!op) return std::nullopt;
    return counter_text::atCounter() + op->displayName();
}

QCoro::Task<void> CounterLockState::start() {
    // Needs the object to be owned by a `shared_ptr`; the copy keeps it alive while the coroutine
    // is suspended.
    auto self = shared_from_this();
    if (_closed) co_return;
    auto desk = _container.read(counterOfflineDeskProvider);
    // The stored lock first, so an earlier lockout shows at once.
    const OfflineLockoutState lockout = desk->loadLockout();
    const DateTime at = now();
    if (OfflineCounterLockout::isLocked(lockout, at)) takeLock(*lockout.lockedUntil);
    notify();
    std::optional<CounterStaffBundle> bundle = co_await desk->loadBundle();
    if (_closed) co_return;
    // The stored bundle is shown first, so offline data is at hand before the sync below has an
    // answer.
    _bundle = std::move(bundle);
    notify();
    co_await syncBundle();
}

void CounterLockState::takeLock(const DateTime& until) {
    // Set before `scheduleUnlock`, which works out its delay from this field.
    _lockedUntil = until;
    _error = counter_text::pinLocked(until, now());
    scheduleUnlock();
}

void CounterLockState::onDigit(const QString& digit) {
    if (_closed || _busy) return;
    if (_phase == CounterPinPhase::enter && locked()) return;
    if (_lockedUntil) {
        // Past: the lock is over; its text goes with the next digit.
        _lockedUntil.reset();
        _error.reset();
    }
    // Submission happens when the length is exactly 4, so `digit` must be a single character: a
    // two-character text after three digits would jump to 5 and never submit.
    if (_pin.size() >= 4) return;
    _pin += digit;
    _info.reset();
    notify();
    if (_pin.size() == 4) submit();
}

void CounterLockState::onClear() {
    if (_closed || _busy || _pin.isEmpty()) return;
    // Removes the last digit only: 123 becomes 12.
    _pin.chop(1);
    notify();
}

// Acts on the four digits according to the phase: an existing PIN goes to the gateway, a first new
// PIN is only remembered, and a repeated one is compared before it is sent.
QCoro::Task<void> CounterLockState::submit() {
    auto self = shared_from_this();
    switch (_phase) {
    case CounterPinPhase::enter: {
        const QString pin = _pin;
        // The call captures its own copy of the PIN, so it doesn't depend on `_pin`, which is
        // cleared when an answer is handled.
        Call call = [pin](const CounterCallTarget& t) {
            return t.gateway->unlock(t.locationId, t.posSerial, pin, std::nullopt);
        };
        // Named: g++ 12 destroys a temporary made for a coroutine's parameter twice.
        const std::optional<QString> byPin = pin;
        const std::optional<QString> noCard;
        co_await run(call, byPin, noCard);
        co_return;
    }
    case CounterPinPhase::newPin:
        // Moves the first entry aside and empties the pad in one step; nothing is sent until the
        // repeat matches.
        _firstNewPin = std::exchange(_pin, QString());
        _error.reset();
        _phase = CounterPinPhase::confirmNew;
        notify();
        co_return;
    case CounterPinPhase::confirmNew: {
        // A mismatch restarts at the first entry. `_tempPin` is kept, so the temporary PIN need
        // not be typed again.
        if (!newPinConfirmed(_firstNewPin, _pin)) {
            _pin.clear();
            _firstNewPin.clear();
            _error = counter_text::entriesDiffer();
            _phase = CounterPinPhase::newPin;
            notify();
            co_return;
        }
        const QString temp = _tempPin;
        const QString first = _firstNewPin;
        const QString confirm = _pin;
        Call call = [temp, first, confirm](const CounterCallTarget& t) {
            return t.gateway->setNewPin(t.locationId, first, confirm, t.posSerial, temp);
        };
        // Both stay empty because a new PIN has no offline path: `run` reports that the network is
        // needed instead of calling `runOffline`.
        const std::optional<QString> none;
        co_await run(call, none, none);
        co_return;
    }
    }
}

QCoro::Task<void> CounterLockState::submitCard(QString card) {
    auto self = shared_from_this();
    if (_closed || _busy || card.isEmpty()) co_return;
    // A card abandons a half-typed PIN or new-PIN entry. The phase must be back at `enter`, or
    // `run` would treat an offline answer as a failed PIN change. A PIN lockout isn't checked
    // here.
    _pin.clear();
    _firstNewPin.clear();
    _phase = CounterPinPhase::enter;
    Call call = [card](const CounterCallTarget& t) {
        return t.gateway->unlock(t.locationId, t.posSerial, std::nullopt, card);
    };
    const std::optional<QString> noPin;
    const std::optional<QString> byCard = card;
    co_await run(call, noPin, byCard);
}

// Treats printable keys as card input ending with Enter, and tells them apart from keys meant for
// the focused control by `_swipePending`.
CounterKeyAction CounterLockState::onKey(int key, const QString& text, bool press) {
    // Escape never leaves the lock nor reaches the screen below.
    if (key == Qt::Key_Escape) return CounterKeyAction::consumed;
    if (!press) return CounterKeyAction::consumed;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!_swipePending) return CounterKeyAction::pressFocused;
        _swipePending = false;
        // The buffer may yield no card; Enter is consumed all the same, so the end of a swipe
        // doesn't press a button.
        if (const std::optional<QString> card = _swipe.enter()) submitCard(*card);
        return CounterKeyAction::consumed;
    }
    // Space presses the focused control only when no swipe has begun; after a first character it
    // is collected as part of the card text.
    if (key == Qt::Key_Space && !_swipePending) return CounterKeyAction::pressFocused;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return CounterKeyAction::passOn;
    default:
        break;
    }
    // Qt gives Tab, Backspace and Escape a text too: keep printable ones only.
    bool printable = !text.isEmpty();
    for (QChar c : text)
        if (!c.isPrint()) printable = false;
    if (printable) {
        _swipe.add(text);
        _swipePending = true;
    }
    return CounterKeyAction::consumed;
}

QCoro::Task<void> CounterLockState::run(Call call, std::optional<QString> pin, std::optional<QString> card) {
    auto self = shared_from_this();
    // Declared after `self` and so destroyed before it, which keeps the counter it refers to valid
    // on every way out.
    CounterLockCallScope scope(_calls);
    // Set before the first await, so a digit or card that comes in during the call is turned away.
    _busy = true;
    notify();
    std::optional<CounterUnlockResult> result;
    bool offline = false;
    if (const auto target = counterCallTarget(_container)) {
        try {
            result = co_await call(*target);
        } catch (const CounterOffline&) {
            log::info(log::tag::counter, QStringLiteral("counter unlock: offline"));
            offline = true;
        } catch (const std::exception& error) {
            log::warn(log::tag::counter, QStringLiteral("counter unlock failed"), QString::fromUtf8(error.what()));
            result = CounterRejected{QStringLiteral("unknown")};
        }
    } else {
        result = CounterRejected{QStringLiteral("no_gateway")};
    }
    if (_closed) co_return;
    if (offline) {
        // Armed only on the change from online to offline. Repeated tries while offline would
        // otherwise restart a running timer and keep pushing the sync back by 30 s.
        if (_online) scheduleRetry();
        _online = false;
        if (_phase == CounterPinPhase::enter) {
            co_await runOffline(pin, card);
            co_return;
        }
        _busy = false;
        _pin.clear();
        _firstNewPin.clear();
        _error = counter_text::newPinNeedsNetwork();
        _phase = CounterPinPhase::enter;
        notify();
        co_return;
    }
    _online = true;
    // The paths that get here have filled `result`: with the answer, or with a rejection for a
    // failed call or a missing target.
    onResult(*result);
}

// Turns the gateway's answer into the next phase and message, and passes the server's fail count
// to the desk. The unlock branch returns early; the others share the clean-up at the end.
void CounterLockState::onResult(const CounterUnlockResult& result) {
    auto desk = _container.read(counterOfflineDeskProvider);
    if (const auto* unlocked = std::get_if<CounterUnlocked>(&result)) {
        desk->mirrorOnline(0);
        syncAfterUnlock();
        finish(unlocked->counterOperator);
        return;
    }
    if (std::holds_alternative<CounterTempPin>(result)) {
        // Copied before the clean-up below empties `_pin`; the later `setNewPin` call needs it
        // next to the new PIN.
        _tempPin = _pin;
        _phase = CounterPinPhase::newPin;
        _error.reset();
    } else if (std::holds_alternative<CounterPinUnavailable>(result)) {
        _error = counter_text::pinUnavailable();
        _phase = CounterPinPhase::newPin;
    } else if (std::holds_alternative<CounterPinConfirmMismatch>(result)) {
        _error = counter_text::entriesDiffer();
        _phase = CounterPinPhase::newPin;
    } else if (std::holds_alternative<CounterCardUnassigned>(result)) {
        _error = counter_text::cardUnassigned();
    } else if (const auto* lockedResult = std::get_if<CounterPinLocked>(&result)) {
        desk->mirrorOnline(5, lockedResult->lockedUntil);
        takeLock(lockedResult->lockedUntil);
        _phase = CounterPinPhase::enter;
    } else if (const auto* invalid = std::get_if<CounterPinInvalid>(&result)) {
        desk->mirrorOnline(invalid->failCount);
        _error = counter_text::counterPinWrong(invalid->remaining);
        _phase = CounterPinPhase::enter;
    } else if (const auto* rejected = std::get_if<CounterRejected>(&result)) {
        _error = counter_text::counterRejected(rejected->code);
        _phase = CounterPinPhase::enter;
    }
    _busy = false;
    _pin.clear();
    if (_phase != CounterPinPhase::confirmNew) _firstNewPin.clear();
    notify();
}

QCoro::Task<void> CounterLockState::runOffline(std::optional<QString> pin, std::optional<QString> card) {
    auto self = shared_from_this();
    auto desk = _container.read(counterOfflineDeskProvider);
    // Taken once, so the attempt and the lockout check after it are judged at the same moment.
    const DateTime at = now();
    OfflineAttempt attempt;
    bool failed = false;
    try {
        // Match and record in one serialised step of the desk.
        attempt = co_await desk->attemptOffline(pin, card, at);
    } catch (const std::exception& error) {
        log::warn(log::tag::counter, QStringLiteral("offline match failed"), QString::fromUtf8(error.what()));
        failed = true;
    }
    if (_closed) co_return;
    // The lockout is the one after this attempt, so the wrong PIN that sets it off shows the lock
    // text, not the number of tries left.
    const bool lockedNow = OfflineCounterLockout::isLocked(attempt.lockout, at);
    if (failed) {
        _error = counter_text::offlineNoData();
    } else if (!attempt.match) {
        // The lockout held: nothing was tried.
        if (attempt.lockout.lockedUntil) takeLock(*attempt.lockout.lockedUntil);
    } else if (const auto* matched = std::get_if<OfflineMatched>(&*attempt.match)) {
        log::info(log::tag::counter, QStringLiteral("counter unlocked offline"));
        _busy = false;
        finish(matched->counterOperator);
        co_return;
    } else if (std::holds_alternative<OfflineTempPinNeedsNetwork>(*attempt.match)) {
        _error = counter_text::newPinNeedsNetwork();
    } else if (std::holds_alternative<OfflineBundleExpired>(*attempt.match)) {
        _error = counter_text::offlineNoData();
    } else if (card) {
        // Not counted, so the PIN lock's text stays for a PIN only.
        _error = counter_text::cardUnassigned();
    } else if (lockedNow) {
        takeLock(*attempt.lockout.lockedUntil);
    } else {
        _error = counter_text::counterPinWrong(OfflineCounterLockout::remaining(attempt.lockout));
    }
    _busy = false;
    _pin.clear();
    _phase = CounterPinPhase::enter;
    notify();
}

void CounterLockState::finish(const CounterOperator& counterOperator) {
    log::info(log::tag::counter, QStringLiteral("counter unlocked user=") + counterOperator.userId);
    // Both timers are dropped first, so neither fires for a lock that has been opened.
    _retryTimer.reset();
    _unlockTimer.reset();
    auto& operators = _container.read(counterOperatorNotifierProvider);
    if (!_embedded) {
        // The operator is in place before the host closes the lock, so code that runs on closing
        // already finds it.
        operators.set(counterOperator);
        _host.closeWith(counterOperator);
        return;
    }
    _host.showSnack(counter_text::counterWelcome(counterOperator.displayName()));
    // Set last, after the greeting: with an operator present the gate shows the sale screen, which
    // can take this embedded lock down.
    operators.set(counterOperator);
}

void CounterLockState::syncAfterUnlock() {
    auto desk = _container.read(counterOfflineDeskProvider);
    // The desk is a parameter, not a capture: a parameter is copied into the coroutine frame,
    // while a capture would go with the temporary lambda at the end of this statement. The sync
    // doesn't use the lock object, so it may finish after the lock has closed.
    [](std::shared_ptr<CounterOfflineDesk> d) -> QCoro::Task<void> {
        try {
            co_await d->sync();
        } catch (const std::exception& error) {
            log::warn(log::tag::counter, QStringLiteral("staff bundle sync after unlock failed"),
                      QString::fromUtf8(error.what()));
        }
    }(desk);
}

QCoro::Task<void> CounterLockState::syncBundle() {
    auto self = shared_from_this();
    _retryTimer.reset();
    if (_closed) co_return;
    auto desk = _container.read(counterOfflineDeskProvider);
    try {
        std::optional<CounterStaffBundle> fresh = co_await desk->sync();
        if (_closed) co_return;
        _online = true;
        // An empty answer keeps the bundle already held.
        if (fresh) _bundle = std::move(fresh);
        notify();
    } catch (const CounterOffline&) {
        log::info(log::tag::counter, QStringLiteral("counter lock: offline"));
        if (_closed) co_return;
        _online = false;
        scheduleRetry();
        notify();
    } catch (const std::exception& error) {
        // Other failures leave `_online` unchanged and arm no retry, unlike an offline answer.
        log::warn(log::tag::counter, QStringLiteral("staff bundle sync failed"), QString::fromUtf8(error.what()));
    }
}

void CounterLockState::scheduleUnlock() {
    _unlockTimer.reset();
    if (!_lockedUntil || _closed) return;
    const std::int64_t micros = _lockedUntil->microsecondsSince(now());
    if (micros < 0) return;
    std::weak_ptr<CounterLockState> weak = weak_from_this();
    // Rounds past the end, since `locked` must already be false when the redraw comes. With 1500
    // µs left the delay is 1 + 1 = 2 ms; 1 ms would fire early, and no second redraw would follow.
    _unlockTimer = _scheduler(std::chrono::milliseconds(micros / 1000 + 1), [weak] {
        // The pad comes back; the lock text stays until the next digit.
        if (auto self = weak.lock()) self->notify();
    });
}

void CounterLockState::scheduleRetry() {
    _retryTimer.reset();
    if (_closed) return;
    // This object holds the timer, so the callback takes a weak pointer; a strong one could keep
    // the lock alive until the timer fires.
    std::weak_ptr<CounterLockState> weak = weak_from_this();
    _retryTimer = _scheduler(kCounterLockRetry, [weak] {
        if (auto self = weak.lock(); self && !self->_closed) self->syncBundle();
    });
}

QCoro::Task<void> CounterLockState::forgotPin() {
    auto self = shared_from_this();
    if (_closed || !forgotPinEnabled()) co_return;
    const ForgotPinOutcome outcome = co_await _host.showForgotPinSheet();
    if (_closed) co_return;
    switch (outcome) {
    case ForgotPinOutcome::sent:
        _online = true;
        _info = counter_text::managerNotified();
        // Needed for the info text to show, as `message` prefers an error.
        _error.reset();
        break;
    case ForgotPinOutcome::offline:
        _online = false;
        _error = counter_text::offlineNoData();
        break;
    case ForgotPinOutcome::failed:
        _error = counter_text::notifyFailed();
        break;
    case ForgotPinOutcome::cancelled:
        // Cancelling changes nothing, so no redraw is asked for.
        co_return;
    }
    notify();
}

void CounterLockState::passwordLogin() {
    if (_closed || _busy) return;
    log::info(log::tag::counter, QStringLiteral("counter lock: password login"));
    _container.read(counterOperatorNotifierProvider).clear();
    // Closes before the host and session calls below, so changes they set off cause no more
    // redraws or timer runs for this lock.
    close();
    if (!_embedded) _host.closeWith(std::nullopt);
    _container.read(sessionProvider).set(std::nullopt);
    _host.goToSignIn();
}

void CounterLockState::close() {
    // Running coroutines aren't cancelled; they see this flag after their await and stop there.
    _closed = true;
    _retryTimer.reset();
    _unlockTimer.reset();
}

}  // namespace vyk
