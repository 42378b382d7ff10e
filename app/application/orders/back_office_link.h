#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include "core/session.h"

namespace vyk {

class AppLocalizations;
class BackOfficeGateway;

/// What opening the back office reads and uses.
struct BackOfficeServices {
    std::function<std::optional<Session>()> session{};
    std::function<std::shared_ptr<BackOfficeGateway>()> gateway{};
    /// The current access token of the web API ("" when none).
    std::function<QString()> token{};
    /// The current API's base address (the token may go to its host).
    std::function<QString()> apiBaseUrl{};
    /// Opens an address in the system browser: false when it did not; throws
    /// when it failed.
    std::function<bool(const QUrl&)> openUrl{};
    std::function<void(const QString&)> snack{};
    std::function<const AppLocalizations&()> texts{};
};

/// Opens the store's web back office signed in as this terminal's user;
/// every failure ends in one snack bar. Never fails to its caller.
QCoro::Task<void> openBackOffice(BackOfficeServices services);

/// The part of an address that may be logged: scheme, host (and port) and
/// path; never a query or a fragment, which may carry a ticket or a token.
QString backOfficeLogAddress(const QString& address);

}  // namespace vyk
