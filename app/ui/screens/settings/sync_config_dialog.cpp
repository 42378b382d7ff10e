/*
 * Builds the dialog that turns a terminal into a LAN server or lets the user choose one among
 * those found. The opening coroutine waits for the settings document, then shows a V1Dialog around
 * a body that creates its own SyncConfigState. Clicks start coroutines on that state, and its
 * changed signal leads back to a single refresh() that redraws the widgets from it, so the state
 * and not the widgets decides what is shown. The body is also the state's host, giving it a place
 * for messages and telling it whether the dialog still exists.
 */
#include "ui/screens/settings/sync_config_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/print_settings/print_settings_state.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/settings/sync_config_state.h"
#include "core/error_handling.h"
#include "domain/kept_closure.h"
#include "l10n/app_localizations.h"
#include "lan/lan_server.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_switch.h"

namespace vyk {

namespace {

// The colour is pasted into a style sheet rule, so it must be text that Qt style sheets accept,
// such as "#BDBDBD".
QLabel* syncConfigLabel(const QString& text, qreal size, const QString& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

/// The dialog's body bound to its state; every change redraws it.
class SyncConfigBody final : public QWidget, public SyncConfigHost {
public:
    explicit SyncConfigBody(ProviderContainer& container) {
        setObjectName(QStringLiteral("SyncConfigBody"));
        // The closures below copy this pointer, so the container has to outlive the state that
        // holds them.
        ProviderContainer* c = &container;
        SyncConfigState::Dependencies deps{
            .updateSettings =
                [c](PosSettingsNotifier::Edit edit) { return c->read(posSettingsProvider).update(std::move(edit)); },
            .session = [c] { return c->read(sessionProvider).state(); },
            .probe = container.read(lanProbeProvider),
            .startLanServer = keepClosureAlive([c]() -> QCoro::Task<bool> {
                // The local shared_ptr keeps the server alive while start() is suspended, even if
                // the provider lets go of it meanwhile.
                const std::shared_ptr<LanServer> server = c->read(lanServerProvider);
                // Having no server object counts as success, since there is nothing to start.
                // Otherwise a throw gives false, and a start() that returns normally still gives
                // false unless the server reports that it is running.
                if (!server) co_return true;
                try {
                    co_await server->start();
                } catch (...) {
                    co_return false;
                }
                co_return server->isRunning();
            }),
            .texts = []() -> const AppLocalizations& { return appL10n(); },
        };
        // The host reference is handed out while the constructor is still running. isShown() can
        // already answer, because _shown gets its initial value before the constructor body
        // begins.
        _state = new SyncConfigState(std::move(deps), *this, this);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* modeRow = new QHBoxLayout;
        modeRow->addWidget(syncConfigLabel(
            pickText(QStringLiteral("Chế độ máy chủ"), QStringLiteral("Server mode"), QStringLiteral("Mode Serveur")), 15,
            QStringLiteral("#EDEDED"), this), 1);
        // The false is only a starting value; refresh() puts in the real mode at the end of the
        // constructor. A toggle is a request to the state, and the next refresh() shows what the
        // state holds, whatever was pressed.
        _switch = new V1Switch(false, [this](bool on) { startGuarded(_state->setServerMode(on)); }, this);
        _switch->setObjectName(QStringLiteral("syncServerMode"));
        modeRow->addWidget(_switch);
        column->addLayout(modeRow);

        // Holds everything that concerns choosing a server, so that refresh() can hide it all at
        // once in server mode.
        _servers = new QWidget(this);
        auto* servers = new QVBoxLayout(_servers);
        servers->setContentsMargins(0, 0, 0, 0);
        servers->setSpacing(8);
        servers->addWidget(syncConfigLabel(pickText(QStringLiteral("Chọn máy chủ"), QStringLiteral("Select window server"),
                                                    QStringLiteral("Sélectionnez le serveur")),
                                           14, QStringLiteral("#BDBDBD"), _servers));
        _notFound = syncConfigLabel(pickText(QStringLiteral("Không tìm thấy máy chủ"),
                                             QStringLiteral("Can not find window servers"),
                                             QStringLiteral("Impossible de trouver des serveurs")),
                                    14, QStringLiteral("#E5534B"), _servers);
        servers->addWidget(_notFound);
        auto* selectedRow = new QHBoxLayout;
        _selected = syncConfigLabel(QString(), 14, QStringLiteral("#EDEDED"), _servers);
        _selected->setObjectName(QStringLiteral("syncSelected"));
        selectedRow->addWidget(_selected, 1);
        _reach = syncConfigLabel(QString(), 14, QStringLiteral("#5FD068"), _servers);
        _reach->setObjectName(QStringLiteral("syncReachability"));
        selectedRow->addWidget(_reach);
        _refresh = new V1Button(QStringLiteral("↻"), [this] { startGuarded(_state->refreshStatus()); },
                                V1ButtonStyle{.minWidth = 40}, _servers);
        selectedRow->addWidget(_refresh);
        servers->addLayout(selectedRow);
        _searching = syncConfigLabel(pickText(QStringLiteral("Đang tìm kiếm máy chủ..."), QStringLiteral("Searching..."),
                                              QStringLiteral("Recherche...")),
                                     14, QStringLiteral("#BDBDBD"), _servers);
        servers->addWidget(_searching);
        _candidates = new QListWidget(_servers);
        _candidates->setObjectName(QStringLiteral("syncCandidates"));
        // Caps the list at 5 * 36 = 180 pixels; further candidates scroll inside it instead of
        // stretching the dialog.
        _candidates->setMaximumHeight(5 * 36);
        _candidates->setStyleSheet(QStringLiteral("QListWidget { background: #2D2D2D; color: #EDEDED; border: none; }"
                                                  "QListWidget::item { padding: 8px; }"));
        // Activation covers the Enter key and the next connection covers the mouse. Both end in
        // pick(), which ignores the call while the state is busy.
        connect(_candidates, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { pick(item); });
        connect(_candidates, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(item); });
        servers->addWidget(_candidates);
        _search = new V1Button(pickText(QStringLiteral("Tìm kiếm"), QStringLiteral("Search"), QStringLiteral("Rechercher")),
                               [this] { startGuarded(_state->search()); }, {}, _servers);
        _search->setObjectName(QStringLiteral("syncSearch"));
        servers->addWidget(_search, 0, Qt::AlignRight);
        column->addWidget(_servers);
        _error = syncConfigLabel(QString(), 13, QStringLiteral("#E5534B"), this);
        _error->setWordWrap(true);
        column->addWidget(_error);

        // Connected before open(), so that changes signalled from there are drawn too. It must
        // also stay below the widget creation, because refresh() uses the widgets without null
        // checks. The direct refresh() afterwards gives the first drawing even if open() signals
        // nothing.
        connect(_state, &SyncConfigState::changed, this, [this] { refresh(); });
        _state->open(container.read(posSettingsProvider).valueOrDefault());
        refresh();
    }
    // _shown drops before close(), so a host call made from there already finds the dialog gone.
    // The members and child widgets still exist at this point, as they are destroyed after this
    // body has run.
    ~SyncConfigBody() override {
        _shown = false;
        _state->close();
    }

    // The message is started and not awaited, so the state's code goes on while it is open.
    void showMessage(const QString& text, const QString& title) override {
        startGuarded(showV1Message(this, text, title));
    }
    bool isShown() const override { return _shown; }

private:
    // A list row doubles as an index into candidates(), because refresh() adds one item per
    // candidate in the same order. The range check covers an item no longer in the list, where
    // row() gives -1, and a shorter candidate list: row 2 against two candidates is dropped.
    void pick(QListWidgetItem* item) {
        if (_state->busy()) return;
        const int row = _candidates->row(item);
        if (row < 0 || row >= _state->candidates().size()) return;
        startGuarded(_state->select(_state->candidates().at(row)));
    }

    // Redraws everything from the state on each change, so a new piece of state needs its line
    // here. The labels inside _servers appear only if that container is visible as well.
    void refresh() {
        _switch->setValue(_state->serverMode());
        _switch->setEnabled(!_state->busy());
        _servers->setVisible(!_state->serverMode());
        _notFound->setVisible(_state->notFound());
        const auto& selected = _state->selected();
        _selected->setVisible(selected.has_value());
        _reach->setVisible(selected.has_value());
        _refresh->setVisible(selected.has_value());
        if (selected) {
            // A server without a host name shows its IP in both places, as the name and as the
            // address.
            const QString name = selected->hostName.isEmpty() ? selected->ip : selected->hostName;
            _selected->setText(QStringLiteral("☑ ") + name + QStringLiteral("   ") + selected->ip);
            // Reachability has three values: not known leaves the text empty, true gives the
            // success word and false the failure word. Only a known false turns the label red; the
            // green set for the unknown case does not show on empty text.
            const std::optional<bool> reach = _state->reachable();
            _reach->setText(!reach ? QString()
                            : *reach ? pickText(QStringLiteral("Thành công"), QStringLiteral("Success"), QStringLiteral("Succès"))
                                     : pickText(QStringLiteral("Thất bại"), QStringLiteral("Failed"), QStringLiteral("Échec")));
            _reach->setStyleSheet(reach && !*reach ? QStringLiteral("color: #E5534B;") : QStringLiteral("color: #5FD068;"));
        }
        _searching->setVisible(_state->searching());
        // clear() deletes the items, so no QListWidgetItem pointer may be kept across a refresh,
        // and the list's current row is lost with them.
        _candidates->clear();
        for (const LanServerInfo& info : _state->candidates()) {
            _candidates->addItem((info.hostName.isEmpty() ? info.ip : info.hostName) + QStringLiteral("   ") + info.ip);
        }
        _candidates->setVisible(!_state->candidates().isEmpty());
        // A running search blocks a second one here, while the mode switch above looks at busy()
        // alone.
        _search->setEnabled(!_state->searching() && !_state->busy());
        _error->setVisible(_state->writeError().has_value());
        if (_state->writeError()) _error->setText(printSettingsErrorText(appL10n(), *_state->writeError()));
    }

    SyncConfigState* _state = nullptr;
    // What isShown() tells the state: true from construction until the destructor starts.
    bool _shown = true;
    V1Switch* _switch = nullptr;
    QWidget* _servers = nullptr;
    QLabel* _notFound = nullptr;
    QLabel* _selected = nullptr;
    QLabel* _reach = nullptr;
    V1Button* _refresh = nullptr;
    QLabel* _searching = nullptr;
    QListWidget* _candidates = nullptr;
    V1Button* _search = nullptr;
    QLabel* _error = nullptr;
};

}  // namespace

// Both arguments are used after a suspension. The widget may vanish meanwhile and is therefore
// watched, whereas the container is held by plain reference and must outlive the dialog.
QCoro::Task<void> showSyncConfigDialog(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> screen(context);
    try {
        // The body reads the settings synchronously with valueOrDefault(). Without this wait it
        // could show defaults merely because the stored document had not been loaded yet.
        co_await container.read(posSettingsProvider).document();
    } catch (...) {
        // Unreadable settings: the dialog opens on the defaults and refuses to write.
    }
    // The context may have been destroyed or hidden during the wait; a null context ends here too,
    // without a dialog.
    if (!screen || !screen->isVisible()) co_return;
    V1DialogBuilder builder = [&container](V1DialogRoute& route) -> QWidget* {
        return new V1Dialog(route, V1DialogOptions{
                                       .title = pickText(QStringLiteral("Cấu hình đồng bộ"),
                                                         QStringLiteral("Synchronous configuration"),
                                                         QStringLiteral("Configuration synchrone")),
                                       .body = new SyncConfigBody(container),
                                       .width = 460,
                                       .showCloseButton = true,
                                       .bodyInsets = QMargins(20, 12, 20, 16),
                                   });
    };
    // Suspends until the dialog is closed, which is what makes the returned task complete at that
    // moment.
    co_await showV1DialogAny(screen, std::move(builder));
}

}  // namespace vyk
