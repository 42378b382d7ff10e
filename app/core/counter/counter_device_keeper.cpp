/*
 * Reacts to changes of session, token, store parameters and counter mode, and reaches the rest of
 * the program through the callbacks in Surroundings. The event methods return at once; work that
 * has to wait runs in coroutines started with startGuarded(). A device session ends in one of two
 * ways: backToLogin() also signs the user out, while dropping the flags and calling clearStore()
 * leaves the sign-in alone.
 */
#include "core/counter/counter_device_keeper.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include "core/error_handling.h"
#include "domain/counter/counter_unlock_result.h"
#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {
CounterDeviceKeeper::CounterDeviceKeeper(Surroundings surroundings, std::chrono::milliseconds pullInterval,
                                         QObject* parent)
    : QObject(parent),
      _surroundings(std::move(surroundings)),
      _interval(pullInterval),
      _alive(std::make_shared<bool>(true)) {}

// A coroutine that copied the pointer can still read the flag once the keeper is gone;
// backToLogin() stops on it.
CounterDeviceKeeper::~CounterDeviceKeeper() {
    *_alive = false;
}

void CounterDeviceKeeper::onCounterMode(bool on) {
    // Only a change of state acts: a repeated "on" keeps the running timer and does not restart
    // its interval.
    if (on && !_timer) {
        // The first pull comes one interval later: the lock screen syncs at once itself.
        _timer = new QTimer(this);
        _timer->setInterval(_interval);
        connect(_timer, &QTimer::timeout, this, [this] { startGuarded(pullNow()); });
        _timer->start();
    } else if (!on && _timer) {
        // Ends further ticks, but a pull already under way runs to its end.
        delete std::exchange(_timer, nullptr);
    }
}

QCoro::Task<void> CounterDeviceKeeper::pullNow() {
    auto alive = _alive;
    // Copied into the coroutine, so the callable survives the keeper while the pull is suspended.
    auto pull = _surroundings.pull;
    try {
        co_await pull();
    } catch (const CounterOffline&) {
        log::info(log::tag::counter, QStringLiteral("staff bundle pull: offline"));
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("staff bundle pull failed"), exceptionText(std::current_exception()));
    }
}

void CounterDeviceKeeper::onParams(const CounterParamsView& params) {
    if (!_surroundings.deviceSessionActive()) return;
    // Defaults and a cached copy never end a device session: an offline
    // restart would otherwise fall back to sign-in.
    if (!params.loaded || !params.fromServer) return;
    // Counter mode stands only while both the store's switch and the role feature are on; losing
    // either one ends the device session.
    if (params.posPinUnlock && _surroundings.rolePermFeature()) return;
    if (_surroundings.deviceSessionRestored()) {
        log::info(log::tag::counter, QStringLiteral("counter switch off on restored device session — back to login"));
        startGuarded(backToLogin());
        return;
    }
    // The manager signed in with a password this run and stays signed in.
    _surroundings.dropFlags();
    if (const auto session = _surroundings.session(); session && !session->locationId.isEmpty())
        startGuarded(clearStore(session->accountId, session->locationId));
}

void CounterDeviceKeeper::onRejected(bool rejected) {
    if (!rejected || !_surroundings.deviceSessionActive()) return;
    log::warn(log::tag::counter, QStringLiteral("device session rejected — back to login"));
    startGuarded(backToLogin());
}

void CounterDeviceKeeper::onToken(const std::optional<QString>& previous, const std::optional<QString>& next) {
    if (!_surroundings.deviceSessionActive()) return;
    // A missing, empty or unchanged token leaves the stored device session as it is.
    if (!next || next->isEmpty() || next == previous) return;
    const auto session = _surroundings.session();
    if (session && !session->locationId.isEmpty()) _surroundings.saveDeviceSession(*session);
}

void CounterDeviceKeeper::onSession(const std::optional<Session>& previous, const std::optional<Session>& next) {
    if (!previous || previous->locationId.isEmpty()) return;
    // Other session fields may change freely. When the same user moves from store A to store B,
    // A's data is cleared, which is why the ids below come from the previous session.
    if (next && next->accountId == previous->accountId && next->locationId == previous->locationId &&
        next->userId == previous->userId)
        return;
    _surroundings.dropFlags();
    startGuarded(clearStore(previous->accountId, previous->locationId));
}

QCoro::Task<void> CounterDeviceKeeper::backToLogin() {
    auto alive = _alive;
    // The keeper may be destroyed while clearStore() is suspended, so the remaining steps use
    // copied callbacks.
    Surroundings surroundings = _surroundings;
    surroundings.dropFlags();
    if (const auto session = surroundings.session()) co_await clearStore(session->accountId, session->locationId);
    // The copies stay callable without the keeper, so this check is what prevents a late sign-out.
    if (!*alive) co_return;
    surroundings.clearOperator();
    surroundings.signOut();
    surroundings.navigate(QStringLiteral("/login"));
}

// Failures are logged and not passed on, so backToLogin() still signs out when the storage cannot
// be cleared.
QCoro::Task<void> CounterDeviceKeeper::clearStore(QString accountId, QString locationId) {
    auto clear = _surroundings.clearDeviceSession;
    try {
        co_await clear(accountId, locationId);
        log::info(log::tag::counter, QStringLiteral("device session cleared location=") + locationId);
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("device session clear failed"), exceptionText(std::current_exception()));
    }
}

}  // namespace vyk
