#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "application/providers/settings_providers.h"
#include "core/session.h"
#include "domain/gateway/pos_identity.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class HttpClient;

/// An account-wide on/off switch that sign-in sets from the server's answer.
class FeatureSwitchNotifier : public QObject {
    Q_OBJECT
public:
    bool state() const { return _on; }
    void set(bool on) {
        if (on == _on) return;
        _on = on;
        emit changed();
    }

signals:
    void changed();

private:
    bool _on = false;
};

/// The account's role-permission switch (off until a sign-in says otherwise).
extern const NotifierCell<FeatureSwitchNotifier> rolePermFeatureProvider;
/// The account's invoice-rules switch.
extern const NotifierCell<FeatureSwitchNotifier> invoiceRulesFeatureProvider;
/// The HTTP client of the back end that serves the auth group.
extern const Cell<std::shared_ptr<HttpClient>> authBackendHttpProvider;

/// What start-up, the root and store selection ask of services that other
/// parts of the system provide. Each hook does nothing (or answers "nothing")
/// until its owner replaces the provider; tests override it to watch calls.
struct ShellNeighbours {
    /// The counter's PIN-unlock switch of a store: none when it cannot be read.
    std::function<QCoro::Task<std::optional<bool>>(PosIdentity)> readCounterSwitch;
    /// A counter device session kept from an earlier run, or none. It restores
    /// the token and the session only while `stillWanted` says yes: start-up
    /// stops waiting after 10 s and a late restore must then set nothing.
    std::function<QCoro::Task<std::optional<Session>>(std::function<bool()> stillWanted)> restoreCounterDeviceSession;
    std::function<void(const Session&)> setPasswordUserAsOperator;
    std::function<void(const Session&)> saveCounterDeviceSession;
    /// Moves the local data to the account and store (may take long).
    std::function<QCoro::Task<void>(QString accountId, QString locationId, std::optional<QString> previousLocationId)>
        bindLocalDataToSession;
    std::function<void()> startSyncEngine;
    std::function<void()> startPeriodicPull;
    std::function<void()> stopPeriodicPull;
    std::function<QCoro::Task<void>()> loadPromotionsFromDb;
    std::function<void()> syncAllInBackground;
    std::function<void()> refreshDesignedTemplates;
    std::function<void()> startPeriodicUpdateCheck;
    /// The system's default printer ("" when none).
    std::function<QCoro::Task<QString>()> defaultPrinter;
    /// The hand-off sign-in of a "--sso-file" start: true when it signed in.
    std::function<QCoro::Task<bool>(QString path)> runSsoLogin;
    /// A store that a hand-off sign-in named, taken once.
    std::function<std::optional<QString>()> takeSsoAutoSelectLocation;

    /// Every hook in its do-nothing form.
    static std::shared_ptr<ShellNeighbours> inert();
};

extern const Cell<std::shared_ptr<ShellNeighbours>> shellNeighboursProvider;

}  // namespace vyk
