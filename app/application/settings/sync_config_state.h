#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "application/settings/settings_field_writes.h"
#include "core/session.h"
#include "lan/lan_server_info.h"

namespace vyk {

class AppLocalizations;
class LanProbe;

/// What only the LAN set-up dialog can do for its state.
class SyncConfigHost {
public:
    virtual ~SyncConfigHost() = default;
    /// The kit's message with a close button.
    virtual void showMessage(const QString& text, const QString& title) = 0;
    /// False once the dialog has closed.
    virtual bool isShown() const = 0;
};

/// The LAN set-up dialog without its widgets: this terminal's role in table
/// order sharing, the search for serving terminals of the same account and
/// store, the ping of the one chosen. Every change writes the three LAN
/// fields onto the device settings as stored at once.
class SyncConfigState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        SettingsUpdate updateSettings{};
        std::function<std::optional<Session>()> session{};
        std::shared_ptr<const LanProbe> probe{};
        /// Starts this terminal's order server; false when it could not.
        std::function<QCoro::Task<bool>()> startLanServer{};
        std::function<const AppLocalizations&()> texts{};
    };

    SyncConfigState(Dependencies dependencies, SyncConfigHost& host, QObject* parent = nullptr);

    /// Takes the saved mode and server; pings a saved server.
    void open(const PosSettings& saved);
    /// The dialog closed: late results are dropped.
    void close();

    bool serverMode() const { return _serverMode; }
    const std::optional<LanServerInfo>& selected() const { return _selected; }
    std::optional<bool> reachable() const { return _reachable; }
    const QList<LanServerInfo>& candidates() const { return _candidates; }
    bool searching() const { return _searching; }
    bool notFound() const { return _notFound; }
    bool busy() const { return _busy; }
    /// The last write's failure, shown until the next write.
    const std::optional<QString>& writeError() const { return _writeError; }

    QCoro::Task<void> search();
    QCoro::Task<void> select(LanServerInfo server);
    QCoro::Task<void> refreshStatus();
    QCoro::Task<void> setServerMode(bool on);

signals:
    void changed();

private:
    QCoro::Task<void> startServerMode();
    QCoro::Task<void> startClientMode();
    /// Writes the mode, and the address and host name when given.
    QCoro::Task<void> save(LanMode mode, std::optional<LanServerInfo> server, bool keepAddress);
    QString accountId() const;
    QString locationId() const;

    Dependencies _deps;
    SyncConfigHost& _host;
    bool _serverMode = false;
    std::optional<LanServerInfo> _selected;
    std::optional<bool> _reachable;
    QList<LanServerInfo> _candidates;
    bool _searching = false;
    bool _notFound = false;
    bool _busy = false;
    bool _closed = false;
    int _generation = 0;
    std::optional<QString> _writeError;
};

}  // namespace vyk
