/*
 * Checks staff at the counter without the server and reports those attempts later. refreshBundle()
 * stores the staff bundle and updates the operator, attemptOffline() matches a PIN or card against
 * the stored bundle, and flushReports() sends the recorded events; sync() refreshes, then flushes.
 * Attempts, online results and the flush share one lockout state per store in the database, and
 * alter it through change(). The longer coroutines keep the desk alive with shared_from_this(), so
 * a shared_ptr has to own it.
 */
#include "core/counter/counter_offline_desk.h"

#include <QCoro/QCoroTask>
#include <QRandomGenerator>
#include <QTimer>
#include <coroutine>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/counter/counter_bundle_store.h"
#include "core/counter/offline_counter_lockout.h"
#include "data/local/pos_database.h"
#include "domain/counter/counter_gateway.h"
#include "domain/counter/counter_staff_bundle.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/serial_chain.h"

namespace vyk {
namespace {

// Bounds a single flush; what is left over waits for a later one.
constexpr int kReportsPerFlush = 20;

// Ignores the user, because bundles are stored by account and store. A missing session matches
// nothing.
bool sameStore(const std::optional<Session>& a, const Session& b) {
    return a && a->accountId == b.accountId && a->locationId == b.locationId;
}

}  // namespace

// Keyed by store and not by user, so a lockout outlasts a change of the signed-in user.
QString counterLockoutKey(const QString& locationId) {
    return QStringLiteral("counter.lockout.") + locationId;
}

/// The running flush, which later callers wait for.
struct CounterOfflineDesk::Flight {
    bool running = false;
    std::vector<std::coroutine_handle<>> waiting;

    // Suspends only while a flush is running and resumes without a value: the waiter learns that
    // the flush has ended, not how it went.
    struct Wait {
        Flight& flight;
        bool await_ready() const noexcept { return !flight.running; }
        void await_suspend(std::coroutine_handle<> handle) { flight.waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    void land() {
        // Cleared before the waiters resume, so one of them can start a flush of its own. The
        // exchange empties the list first, so each handle is resumed once.
        running = false;
        // Resumed from the event loop, not from inside the ending flush.
        for (auto handle : std::exchange(waiting, {})) QTimer::singleShot(0, [handle] { handle.resume(); });
    }
};

// The bundle store is built from the member, not from the moved-from parameter, so _surroundings
// has to be declared before _bundles.
CounterOfflineDesk::CounterOfflineDesk(Surroundings surroundings)
    : _surroundings(std::move(surroundings)),
      _bundles(std::make_shared<CounterBundleStore>(_surroundings.secureStore)),
      _flight(std::make_shared<Flight>()),
      _attempts(std::make_shared<SerialChain>()) {}

CounterOfflineDesk::~CounterOfflineDesk() = default;

// A session without a store counts as none, so the callers need a single check.
std::optional<Session> CounterOfflineDesk::storeSession() const {
    auto session = _surroundings.session();
    if (!session || session->locationId.isEmpty()) return std::nullopt;
    return session;
}

// A failed read is logged and then looks the same as no bundle, so attemptOffline() goes on to the
// matcher either way.
QCoro::Task<std::optional<CounterStaffBundle>> CounterOfflineDesk::loadBundle() {
    const auto session = storeSession();
    if (!session) co_return std::nullopt;
    auto bundles = _bundles;
    std::optional<CounterStaffBundle> bundle;
    try {
        bundle = co_await bundles->load(session->accountId, session->locationId);
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("staff bundle read failed"), exceptionText(std::current_exception()));
    }
    co_return bundle;
}

// Gives none without a store or gateway, or when the store changed during the fetch. Failures of
// the gateway or the storage pass to the caller.
QCoro::Task<std::optional<CounterStaffBundle>> CounterOfflineDesk::refreshBundle() {
    auto self = shared_from_this();
    const auto session = storeSession();
    auto gateway = _surroundings.gateway();
    if (!session || !gateway) co_return std::nullopt;
    const QString serial = _surroundings.posSerial();
    CounterStaffBundle bundle = co_await gateway->staffBundle(session->locationId, serial);
    // A bundle fetched for a store the user has just left is dropped.
    if (!sameStore(storeSession(), *session)) co_return std::nullopt;
    auto bundles = _bundles;
    co_await bundles->save(session->accountId, session->locationId, bundle.raw);
    log::info(log::tag::counter, QStringLiteral("staff bundle saved staff=%1 until=%2")
                        .arg(bundle.staff.size())
                        .arg(bundle.expiresAt.toIso8601()));
    // Checked again because the save suspended as well: one store's bundle must not decide about
    // an operator in another store.
    if (const auto now = storeSession(); now && sameStore(now, *session)) refreshOperator(bundle, *now);
    co_return bundle;
}

// Brings the operator in line with the new bundle: sent back to the lock when no longer listed,
// replaced when the roles or keys differ, otherwise left untouched.
void CounterOfflineDesk::refreshOperator(const CounterStaffBundle& bundle, const Session& session) {
    const auto current = _surroundings.currentOperator();
    if (!current) return;
    const auto entry = std::find_if(bundle.staff.begin(), bundle.staff.end(),
                                    [&](const CounterBundleStaff& staff) { return staff.userId == current->userId; });
    if (entry == bundle.staff.end()) {
        // The signed-in user stays at the counter even when the bundle lacks them.
        if (current->userId == session.userId) return;
        log::info(log::tag::counter, QStringLiteral("operator %1 not in staff bundle — back to counter lock").arg(current->userId));
        _surroundings.setOperator(std::nullopt);
        return;
    }
    if (entry->roleNames == current->roleNames && entry->keys == current->keys) return;
    log::info(log::tag::counter, QStringLiteral("operator %1 permissions refreshed from staff bundle").arg(current->userId));
    // Only the roles and keys come from the bundle; the id and names carry over from the current
    // operator.
    _surroundings.setOperator(
        CounterOperator{current->userId, current->userName, current->fullName, entry->roleNames, entry->keys});
}

// A CounterRequestFailed is logged and the reports still go out. Any other kind of exception
// leaves here before the flush.
QCoro::Task<std::optional<CounterStaffBundle>> CounterOfflineDesk::sync() {
    auto self = shared_from_this();
    std::optional<CounterStaffBundle> bundle;
    try {
        bundle = co_await refreshBundle();
    } catch (const CounterRequestFailed& error) {
        log::warn(log::tag::counter, QStringLiteral("staff bundle rejected"), QString::fromUtf8(error.what()));
    }
    co_await flushReports();
    co_return bundle;
}

// A missing or damaged entry gives the default state, so broken text does not stop the counter
// from working.
OfflineLockoutState CounterOfflineDesk::readLockout(db::PosDatabase& database, const QString& locationId) {
    try {
        const auto text = database.getSetting(counterLockoutKey(locationId));
        if (!text) return {};
        const auto parsed = json::parse(*text);
        // Thrown into the handler below, so that broken text is logged in the same way as a failed
        // database read.
        if (!parsed || !parsed->is_object()) throw std::runtime_error("stored lockout is not a JSON object");
        return OfflineLockoutState::fromJson(*parsed);
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("lockout read failed"), exceptionText(std::current_exception()));
        return {};
    }
}

// Reads, applies the step and writes back inside one transaction, so no other change can slip in
// between and be overwritten. Failures are logged and passed on.
OfflineLockoutState CounterOfflineDesk::change(
    const QString& locationId, const std::function<OfflineLockoutState(const OfflineLockoutState&)>& step) {
    auto database = _surroundings.database();
    try {
        return database->transaction([&] {
            const OfflineLockoutState before = readLockout(*database, locationId);
            const OfflineLockoutState after = step(before);
            // An equal state is not written, for example when flushOnce() finds no report and
            // returns the state it was given.
            if (!(after == before))
                database->setSetting(counterLockoutKey(locationId), json::dumpString(after.toJson()));
            return after;
        });
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("lockout op failed"), exceptionText(std::current_exception()));
        throw;
    }
}

OfflineLockoutState CounterOfflineDesk::loadLockout() {
    const auto session = storeSession();
    if (!session) return {};
    auto database = _surroundings.database();
    return readLockout(*database, session->locationId);
}

OfflineLockoutState CounterOfflineDesk::recordOffline(const QString& kind, const DateTime& now) {
    const auto session = storeSession();
    if (!session) return {};
    return change(session->locationId,
                  [&](const OfflineLockoutState& state) { return OfflineCounterLockout::apply(state, kind, now); });
}

void CounterOfflineDesk::mirrorOnline(int failCount, std::optional<DateTime> lockedUntil) {
    const auto session = storeSession();
    if (!session) return;
    change(session->locationId, [&](const OfflineLockoutState& state) {
        return OfflineCounterLockout::mirror(state, failCount, lockedUntil);
    });
}

// Attempts run one after another on their own chain, so each one sees the result recorded by the
// one before. Side by side, several wrong PINs could pass the lock check before the first was
// counted.
QCoro::Task<OfflineAttempt> CounterOfflineDesk::attemptOffline(std::optional<QString> pin, std::optional<QString> card,
                                                               DateTime now) {
    auto attempts = _attempts;
    auto self = shared_from_this();
    // An empty card text counts as no card, so the attempt falls under the PIN rules.
    const bool byCard = card && !card->isEmpty();
    // The closure is itself a coroutine, and its captures live in the closure object rather than
    // in the coroutine frame, so that object has to last until the attempt ends. The captured this
    // is held by self in the outer frame.
    std::function<QCoro::Task<OfflineAttempt>()> attempt = keepClosureAlive([this, pin, card, now,
                                                                             byCard]() -> QCoro::Task<OfflineAttempt> {
        const auto session = storeSession();
        const OfflineLockoutState before = loadLockout();
        // The lockout holds PIN entry only: a staff card is a long secret on
        // a token, so it is still tried, and one that matches nobody is not
        // counted (it would let anyone lock the cards out with five swipes).
        if (!byCard && OfflineCounterLockout::isLocked(before, now)) co_return OfflineAttempt{std::nullopt, before};
        std::optional<CounterStaffBundle> bundle = co_await loadBundle();
        const OfflineCounterMatch match = co_await _surroundings.matcher(std::move(bundle), pin, card, now);
        // Left unset, nothing is recorded. A match by PIN or card sets "success" and a PIN that
        // matches nobody sets "fail".
        std::optional<QString> kind;
        if (std::holds_alternative<OfflineMatched>(match)) kind = QStringLiteral("success");
        if (std::holds_alternative<OfflineNoMatch>(match) && !byCard) kind = QStringLiteral("fail");
        // Recorded for the store the attempt began in, even when the session moved meanwhile.
        OfflineLockoutState after = before;
        if (kind && session) {
            // The step works on the state as stored now, not on the earlier copy: mirrorOnline()
            // or a flush may have changed it while the matcher ran.
            after = change(session->locationId, [&](const OfflineLockoutState& state) {
                return OfflineCounterLockout::apply(state, *kind, now);
            });
        }
        co_return OfflineAttempt{match, after};
    });
    auto outcome = co_await attempts->run(attempt);
    co_return outcome;
}

// Joins up to 32 characters of the serial, the UTC time in microseconds and eight hex digits.
// Serial "P7", time 1700000000000000 and random number 42 give "P7-1700000000000000-0000002a".
QString CounterOfflineDesk::newReportId(const QString& serial) const {
    const quint32 random = QRandomGenerator::system()->generate();
    return serial.left(32) + u'-' + QString::number(DateTime::nowUtc().microsecondsSinceEpoch()) + u'-' +
           QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0'));
}

// A caller that finds a flush running waits for its end and returns without sending anything, so
// the same report is not sent by two flushes at once.
QCoro::Task<void> CounterOfflineDesk::flushReports() {
    auto self = shared_from_this();
    auto flight = _flight;
    if (flight->running) {
        co_await Flight::Wait{*flight};
        co_return;
    }
    const auto session = storeSession();
    auto gateway = _surroundings.gateway();
    if (!session || !gateway) co_return;
    // No co_await stands between the check of running and this line, so two callers on the same
    // thread cannot both start a flush.
    flight->running = true;
    // Lands on every way out, also when flushOnce() throws. Otherwise running would stay true and
    // later callers would wait forever.
    struct Land {
        std::shared_ptr<Flight> flight;
        ~Land() { flight->land(); }
    } land{flight};
    co_await flushOnce(*session, gateway);
}

// Sends one report per round until none is left, the limit is reached or a send fails.
QCoro::Task<void> CounterOfflineDesk::flushOnce(Session session, std::shared_ptr<CounterGateway> gateway) {
    // Serial and store are fixed for the whole flush, so the reports still go to the store it
    // began with when the user moves to another one meanwhile.
    const QString serial = _surroundings.posSerial();
    const QString locationId = session.locationId;
    for (int sent = 0; sent < kReportsPerFlush; ++sent) {
        std::optional<OfflineCounterReport> report;
        // The state that goes with the report is stored before the request leaves, and
        // acknowledged only after it succeeds. If the program stops in between, the report has not
        // been marked as delivered.
        change(locationId, [&](const OfflineLockoutState& state) {
            const auto next = OfflineCounterLockout::nextReport(state, [&] { return newReportId(serial); });
            if (!next) return state;
            report = next->report;
            return next->state;
        });
        if (!report) co_return;
        try {
            const int accepted = co_await gateway->offlineReport(report->events, locationId, serial, report->reportId);
            log::info(log::tag::counter, QStringLiteral("offline report %1 sent events=%2 accepted=%3")
                                .arg(report->reportId)
                                .arg(report->events.size())
                                .arg(accepted));
        } catch (const CounterOffline&) {
            log::info(log::tag::counter, QStringLiteral("offline report kept: offline"));
            // Both kinds of failure end the flush, because the next round would start from the
            // same unacknowledged state.
            co_return;
        } catch (const CounterRequestFailed& error) {
            log::warn(log::tag::counter, QStringLiteral("offline report rejected"), QString::fromUtf8(error.what()));
            co_return;
        }
        const QString id = report->reportId;
        // Acknowledged by id against the state as stored now, since attempts may have changed it
        // while the request was out.
        change(locationId,
               [&](const OfflineLockoutState& state) { return OfflineCounterLockout::acknowledge(state, id); });
    }
}

}  // namespace vyk
