/*
 * Tries on-screen keyboards in turn through asynchronous D-Bus calls and reports one result
 * through the caller's callback. A request goes to onboard first, then to a freshly started
 * onboard in timed retries, and last to the phone keyboard. The callback is moved along from step
 * to step, so each step must either answer it or pass it on.
 */
#include "dbus_touch_keyboard.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace vyk::runner {

namespace {

const QString kOnboardService = QStringLiteral("org.onboard.Onboard");
const QString kOnboardPath = QStringLiteral("/org/onboard/Onboard/Keyboard");
const QString kOnboardInterface = QStringLiteral("org.onboard.Onboard.Keyboard");
const QString kPhoneService = QStringLiteral("sm.puri.OSK0");
const QString kPhonePath = QStringLiteral("/sm/puri/OSK0");
const QString kPhoneInterface = QStringLiteral("sm.puri.OSK0");
// A keyboard that hangs must not leave the call unanswered for long.
constexpr int kCallTimeoutMs = 1000;

}  // namespace

DBusTouchKeyboard::DBusTouchKeyboard() : _startOnboard(&DBusTouchKeyboard::startInstalledOnboard) {}

DBusTouchKeyboard::DBusTouchKeyboard(QDBusConnection bus, StartOnboard startOnboard, QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _startOnboard(std::move(startOnboard)) {
    if (!_startOnboard) _startOnboard = &DBusTouchKeyboard::startInstalledOnboard;
}

// The session bus is opened on first use, unless a connection was given to the constructor, and
// then kept for later calls.
QDBusConnection& DBusTouchKeyboard::bus() {
    if (!_bus) _bus = QDBusConnection::sessionBus();
    return *_bus;
}

// True means the process was launched, not that its D-Bus service is up yet, which is why the
// caller goes on to retry.
bool DBusTouchKeyboard::startInstalledOnboard() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("onboard"));
    return !program.isEmpty() && QProcess::startDetached(program, {});
}

void DBusTouchKeyboard::callAsync(const QDBusMessage& call, std::function<void(bool)> then) {
    // Without a bus, then runs before callAsync returns, so callers must be ready for an immediate
    // answer.
    if (!bus().isConnected()) {
        then(false);
        return;
    }
    // Watcher and connection both belong to this object, so destroying it while a call is pending
    // drops the answer and then is not called.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [then = std::move(then)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                then(!finished->isError());
            });
}

void DBusTouchKeyboard::askOnboard(std::function<void(bool)> then) {
    callAsync(QDBusMessage::createMethodCall(kOnboardService, kOnboardPath, kOnboardInterface, QStringLiteral("Show")),
              std::move(then));
}

void DBusTouchKeyboard::show(std::function<void(const TouchKeyboardResult&)> done) {
    // Starting onboard makes sense only with a bus to ask it over. Without one, the phone step
    // runs, fails at once and reports no_keyboard.
    askOnboard([this, done = std::move(done)](bool shown) mutable {
        if (shown) {
            done(TouchKeyboardResult::answer(true));
        } else if (bus().isConnected() && _startOnboard()) {
            retryOnboard(kStartRetries, std::move(done));
        } else {
            tryPhoneKeyboard(std::move(done));
        }
    });
}

// attemptsLeft counts the attempt about to be made: 20 gives 20 waits of 100 ms, about 2 s in all,
// plus the time the calls take, each limited to 1000 ms.
void DBusTouchKeyboard::retryOnboard(int attemptsLeft, Done done) {
    // Waits on timers, not by blocking, so the window keeps painting while
    // onboard comes up.
    QTimer::singleShot(kStartRetryMs, this, [this, attemptsLeft, done = std::move(done)]() mutable {
        askOnboard([this, attemptsLeft, done = std::move(done)](bool shown) mutable {
            if (shown) {
                done(TouchKeyboardResult::answer(true));
            } else if (attemptsLeft > 1) {
                retryOnboard(attemptsLeft - 1, std::move(done));
            } else {
                tryPhoneKeyboard(std::move(done));
            }
        });
    });
}

void DBusTouchKeyboard::tryPhoneKeyboard(Done done) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPhoneService, kPhonePath, kPhoneInterface, QStringLiteral("SetVisible"));
    call << true;
    callAsync(call, [done = std::move(done)](bool shown) {
        if (shown) {
            done(TouchKeyboardResult::answer(true));
            return;
        }
        done(TouchKeyboardResult::failure("no_keyboard", "No on-screen keyboard: looked for " +
                                                             kOnboardService.toStdString() +
                                                             " on the session bus, an installed onboard program and " +
                                                             kPhoneService.toStdString() + "."));
    });
}

}  // namespace vyk::runner
