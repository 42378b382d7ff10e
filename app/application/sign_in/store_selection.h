#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/session.h"
#include "domain/catalog/location_info.h"
#include "domain/gateway/pos_identity.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;

/// Only the owner (user type "1") and managers ("QLCH", "QLCT") may sign in
/// with a password at a store that opens its counter by PIN.
bool counterPasswordLoginAllowed(const QStringList& roles, const QString& userType);

/// The store record built from the list entry and the two details: identity
/// fields from the list entry, contact and logo fields from the first
/// non-blank of the API detail, the gateway detail and the list entry (trimmed).
LocationInfo mergeLocationInfo(const LocationInfo& entry, const std::optional<LocationInfo>& apiDetail,
                               const std::optional<LocationInfo>& gatewayDetail);

/// Entering a chosen store: permission and counter checks, enrolment, store
/// details and logo, warehouse, the store-bound session, remembered choice and
/// the first pull, then the sale route. It may outlive its screen: it keeps
/// its own state and reaches the screen only while `screen` still exists.
/// Hold it by shared pointer; a running selection keeps itself alive.
class StoreSelection : public std::enable_shared_from_this<StoreSelection> {
public:
    struct Hooks {
        /// The screen's state changed (busy, error).
        std::function<void()> changed;
        /// Replace the screen's route (only called while the screen exists).
        std::function<void(const QString& route)> openRoute;
    };

    StoreSelection(ProviderContainer& container, QObject* screen, Hooks hooks);

    bool busy() const { return _busy; }
    bool running() const { return _running; }
    const std::optional<QString>& error() const { return _error; }
    void setError(std::optional<QString> error);
    /// How long the sequence waits for the local data binding (10 s).
    void setBindLimit(std::chrono::milliseconds limit) { _bindLimit = limit; }

    /// The sequence for one store. False when signed out or another sequence
    /// runs (nothing changed); true otherwise, the reason of a refusal or
    /// failure then in error().
    QCoro::Task<bool> select(LocationInfo location);
    /// Opens the store a hand-off named, or the only store, without a tap.
    QCoro::Task<void> autoSelectOnly(std::vector<LocationInfo> locations);

private:
    /// Steps from enrolment to the sale route; throws what no step handles.
    QCoro::Task<void> enter(LocationInfo location, Session session, bool counterSwitchOn);
    bool screenShown() const { return !_screen.isNull(); }
    bool containerAlive() const { return !_alive.expired(); }
    void notify();
    void fail(const QString& text);

    ProviderContainer& _container;
    std::weak_ptr<void> _alive;
    QPointer<QObject> _screen;
    Hooks _hooks;
    std::chrono::milliseconds _bindLimit{10000};
    bool _running = false;
    bool _busy = false;
    std::optional<QString> _error;
};

}  // namespace vyk

namespace vyk {
enum class SaleMode;
/// The first sale route of a store-bound session: "/restaurant" for a
/// restaurant, "/pos" with pro mode off, else by the sale mode.
QString defaultRouteFor(const Session& session, SaleMode saleMode, bool proMode);
}  // namespace vyk
