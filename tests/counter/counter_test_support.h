/*
 * Tests describe people as plain structs, which become the JSON of a staff bundle with real
 * digests; that JSON is then parsed into a CounterStaffBundle or used as it is. The two fake
 * gateways are steered through public fields: a test assigns them, and a coroutine reads them when
 * it runs, so the same object can answer one call and fail the next. Failures are thrown inside
 * the coroutines, so they reach the awaiting code through the task, as a network error would.
 */
#pragma once

// Small helpers of the counter lock's tests: a staff bundle hashed by an
// independent implementation, and waiting for tasks without a value.

#include <QCoro/QCoroTask>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <nlohmann/json.hpp>

#include "domain/counter/counter_gateway.h"
#include "domain/counter/counter_staff_bundle.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/json.h"
#include "support/fake_event_loop.h"

namespace vyk::test {

// Gives a task without a value a bool to return. An exception from the awaited task leaves at the
// co_await, so true is reached only after a normal end. The task is taken by value so that it
// lives in this coroutine's frame while it is suspended.
inline QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return true;
}

/// Waits for a task without a value; true when it ended without an error.
inline bool awaitDone(QCoro::Task<void>&& task) {
    // Both parts are needed: a task that threw also counts as finished, with its error stored
    // beside it.
    auto result = awaitTask(finished(std::move(task)));
    return result.finished && !result.error;
}

// The raw bytes of both salts go into the hashes, while the bundle carries them as base64.
inline const QByteArray kPinSalt = QByteArrayLiteral("test-pin-salt");
inline const QByteArray kCardSalt = QByteArrayLiteral("test-card-salt");
inline constexpr int kIterations = 50;

// An empty pin or card stands for a person without one, and the matching hash in the bundle is
// then an empty string.
struct BundlePerson {
    QString userId;
    QString pin;
    QString card;
    QString status = QStringLiteral("active");
};

/// The bundle object a server would send, hashed with Qt's own PBKDF2 and HMAC.
inline Json bundleJson(const QList<BundlePerson>& people,
                       const QString& generatedAt = QStringLiteral("2030-01-01T00:00:00+07:00")) {
    Json staff = Json::array();
    for (const BundlePerson& person : people) {
        // PBKDF2 with SHA-256 over the UTF-8 PIN gives 32 bytes, written as 64 lowercase hex
        // digits. The empty PIN is tested first because it would otherwise get a digest like any
        // other.
        const QString pinHash =
            person.pin.isEmpty()
                ? QString()
                : QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                         person.pin.toUtf8(), kPinSalt, kIterations, 32)
                                          .toHex());
        // A card takes a single HMAC-SHA256 with no iterations. The card number is the message and
        // the salt is the key, and Qt expects them in that order.
        const QString cardHash =
            person.card.isEmpty() ? QString()
                                  : QString::fromLatin1(QMessageAuthenticationCode::hash(
                                                            person.card.toUtf8(), kCardSalt, QCryptographicHash::Sha256)
                                                            .toHex());
        // The names derive from the id: "7" gives "u7" and "Person 7". Role and permission are the
        // same for everyone, so people differ only in id, PIN, card and status.
        staff.push_back(Json{{"user_id", person.userId.toStdString()},
                             {"user_name", ("u" + person.userId).toStdString()},
                             {"full_name", ("Person " + person.userId).toStdString()},
                             {"role_names", Json::array({"Thu ngân"})},
                             {"counter", Json::array({"counter.sell"})},
                             {"pin_status", person.status.toStdString()},
                             {"pin_offline_hash", pinHash.toStdString()},
                             {"card_offline_hash", cardHash.toStdString()}});
    }
    // The iteration count is sent along with the salts because a reader needs the same number to
    // arrive at the same PIN hash.
    return Json{{"generated_at", generatedAt.toStdString()},
                {"pin_salt", kPinSalt.toBase64().toStdString()},
                {"card_salt", kCardSalt.toBase64().toStdString()},
                {"pin_iterations", kIterations},
                {"staff", staff}};
}

// Uses the default generated_at, which is 17:00 UTC on 31 December 2029. A test that needs another
// time has to start from bundleJson.
inline CounterStaffBundle bundleOf(const QList<BundlePerson>& people) {
    return *CounterStaffBundle::fromJson(bundleJson(people));
}

/// The store's parameters as a server would give them, or a failure.
class SwitchGateway : public CatalogExtrasGateway {
public:
    // Three states: empty makes getSystemParams fail, while true or false becomes the value of
    // posPinUnlock.
    std::optional<bool> answer;
    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity, QString) override { co_return {}; }
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity, QString, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<SystemParams> getSystemParams(PosIdentity) override {
        if (!answer) throw std::runtime_error("connection refused");
        // Starting from the defaults keeps every other parameter at its usual value, so a test
        // varies this one switch alone.
        SystemParams params = SystemParams::defaults();
        params.posPinUnlock = *answer;
        co_return params;
    }
    QCoro::Task<std::vector<StaffUser>> getUsers(QString) override { co_return {}; }
};

/// The server side in memory: reports by id, a bundle, or no network at all.
class MemoryCounterGateway : public CounterGateway {
public:
    // Checked before anything else in staffBundle and offlineReport, so it wins even when a bundle
    // is set. The other methods ignore it.
    bool offline = false;
    // Empty while online makes staffBundle fail with "invalid_response", a different error type
    // from being offline.
    std::optional<CounterStaffBundle> bundle;
    // Grows in step with reportSizes, one entry for each report that got through. Ids are not
    // deduplicated, so a report sent twice shows up as two equal entries.
    QStringList reportIds;
    QList<int> reportSizes;

    QCoro::Task<CounterUnlockResult> unlock(QString, QString, std::optional<QString>, std::optional<QString>) override {
        co_return CounterRejected{QStringLiteral("unused")};
    }
    QCoro::Task<CounterUnlockResult> setNewPin(QString, QString, QString, QString, QString) override {
        co_return CounterRejected{QStringLiteral("unused")};
    }
    QCoro::Task<QStringList> forgotPin(QString, QString, QString) override { co_return QStringList(); }
    QCoro::Task<QList<CounterStaff>> staff(QString, QString) override { co_return QList<CounterStaff>(); }
    QCoro::Task<CounterStaffBundle> staffBundle(QString, QString) override {
        if (offline) throw CounterOffline();
        if (!bundle) throw CounterRequestFailed(QStringLiteral("invalid_response"));
        co_return *bundle;
    }
    // Returns the number of events received, as a server that accepts them all would. An offline
    // call throws before recording, so a failed attempt leaves no trace in the lists.
    QCoro::Task<int> offlineReport(QList<CounterOfflineEvent> events, QString, QString, QString reportId) override {
        if (offline) throw CounterOffline();
        reportIds.append(reportId);
        reportSizes.append(int(events.size()));
        co_return int(events.size());
    }
    /// The signed-in user's own set; none fails as a refusal.
    std::optional<CounterPermissionSet> permissions;
    QCoro::Task<CounterPermissionSet> myPermissions(QString) override {
        if (!permissions) throw CounterRequestFailed(QStringLiteral("error_permission_denied"));
        auto copy = *permissions;
        co_return copy;
    }
};

}  // namespace vyk::test
