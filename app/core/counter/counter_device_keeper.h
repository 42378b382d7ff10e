#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/session.h"

class QTimer;

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

/// The store parameters as the counter keeper weighs them. Only parameters
/// the server itself gave for the current store may end a device session:
/// defaults and a cached copy say nothing about what the store wants now.
struct CounterParamsView {
    bool loaded = false;
    bool fromServer = false;
    bool posPinUnlock = false;
    bool operator==(const CounterParamsView&) const = default;
};

/// Watches counter mode for the whole run: pulls the staff bundle and sends
/// offline reports on a timer while counter mode is on, keeps the stored
/// device session in step with token refreshes, and ends the device session
/// (or goes back to sign-in) when the store leaves counter mode, the server
/// rejects the session, or the user or store changes.
class CounterDeviceKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kPullInterval{900};

    struct Surroundings {
        std::function<bool()> deviceSessionActive;
        std::function<bool()> deviceSessionRestored;
        /// Sets both flags (active, restored) to false.
        std::function<void()> dropFlags;
        std::function<bool()> rolePermFeature;
        std::function<std::optional<Session>()> session;
        std::function<void()> signOut;
        std::function<void()> clearOperator;
        /// Navigates to the route when the root navigator is mounted.
        std::function<void(QString)> navigate;
        std::function<QCoro::Task<void>(QString accountId, QString locationId)> clearDeviceSession;
        std::function<void(Session)> saveDeviceSession;
        /// The staff bundle refresh and report upload.
        std::function<QCoro::Task<void>()> pull;
    };

    explicit CounterDeviceKeeper(Surroundings surroundings, std::chrono::milliseconds pullInterval = kPullInterval,
                                 QObject* parent = nullptr);
    ~CounterDeviceKeeper() override;

    void onSession(const std::optional<Session>& previous, const std::optional<Session>& next);
    void onToken(const std::optional<QString>& previous, const std::optional<QString>& next);
    void onRejected(bool rejected);
    void onParams(const CounterParamsView& params);
    void onCounterMode(bool on);

    bool pullScheduled() const { return _timer != nullptr; }

private:
    QCoro::Task<void> pullNow();
    QCoro::Task<void> backToLogin();
    QCoro::Task<void> clearStore(QString accountId, QString locationId);

    Surroundings _surroundings;
    std::chrono::milliseconds _interval;
    QTimer* _timer = nullptr;
    std::shared_ptr<bool> _alive;
};

}  // namespace vyk
