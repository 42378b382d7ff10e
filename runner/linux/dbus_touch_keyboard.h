#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "touch_keyboard_service.h"

namespace vyk::runner {

/// Shows an on-screen keyboard over the session bus: onboard when it is
/// running; else an installed onboard is started and asked again (20 × 100 ms);
/// else the phone shell's keyboard (sm.puri.OSK0). With none of them the
/// answer is the error "no_keyboard".
class DBusTouchKeyboard : public QObject, public TouchKeyboardService {
    Q_OBJECT
public:
    static constexpr int kStartRetries = 20;
    static constexpr int kStartRetryMs = 100;

    /// Starts onboard; false when it cannot be started.
    using StartOnboard = std::function<bool()>;

    /// On the session bus, reached at the first "show".
    DBusTouchKeyboard();
    /// On `bus`; `startOnboard` starts the installed program when empty.
    explicit DBusTouchKeyboard(QDBusConnection bus, StartOnboard startOnboard = {}, QObject* parent = nullptr);

    void show(std::function<void(const TouchKeyboardResult&)> done) override;

    /// Starts the `onboard` found on PATH, by its absolute path.
    static bool startInstalledOnboard();

private:
    using Done = std::function<void(const TouchKeyboardResult&)>;

    /// Calls `method` and tells `then` whether it succeeded, without blocking.
    void callAsync(const QDBusMessage& call, std::function<void(bool)> then);
    void askOnboard(std::function<void(bool)> then);
    void retryOnboard(int attemptsLeft, Done done);
    void tryPhoneKeyboard(Done done);

    QDBusConnection& bus();

    std::optional<QDBusConnection> _bus;
    StartOnboard _startOnboard;
};

}  // namespace vyk::runner
