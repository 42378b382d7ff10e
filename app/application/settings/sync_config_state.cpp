/*
 * Drives a terminal's LAN role: serving, client of a chosen server, or standalone. Opening seeds
 * the state from the saved settings, a search either settles on one server or leaves a list to
 * pick from, and a mode switch moves between the roles. Each route persists its result through
 * save() and tells the view through changed(). Work resumed after an await must first check that
 * the object still exists, and usually that the dialog is open and that no newer action has raised
 * _generation.
 */
#include "application/settings/sync_config_state.h"

#include <QPointer>

#include "core/error_handling.h"

#include "application/restaurant/lan_probe.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

SyncConfigState::SyncConfigState(Dependencies dependencies, SyncConfigHost& host, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)), _host(host) {}

QString SyncConfigState::accountId() const {
    // The session is read at each call, so a change of user takes effect on the next probe;
    // without one the id is empty.
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    return session ? session->accountId : QString();
}

QString SyncConfigState::locationId() const {
    const std::optional<Session> session = _deps.session ? _deps.session() : std::nullopt;
    return session ? session->locationId : QString();
}

void SyncConfigState::open(const PosSettings& saved) {
    _serverMode = saved.lanMode == LanMode::server;
    // A host of blanks only counts as no server. Account and location come from the current
    // session, as the settings supply just name and host.
    if (!saved.lanServerHost.trimmed().isEmpty()) {
        _selected = LanServerInfo{saved.lanServerName, saved.lanServerHost.trimmed(), accountId(), locationId()};
        emit changed();
        // open() is no coroutine, so the ping runs on its own and _reachable stays unset until it
        // answers.
        startGuarded(refreshStatus());
        return;
    }
    emit changed();
}

void SyncConfigState::close() {
    _closed = true;
    // Stops a running search by its number; _closed also covers the ping and mode switch, which
    // compare no generation.
    ++_generation;
}

QCoro::Task<void> SyncConfigState::refreshStatus() {
    if (!_selected || !_deps.probe) co_return;
    // Copied because _selected can be replaced or reset during the ping; the copy tells afterwards
    // whether the answer still belongs to the selection.
    const QString ip = _selected->ip;
    QPointer<SyncConfigState> self(this);
    const bool ok = co_await _deps.probe->ping(ip, accountId(), locationId());
    // Dropped when the dialog closed or another server was chosen meanwhile.
    if (!self || _closed || !_selected || _selected->ip != ip) co_return;
    _reachable = ok;
    emit changed();
}

QCoro::Task<void> SyncConfigState::search() {
    // Each search owns a number. If search 1 is still listening when search 2 starts, its late
    // hits compare 1 with 2 and are dropped.
    const int generation = ++_generation;
    _searching = true;
    _notFound = false;
    _candidates.clear();
    emit changed();
    QPointer<SyncConfigState> self(this);
    std::vector<LanServerInfo> found;
    if (_deps.probe) {
        // A named callback: a lambda converted in the call of a coroutine is
        // destroyed twice by this compiler.
        const std::function<void(const LanServerInfo&)> onFound = [self, generation](const LanServerInfo& info) {
            if (!self || self->_closed || generation != self->_generation) return;
            // A server that answers more than once is listed once, keyed by its IP.
            for (const LanServerInfo& known : self->_candidates) {
                if (known.ip == info.ip) return;
            }
            self->_candidates << info;
            emit self->changed();
        };
        found = co_await _deps.probe->discover(accountId(), locationId(), onFound);
    }
    // An overtaken search leaves _searching alone, since the newer action has already set it for
    // itself.
    if (!self || _closed || generation != _generation) co_return;
    // A single hit is taken without asking. With two or more, the list stays up and nothing is
    // saved until select() is called.
    if (found.size() == 1) {
        co_await select(found.front());
        co_return;
    }
    _searching = false;
    if (found.empty()) {
        _notFound = true;
        // Finding nothing also drops an earlier choice, and the save below overwrites its stored
        // address with the fields of an empty LanServerInfo.
        _selected.reset();
        _reachable.reset();
        emit changed();
        const LanServerInfo none;  // named: see scripts/check-await-temporaries
        co_await save(LanMode::standalone, none, false);
        co_return;
    }
    emit changed();
}

QCoro::Task<void> SyncConfigState::select(LanServerInfo server) {
    // Retires a running search, so that its remaining hits cannot refill the list or replace this
    // choice.
    ++_generation;
    _selected = server;
    _reachable.reset();
    _candidates.clear();
    _notFound = false;
    _searching = false;
    emit changed();
    QPointer<SyncConfigState> self(this);
    // The choice is stored before the ping, so a server that is switched off at the moment stays
    // chosen.
    co_await save(LanMode::client, server, false);
    if (!self || _closed) co_return;
    co_await refreshStatus();
}

QCoro::Task<void> SyncConfigState::setServerMode(bool on) {
    if (_busy) co_return;
    // Set before the first await, so a second switch is refused until this one ends.
    _busy = true;
    _serverMode = on;
    emit changed();
    QPointer<SyncConfigState> self(this);
    try {
        if (on) {
            co_await startServerMode();
        } else {
            co_await startClientMode();
        }
    } catch (...) {
        // Without this reset a failed switch would leave _busy set and block later ones; the
        // exception still goes on to the caller.
        if (self) {
            _busy = false;
            emit changed();
        }
        throw;
    }
    if (!self) co_return;
    _busy = false;
    emit changed();
}

QCoro::Task<void> SyncConfigState::startServerMode() {
    ++_generation;
    _selected.reset();
    _reachable.reset();
    _candidates.clear();
    _notFound = false;
    _searching = false;
    emit changed();
    QPointer<SyncConfigState> self(this);
    const LanServerInfo none;  // named: see scripts/check-await-temporaries
    // The server role is written before the start is tried; if the start fails, startClientMode()
    // writes over it.
    co_await save(LanMode::server, none, false);
    if (!self || _closed || !_deps.startLanServer) co_return;
    const bool started = co_await _deps.startLanServer();
    if (!self || started) co_return;
    log::warn(QStringLiteral("lan"), QStringLiteral("LAN server start failed"));
    const AppLocalizations& l = _deps.texts();
    // Only the message depends on the dialog. The fallback below still saves after closing; with
    // _selected reset above, it saves standalone.
    if (!_closed) {
        _host.showMessage(l.pick(QStringLiteral("Không thể bật chế độ máy chủ"), QStringLiteral("Can not start server mode"),
                                 QStringLiteral("Impossible de démarrer le mode serveur")),
                          l.pick(QStringLiteral("Thông báo"), QStringLiteral("Information"), QStringLiteral("Information")));
    }
    _serverMode = false;
    emit changed();
    co_await startClientMode();
}

QCoro::Task<void> SyncConfigState::startClientMode() {
    QPointer<SyncConfigState> self(this);
    // Changes the mode alone: with keepAddress true, the stored host and name survive.
    co_await save(_selected ? LanMode::client : LanMode::standalone, std::nullopt, true);
    if (!self || _closed) co_return;
    if (!_selected) {
        // The search listens for seconds and reports as it hears; the mode
        // switch is done once the mode is saved, so the cashier can pick a
        // server (or switch again) while it runs.
        startGuarded(search());
    } else {
        co_await refreshStatus();
    }
}

QCoro::Task<void> SyncConfigState::save(LanMode mode, std::optional<LanServerInfo> server, bool keepAddress) {
    if (!_deps.updateSettings) co_return;
    PosSettingsNotifier::Edit edit = [mode, server, keepAddress](const PosSettings& stored) {
        // Starts from the settings handed in at write time, so fields other than the LAN ones keep
        // their stored values.
        PosSettings next = stored;
        next.lanMode = mode;
        if (!keepAddress && server) {
            next.lanServerHost = server->ip;
            next.lanServerName = server->hostName;
        }
        return next;
    };
    QPointer<SyncConfigState> self(this);
    std::optional<QString> failure;
    try {
        co_await _deps.updateSettings(std::move(edit));
    } catch (...) {
        // A failed write ends here as text, so callers carry on as after a success; a later
        // successful write clears it.
        failure = exceptionText(std::current_exception());
    }
    if (!self) co_return;
    // An unreadable document is never replaced by defaults; the dialog says so.
    _writeError = failure;
    emit changed();
}

}  // namespace vyk
