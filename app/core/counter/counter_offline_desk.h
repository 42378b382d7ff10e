#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/counter/offline_counter_match.h"
#include "core/counter/offline_lockout_state.h"
#include "core/session.h"
#include "domain/counter/counter_operator.h"
#include "domain/date_time.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

namespace db {
class PosDatabase;
}
class CounterBundleStore;
class CounterGateway;
class CounterSecureStore;
class SerialChain;
struct CounterStaffBundle;

/// Settings key of a store's offline lockout.
QString counterLockoutKey(const QString& locationId);

/// The outcome of one offline unlock attempt, with the lockout as committed.
struct OfflineAttempt {
    /// None when PIN entry was locked: no match was tried.
    std::optional<OfflineCounterMatch> match;
    OfflineLockoutState lockout;
};

/// Coordinates the counter's offline side for the store of the current
/// session: the staff bundle (load, refresh), the lockout of wrong PINs, and
/// the reports of offline attempts to the server.
///
/// Each change of the stored lockout is one synchronous transaction of the
/// settings table (read, apply, write), so nothing can come between its read
/// and its write, and it is on disk before the caller hears the outcome.
/// Held by a shared pointer: a running operation keeps the desk alive.
class CounterOfflineDesk : public std::enable_shared_from_this<CounterOfflineDesk> {
public:
    using Matcher = std::function<QCoro::Task<OfflineCounterMatch>(
        std::optional<CounterStaffBundle>, std::optional<QString> pin, std::optional<QString> card, DateTime now)>;

    /// What the desk reads of its surroundings, as functions so it always sees
    /// the current session, gateway and operator.
    struct Surroundings {
        std::function<std::optional<Session>()> session;
        /// None when the back end has no counter operations.
        std::function<std::shared_ptr<CounterGateway>()> gateway;
        std::function<QString()> posSerial;
        std::function<std::optional<CounterOperator>()> currentOperator;
        std::function<void(std::optional<CounterOperator>)> setOperator;
        std::function<std::shared_ptr<db::PosDatabase>()> database;
        std::shared_ptr<CounterSecureStore> secureStore;
        Matcher matcher;
    };

    explicit CounterOfflineDesk(Surroundings surroundings);
    ~CounterOfflineDesk();

    /// The stored bundle of the session's store; none on any failure (logged).
    QCoro::Task<std::optional<CounterStaffBundle>> loadBundle();
    /// Fetches and stores the bundle; server failures pass to the caller.
    QCoro::Task<std::optional<CounterStaffBundle>> refreshBundle();
    /// Refresh, then flush the reports. CounterOffline passes on (no flush).
    QCoro::Task<std::optional<CounterStaffBundle>> sync();

    /// One offline unlock, by PIN or by card: a PIN is refused while PIN entry
    /// is locked (no match is tried), a card is always tried; then the match's
    /// record ("success" for a match, "fail" for a PIN that matched nobody; a
    /// card that matched nobody is not recorded) committed before this
    /// returns. Attempts run one at a time.
    QCoro::Task<OfflineAttempt> attemptOffline(std::optional<QString> pin, std::optional<QString> card, DateTime now);

    OfflineLockoutState loadLockout();
    /// Applies one attempt to the stored state and gives the new state.
    OfflineLockoutState recordOffline(const QString& kind, const DateTime& now);
    /// Takes over the server's verdict of an online attempt.
    void mirrorOnline(int failCount, std::optional<DateTime> lockedUntil = std::nullopt);

    /// Sends the waiting reports (at most 20 of at most 50 events). A call
    /// while a flush runs waits for that one.
    QCoro::Task<void> flushReports();

private:
    struct Flight;

    std::optional<Session> storeSession() const;
    OfflineLockoutState change(const QString& locationId,
                               const std::function<OfflineLockoutState(const OfflineLockoutState&)>& step);
    OfflineLockoutState readLockout(db::PosDatabase& database, const QString& locationId);
    void refreshOperator(const CounterStaffBundle& bundle, const Session& session);
    QString newReportId(const QString& serial) const;
    QCoro::Task<void> flushOnce(Session session, std::shared_ptr<CounterGateway> gateway);

    Surroundings _surroundings;
    std::shared_ptr<CounterBundleStore> _bundles;
    std::shared_ptr<Flight> _flight;
    std::shared_ptr<SerialChain> _attempts;
};

}  // namespace vyk
