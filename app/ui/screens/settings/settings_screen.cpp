/*
 * Builds the settings page and keeps its controls in step with a SettingsScreenState, which holds
 * the edits. Control callbacks write into the state; its signals then run refreshControls and
 * refreshTexts, which write the held values back into the controls. The page is built once, when
 * the stored settings are first ready: the first cards at once, the others one per timer turn.
 * Code that needs a late card therefore either calls finishSections first or checks for null. The
 * rail's rows, the state's section list and _sectionTops share one order, so a single index serves
 * all three.
 */
#include "ui/screens/settings/settings_screen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "application/catalog_extras/system_params_loader.h"
#include "application/print_settings/print_settings_state.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/restaurant/lan_probe.h"
#include "application/settings/settings_invoice_preview.h"
#include "core/error_handling.h"
#include "core/template_bill.h"
#include "data/local/pos_database.h"
#include "data/local/upload_holds.h"
#include "data/remote/auth_token_notifier.h"
#include "domain/kept_closure.h"
#include "l10n/app_localizations.h"
#include "lan/lan_discovery.h"
#include "lan/lan_server.h"
#include "ui/pos_theme.h"
#include "ui/screens/print/printer_config_panel.h"
#include "ui/screens/settings/settings_glyphs.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/screens/settings/settings_preview_view.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/page_header.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/print_template_dropdown.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_segmented.h"
#include "ui/widgets/v1_switch.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

namespace {

constexpr int kSettingsCardMaxWidth = 920;
/// Language, display and store fill the first frame of a usual window.
constexpr int kSettingsSectionsBuiltFirst = 3;

// An empty railLabel means the rail shows the title; store, LAN and API give a label of their own
// because their titles are long sentences for the rail's fixed width.
struct SettingsSectionLook {
    QColor accent;
    QString title;
    QString railLabel;
    QString subtitle;
};

// The texts are picked when this is called, so a card keeps the language it was built in. The
// colours are plain RGB values: QColor ignores the top byte of such a number and makes the colour
// opaque.
SettingsSectionLook settingsSectionLook(SettingsSection section) {
    switch (section) {
        case SettingsSection::language:
            return {QColor(0x0EA5E9),
                    pickText(QStringLiteral("Ngôn ngữ"), QStringLiteral("Language"), QStringLiteral("Langue")), {},
                    pickText(QStringLiteral("Ngôn ngữ hiển thị của toàn bộ ứng dụng."),
                             QStringLiteral("Display language for the whole app."),
                             QStringLiteral("Langue d'affichage de toute l'application."))};
        case SettingsSection::display:
            return {QColor(0x8B5CF6),
                    pickText(QStringLiteral("Hiển thị"), QStringLiteral("Display"), QStringLiteral("Affichage")), {},
                    pickText(QStringLiteral("Cách ứng dụng dùng màn hình của máy."),
                             QStringLiteral("How the app uses the device screen."),
                             QStringLiteral("Comment l’application utilise l’écran de l’appareil."))};
        case SettingsSection::store:
            return {QColor(0x10B981),
                    pickText(QStringLiteral("Thông tin cửa hàng (in trên hóa đơn)"),
                             QStringLiteral("Store details (printed on receipts)"),
                             QStringLiteral("Informations du magasin (imprimées sur les tickets)")),
                    pickText(QStringLiteral("Cửa hàng"), QStringLiteral("Store"), QStringLiteral("Magasin")),
                    {}};
        case SettingsSection::printer:
            return {QColor(0xF97316),
                    pickText(QStringLiteral("Máy in hóa đơn"), QStringLiteral("Receipt printer"),
                             QStringLiteral("Imprimante de tickets")),
                    {},
                    pickText(QStringLiteral("Máy in hóa đơn mặc định, khổ giấy và mẫu in."),
                             QStringLiteral("Default receipt printer, paper size and template."),
                             QStringLiteral("Imprimante, format de papier et modèle par défaut."))};
        case SettingsSection::loyalty:
            return {QColor(0xEC4899),
                    pickText(QStringLiteral("Điểm tích lũy"), QStringLiteral("Loyalty points"),
                             QStringLiteral("Points de fidélité")),
                    {},
                    pickText(QStringLiteral("Giá trị quy đổi 1 điểm khi thanh toán. Mặc định 1 điểm = 1đ (như Dravel V1)."),
                             QStringLiteral("Value of one point when paying. Default: 1 point = 1đ (same as Dravel V1)."),
                             QStringLiteral("Valeur d’un point lors du paiement. Par défaut : 1 point = 1đ (comme Dravel V1)."))};
        case SettingsSection::server:
            return {QColor(0x8B5CF6),
                    pickText(QStringLiteral("Máy chủ"), QStringLiteral("Server"), QStringLiteral("Serveur")), {},
                    pickText(QStringLiteral("Hệ máy chủ đang dùng và địa chỉ trang quản lý."),
                             QStringLiteral("Server system in use and back office address."),
                             QStringLiteral("Serveur utilisé et adresse de la page de gestion."))};
        case SettingsSection::lan:
            return {QColor(0x14B8A6),
                    pickText(QStringLiteral("Nhiều máy POS trong cửa hàng (LAN)"),
                             QStringLiteral("Several POS machines in the store (LAN)"),
                             QStringLiteral("Plusieurs postes POS dans le magasin (LAN)")),
                    pickText(QStringLiteral("Mạng LAN"), QStringLiteral("LAN network"), QStringLiteral("Réseau LAN")),
                    pickText(QStringLiteral("Máy chủ giữ đơn theo bàn cho cả cửa hàng (cổng 11386). Máy trạm kết nối tới "
                                            "máy chủ — sơ đồ bàn đồng nhất giữa các máy."),
                             QStringLiteral("The server holds the per-table orders for the whole store (port 11386). "
                                            "Clients connect to the server — the table map is the same on every machine."),
                             QStringLiteral("Le serveur conserve les commandes par table pour tout le magasin (port 11386). "
                                            "Les postes clients s’y connectent — le plan de salle est identique sur toutes "
                                            "les machines."))};
        case SettingsSection::api:
            return {QColor(0x6366F1),
                    pickText(QStringLiteral("API backend (nhóm Đơn hàng)"), QStringLiteral("API backend (Orders group)"),
                             QStringLiteral("Backend API (groupe Commandes)")),
                    QStringLiteral("API backend"),
                    pickText(QStringLiteral("Chuyển dần sang API JSON mới theo từng nhóm endpoint. Gặp sự cố chỉ cần chuyển "
                                            "lại Legacy — không mất dữ liệu chờ sync."),
                             QStringLiteral("Move to the new JSON API one endpoint group at a time. If anything breaks, "
                                            "switch back to Legacy — nothing waiting to sync is lost."),
                             QStringLiteral("Passez à la nouvelle API JSON groupe d’endpoints par groupe d’endpoints. En "
                                            "cas de problème, revenez à Legacy — rien de ce qui attend la synchronisation "
                                            "n’est perdu."))};
    }
    // Reached only by a value that is no listed section. The switch has no default, so a compiler
    // that checks enum switches can point out a section added without a look.
    return {};
}

QString settingsAdvancedTitle() {
    return pickText(QStringLiteral("Cài đặt nâng cao"), QStringLiteral("Advanced settings"),
                    QStringLiteral("Paramètres avancés"));
}

QString settingsTitleText() {
    return pickText(QStringLiteral("Cài đặt"), QStringLiteral("Settings"), QStringLiteral("Configuration"));
}

/// The store fields the invoice preview prints.
bool settingsFieldShowsInPreview(SettingsField field) {
    return field == SettingsField::storeName || field == SettingsField::storeAddress ||
           field == SettingsField::storePhone;
}

V1Button* settingsOutlinedButton(const QString& label, std::function<void()> onPressed, QWidget* parent) {
    V1ButtonStyle style;
    // Unlike the plain QColor constructor, fromRgba does read the top byte, so the leading FF is
    // needed to keep the border opaque.
    style.borderColor = QColor::fromRgba(0xFF7F7F7F);
    style.minWidth = 120;
    return new V1Button(label, std::move(onPressed), style, parent);
}

}  // namespace

SettingsScreen::SettingsScreen(ProviderContainer& container, std::optional<QString> section, Navigation navigation,
                               QWidget* parent)
    : TabRoundPage(parent), _container(container), _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("SettingsScreen"));
    applyPageBackground(this);
    // Noted before the section is moved into the state further down; buildPage reads this flag to
    // decide whether all cards must be built at once.
    _initialJumpPending = section.has_value();

    // The callbacks below keep this plain pointer and look the providers up at each call, so they
    // see the current session and database. The container therefore has to outlive the screen.
    ProviderContainer* c = &container;
    SettingsScreenState::Dependencies deps{
        .updateSettings =
            [c](PosSettingsNotifier::Edit edit) { return c->read(posSettingsProvider).update(std::move(edit)); },
        .texts = []() -> const AppLocalizations& { return appL10n(); },
        .session = [c] { return c->read(sessionProvider).state(); },
        .signOut =
            [c] {
                c->read(authTokenProvider).set(std::nullopt);
                c->read(sessionProvider).set(std::nullopt);
            },
        .findLanServer = [c](QString account, QString location) -> QCoro::Task<std::optional<QString>> {
            // The shared pointer lives in the coroutine's frame and keeps the probe alive while
            // the search is suspended, even if the provider lets go of it meanwhile. The container
            // is read before the first suspension only.
            const std::shared_ptr<const LanProbe> probe = c->read(lanProbeProvider);
            co_return co_await probe->findServer(std::move(account), std::move(location));
        },
        .startLanServer = keepClosureAlive([c]() -> QCoro::Task<bool> {
            const std::shared_ptr<LanServer> server = c->read(lanServerProvider);
            if (!server) co_return true;  // serving starts once someone signs in
            try {
                // A server that cannot start is an ordinary outcome here, reported as false and
                // not thrown on. The check of isRunning() afterwards also turns a start that ended
                // without a running server into false.
                co_await server->start();
            } catch (...) {
                co_return false;
            }
            co_return server->isRunning();
        }),
        .loadPrinters = [](QString current) { return loadPrinters(std::move(current)); },
        .holdableUploads = [c]() -> std::int64_t {
            const std::shared_ptr<db::PosDatabase> database = c->read(databaseProvider);
            // Without an open database there is nothing to hold, so the count is 0.
            return database ? db::upload_holds::countHoldable(*database) : 0;
        },
    };
    // The section is moved here, so nothing below may read it. The state gets this screen as its
    // host and also as its parent, which ties its lifetime to the screen's.
    _state = new SettingsScreenState(std::move(deps), *this, std::move(section), this);
    SettingsInvoicePreview::Dependencies previewDeps{
        .texts = []() -> const AppLocalizations& { return appL10n(); },
        .sources =
            [c, state = _state] {
                SettingsPreviewSources sources;
                sources.session = c->read(sessionProvider).state();
                // Nothing is stored until the settings have loaded; the layout is then left at its
                // default.
                if (state->stored()) sources.receiptLayout = state->stored()->receiptLayout;
                // Read when loaded already; the preview starts no download.
                if (c->exists(systemParamsProvider)) sources.params = loadedSystemParams(c->read(systemParamsProvider));
                return sources;
            },
    };
    _preview = new SettingsInvoicePreview(std::move(previewDeps), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const PageHeader header = makePageHeader({.name = QStringLiteral("SettingsHeader"),
                                              .backName = QStringLiteral("settingsBack"),
                                              .title = settingsTitleText(),
                                              .back =
                                                  [this] {
                                                      if (_navigation.leave) _navigation.leave();
                                                  },
                                              .backTip = true},
                                             this);
    outer->addWidget(header.bar);

    _stack = new QStackedWidget(this);
    // The first page of the stack. It shows the loading or error text until the settings are
    // ready, when buildPage adds the real page and switches to it.
    _status = new QLabel(_stack);
    _status->setObjectName(QStringLiteral("settingsStatus"));
    _status->setAlignment(Qt::AlignCenter);
    _status->setWordWrap(true);
    _status->setFont(kitFont(14));
    _status->setStyleSheet(QStringLiteral("color: #EDEDED; padding: 16px;"));
    _stack->addWidget(_status);
    outer->addWidget(_stack, 1);

    connect(_state, &SettingsScreenState::changed, this, [this] { refreshControls(); });
    connect(_state, &SettingsScreenState::dirtyChanged, this, [this] {
        // The state can turn dirty or clean before the page exists, so the bar may still be
        // missing; refreshControls sets it when the page is built.
        if (_actionBar) _actionBar->setDirty(_state->dirty());
    });
    connect(_state, &SettingsScreenState::textsRewritten, this, [this] { refreshTexts(); });
    // The watch reports later changes only, so refreshSettings is also called once by hand for
    // settings that are ready already. The connections above come first, so that nothing the state
    // signals during that call is missed.
    container.read(posSettingsProvider).start();
    _settingsWatch = container.listen(posSettingsProvider, [this](PosSettingsNotifier&) { refreshSettings(); });
    refreshSettings();
}

SettingsScreen::~SettingsScreen() {
    _closing = true;
}

// Shows the loading or error text until the settings are ready, then passes them to the state and
// builds the page the first time. Later calls with ready settings only renew the stored values;
// the page is not built twice.
void SettingsScreen::refreshSettings() {
    const PosSettingsNotifier& settings = _container.read(posSettingsProvider);
    if (settings.status() != PosSettingsNotifier::Status::ready) {
        if (_pageBuilt) return;  // held edits stay on screen
        _status->setText(settings.status() == PosSettingsNotifier::Status::failed
                             ? printSettingsErrorText(appL10n(), settings.errorText())
                             : pickText(QStringLiteral("Đang tải…"), QStringLiteral("Loading…"),
                                        QStringLiteral("Chargement…")));
        _stack->setCurrentWidget(_status);
        return;
    }
    // The section builders read the held values and texts from the state, so the stored settings
    // must be in it before buildPage runs.
    _state->setStored(*settings.value());
    if (!_pageBuilt) buildPage();
}

// Makes an input that starts with the state's text, writes each change back and registers itself
// in _fields, where refreshTexts and field() find it. Make only one input per field: a second
// would replace the first in the map, and the first would no longer be refreshed. The object name
// carries the enum's number, so reordering SettingsField changes the names.
V1TextInput* SettingsScreen::textField(SettingsField field, const QString& hint, QWidget* parent) {
    auto* input = new V1TextInput(V1TextInputOptions{.text = _state->text(field), .hint = hint}, parent);
    input->setObjectName(QStringLiteral("settingsField%1").arg(static_cast<int>(field)));
    connect(input, &V1TextInput::textChanged, this, [this, field](const QString& text) {
        _state->setText(field, text);
        if (settingsFieldShowsInPreview(field)) refreshSidePreview();
    });
    _fields.insert(field, input);
    return input;
}

void SettingsScreen::buildPage() {
    // Set before anything else because refreshControls and applyLayout, called at the end of this
    // method, return at once while it is false.
    _pageBuilt = true;
    _page = new QWidget(_stack);
    auto* row = new QHBoxLayout(_page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QList<SettingsSection> sections = _state->sections();
    QList<SettingsNavItem> entries;
    for (SettingsSection section : sections) {
        const SettingsSectionLook look = settingsSectionLook(section);
        SettingsNavItem entry{settingsSectionGlyph(section), look.accent,
                              look.railLabel.isEmpty() ? look.title : look.railLabel};
        // The technicians' sections start under their group's header.
        if (section == SettingsSection::server) entry.groupHeader = settingsAdvancedTitle();
        entries << entry;
    }
    // The entries were added in section order, so the row the rail reports can be used directly as
    // an index into _sectionTops. The section's card may not be built yet; jumpTo sees to that.
    _rail = new SettingsNavRail(entries, [this](int index) { jumpTo(index, true); }, _page);
    _rail->setCurrentRow(0);
    row->addWidget(_rail);
    _railDivider = new QFrame(_page);
    _railDivider->setFixedWidth(1);
    _railDivider->setStyleSheet(QStringLiteral("background: #3D3D3D;"));
    row->addWidget(_railDivider);

    // Holds the list and the save bar together, so that applyLayout can set the width of both at
    // once when the preview stands beside them.
    _column = new QWidget(_page);
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _scroll = new QScrollArea(_column);
    // The frame draws no focus: Tab goes to the controls it holds.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setObjectName(QStringLiteral("settingsSections"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(_scroll);
    content->setObjectName(QStringLiteral("settingsSectionColumn"));
    content->setStyleSheet(QStringLiteral("#settingsSectionColumn { background: transparent; }"));
    // The cards stand in a column at most 920 wide, centred in the list.
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(24, 20, 24, 24);
    centring->addStretch(0);
    auto* cardColumn = new QWidget(content);
    cardColumn->setMaximumWidth(kSettingsCardMaxWidth);
    cardColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With stretch 1 against 0, the cards take all the width until they reach their maximum; only
    // then do the outer stretches share the rest. In a list 1100 wide, 1052 remain inside the
    // margins, so 132 are spare and 66 go on each side.
    centring->addWidget(cardColumn, 1);
    centring->addStretch(0);
    _sectionColumn = new QVBoxLayout(cardColumn);
    _sectionColumn->setContentsMargins(0, 0, 0, 0);
    _sectionColumn->setSpacing(14);
    // This stretch keeps the cards at the top of a tall window. It has to stay the last item,
    // because buildSection finds its place by counting back from the end.
    _sectionColumn->addStretch(1);
    _sectionParent = content;
    // The first cards fill the first frame; the rest follow one per
    // event-loop turn. A route naming a section scrolls there at once, which
    // needs every card (the ones below set how far the list can scroll).
    _sectionsWaiting = sections;
    const qsizetype builtFirst = _initialJumpPending ? sections.size() : kSettingsSectionsBuiltFirst;
    // buildSection adds one entry to _sectionTops each time, so its size is the number of cards
    // built. If eight sections are listed and three are allowed, the loop ends with five waiting.
    while (!_sectionsWaiting.isEmpty() && _sectionTops.size() < builtFirst) {
        buildSection(_sectionsWaiting.takeFirst());
    }
    // Walks the focus chain once, from this screen round to itself, and keeps the last tab stop
    // found among the cards. chainFocusBeforeSave links the later cards on behind it. Widgets with
    // a focus proxy are passed over, since the proxy is what receives the focus.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (content->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) _lastCardFocus = w;
    }
    _scroll->setWidget(content);
    column->addWidget(_scroll, 1);
    // Scrolling by wheel, keys or the bar moves the rail's mark again; a
    // jump's own scroll (and its clamping at the end) does not.
    // The user's own scroll also ends a rail jump's glide.
    connect(_scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        _followScroll = true;
        if (_jump) _jump->stop();
    });
    connect(_scroll->verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] {
        _followScroll = true;
        if (_jump) _jump->stop();
    });
    // This also fires for every step of a jump's own scroll; syncActiveSection ignores those,
    // because jumpTo has turned _followScroll off.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { syncActiveSection(); });

    // The save coroutine takes the state as a parameter and captures nothing. The lambda object is
    // gone as soon as the call returns, so a capture would be invalid once save() resumes after a
    // suspension, whereas a parameter stays in the coroutine's frame.
    _actionBar = new SettingsActionBar(
        pickText(QStringLiteral("Lưu cài đặt"), QStringLiteral("Save settings"),
                 QStringLiteral("Sauvegarder la configuration")),
        pickText(QStringLiteral("Thay đổi chưa lưu"), QStringLiteral("Unsaved changes"),
                 QStringLiteral("Modifications non enregistrées")),
        [this] { startGuarded([](SettingsScreenState* state) -> QCoro::Task<> { co_await state->save(); }(_state)); },
        _column);
    column->addWidget(_actionBar);
    row->addWidget(_column, 1);
    _previewDivider = new QFrame(_page);
    _previewDivider->setFixedWidth(1);
    _previewDivider->setStyleSheet(QStringLiteral("background: #3D3D3D;"));
    row->addWidget(_previewDivider);
    _sidePreview = new SettingsPreviewViewer(*_preview, _page);
    row->addWidget(_sidePreview, 1);

    _stack->addWidget(_page);
    _stack->setCurrentWidget(_page);
    // The builders leave some controls with starting values, and this gives them the held ones
    // before the page is first painted.
    refreshControls();
    applyLayout();
    if (_initialJumpPending) {
        _initialJumpPending = false;
        _pendingJump = _state->initialSectionIndex();
        // Once the list is laid out and can scroll; jumping earlier would
        // land at the top.
        connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
            // The range goes on changing for as long as the page lives, with each resize or newly
            // shown row. Emptying _pendingJump on first use keeps those later changes from pulling
            // the user back to the section; a maximum of 0 means there is nothing to scroll yet.
            if (!_pendingJump || max <= 0) return;
            const int target = *std::exchange(_pendingJump, std::nullopt);
            jumpTo(target);
        });
    }
    scheduleNextSection();
}

// Builds one card, records it in _cards and _sectionTops, fills it and puts it at the end of the
// list. Call it in the order of the state's sections, as the position in _sectionTops is what the
// rail's rows refer to.
void SettingsScreen::buildSection(SettingsSection section) {
    const SettingsSectionLook look = settingsSectionLook(section);
    // Before the list's closing stretch.
    const int at = _sectionColumn->count() - 1;
    QWidget* top = nullptr;
    if (section == SettingsSection::server) {
        top = settingsGroupHeader(
            settingsAdvancedTitle(),
            pickText(QStringLiteral("Dành cho kỹ thuật viên — đổi sai có thể làm gián đoạn bán hàng; chỉ đổi khi "
                                    "được hướng dẫn."),
                     QStringLiteral("For technicians — a wrong change can interrupt selling; only change this "
                                    "when instructed to."),
                     QStringLiteral("Pour les techniciens — une mauvaise modification peut interrompre la vente ; "
                                    "ne modifiez que sur instruction.")),
            _sectionParent);
        _sectionColumn->insertWidget(at, top);
    }
    auto* card = new SettingsSectionCard(settingsSectionGlyph(section), look.accent, look.title, look.subtitle,
                                         _sectionParent);
    _cards.insert(section, card);
    // Where a group header stands above the card, the header counts as the section's top, so a
    // jump to the section brings the header into sight as well.
    _sectionTops << (top ? top : card);
    switch (section) {
        case SettingsSection::language: buildLanguage(card->body()); break;
        case SettingsSection::display: buildDisplay(card->body()); break;
        case SettingsSection::store: buildStore(card->body()); break;
        case SettingsSection::printer: buildPrinter(card->body()); break;
        case SettingsSection::loyalty: buildLoyalty(card->body()); break;
        case SettingsSection::server: buildServer(card->body()); break;
        case SettingsSection::lan: buildLan(card->body()); break;
        case SettingsSection::api: buildApi(card->body()); break;
    }
    // The group header, when there is one, has already taken the place at this index, so the card
    // goes one further, still ahead of the stretch.
    _sectionColumn->insertWidget(top ? at + 1 : at, card);
}

// Starts a turn that builds one card and then calls this again, until no section is waiting. The
// timer is made once and belongs to the screen, so no turn can fire after the screen is destroyed.
void SettingsScreen::scheduleNextSection() {
    if (_sectionsWaiting.isEmpty()) return;
    if (!_sectionTurn) {
        // A timer of its own, not a queued call: the posted events of this
        // turn (layout, paint) go first.
        _sectionTurn = new QTimer(this);
        _sectionTurn->setSingleShot(true);
        _sectionTurn->setInterval(0);
        connect(_sectionTurn, &QTimer::timeout, this, [this] {
            buildNextSection();
            scheduleNextSection();
        });
    }
    _sectionTurn->start();
}

// Builds the next waiting card and brings it to the state the others are in: its controls placed
// in the tab order and its values taken from the state. Does nothing when no card is waiting,
// which makes a leftover timer turn harmless.
void SettingsScreen::buildNextSection() {
    if (_sectionsWaiting.isEmpty()) return;
    const SettingsSection section = _sectionsWaiting.takeFirst();
    buildSection(section);
    QWidget* top = _sectionTops.last();
    chainFocusBeforeSave(top);
    // A group header is a sibling of its card and not its parent, so walking the header alone
    // would miss the card's controls. For the other sections the top is the card itself, and one
    // walk is enough.
    if (top != _cards.value(section)) chainFocusBeforeSave(_cards.value(section));
    refreshControls();
}

// Builds all the waiting cards now, for callers that cannot wait for the timer. A timer turn
// already started then finds the list empty and stops.
void SettingsScreen::finishSections() {
    while (!_sectionsWaiting.isEmpty()) buildNextSection();
}

void SettingsScreen::chainFocusBeforeSave(QWidget* top) {
    // A widget joining a shown window goes to the end of its focus chain,
    // behind the save button and the preview; Tab walks rail, cards, Save.
    QList<QWidget*> controls;
    // The focus chain is a ring running through the whole window, so the walk starts at the window
    // and ends on coming back to it.
    QWidget* start = top->window();
    for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if ((w == top || top->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) controls << w;
    }
    // The controls are gathered first and linked afterwards, because setTabOrder rearranges the
    // same ring the loop above walks. Each control becomes the one the next is placed behind, so a
    // card's controls keep their own order and the last is where the following card continues.
    for (QWidget* control : controls) {
        if (_lastCardFocus) QWidget::setTabOrder(_lastCardFocus, control);
        _lastCardFocus = control;
    }
}

void SettingsScreen::buildLanguage(QVBoxLayout* body) {
    // The option values are the locale codes the state holds, and refreshControls selects by the
    // same codes. Each language is named in its own words and not through pickText, so it can be
    // recognised whatever language is shown.
    _language = new V1Segmented(
        _state->held().localeCode,
        {{QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
         {QStringLiteral("en"), QStringLiteral("English")},
         {QStringLiteral("fr"), QStringLiteral("Français")}},
        [this](const QVariant& value) { _state->setLocaleCode(value.toString()); }, _page);
    _language->setObjectName(QStringLiteral("settingsLanguage"));
    body->addWidget(_language, 0, Qt::AlignLeft);
}

void SettingsScreen::buildDisplay(QVBoxLayout* body) {
    _fullscreen = new V1Switch(_state->held().fullscreenSale, [this](bool on) { _state->setFullscreenSale(on); });
    _fullscreen->setObjectName(QStringLiteral("settingsFullscreen"));
    body->addWidget(settingsSwitchRow(
        pickText(QStringLiteral("Toàn màn hình sau khi đăng nhập"), QStringLiteral("Full screen after signing in"),
                 QStringLiteral("Plein écran après la connexion")),
        pickText(QStringLiteral("Ẩn thanh trên và thanh dưới của máy ở mọi màn sau khi đăng nhập (thanh trạng thái, thanh "
                                "điều hướng trên Android; thanh tiêu đề, thanh tác vụ trên Windows) để sơ đồ bàn, lưới món "
                                "và giỏ hàng có thêm chỗ. Android: vuốt từ mép màn hình để hiện tạm lại."),
                 QStringLiteral("Hide the top and bottom system bars on every screen after signing in (status and "
                                "navigation bars on Android; title bar and taskbar on Windows) so the table map, dish "
                                "grid and cart get more room. Android: swipe from the screen edge to show them "
                                "temporarily."),
                 QStringLiteral("Masque les barres système du haut et du bas sur tous les écrans après la connexion "
                                "(barres d’état et de navigation sur Android ; barre de titre et barre des tâches sur "
                                "Windows) pour laisser plus de place au plan de salle, à la grille des plats et au panier. "
                                "Android : balayez depuis le bord de l’écran pour les afficher temporairement.")),
        _fullscreen, [this](bool on) { _state->setFullscreenSale(on); }, _page));
}

void SettingsScreen::buildStore(QVBoxLayout* body) {
    // Name and phone abreast from 512 wide, the address across the grid.
    auto* grid = new SettingsFieldGrid(_page);
    grid->addField(settingsLabelledField(
        pickText(QStringLiteral("Tên cửa hàng"), QStringLiteral("Location name"), QStringLiteral("Nom du magasin")),
        textField(SettingsField::storeName, QStringLiteral("VYK POS"), _page), _page));
    V1TextInput* phone = textField(SettingsField::storePhone, {}, _page);
    // The hint asks an on-screen keyboard for its dialling layout. No validator is set, so a
    // hardware keyboard can still enter other characters.
    phone->lineEdit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    grid->addField(settingsLabelledField(
        pickText(QStringLiteral("Điện thoại"), QStringLiteral("Phone"), QStringLiteral("Téléphone")), phone, _page));
    grid->addSpan(settingsLabelledField(pickText(QStringLiteral("Địa chỉ"), QStringLiteral("Address"),
                                                 QStringLiteral("Adresse")),
                                        textField(SettingsField::storeAddress, {}, _page), _page));
    body->addWidget(grid);
}

void SettingsScreen::buildPrinter(QVBoxLayout* body) {
    // The panel draws its own host and port inputs and reports the edits here. They are not in
    // _fields, which is why refreshTexts has to hand the two texts to the panel separately.
    _panel = new PrinterConfigPanel(
        PrinterConfigPanel::Callbacks{
            .onTransportChanged = [this](PrinterTransport t) { _state->setTransport(t); },
            .onWindowsPrinterChanged = [this](const QString& name) { _state->setWindowsPrinterName(name); },
            .onReloadPrinters = [this] { startGuarded(_state->reloadPrinters()); },
            .onHostEdited = [this](const QString& text) { _state->setText(SettingsField::printerHost, text); },
            .onPortEdited = [this](const QString& text) { _state->setText(SettingsField::printerPort, text); },
            .onPrintTest =
                [this] {
                    // The request is put together from the held values and the texts on screen, so
                    // a test uses the printer settings as they stand now, saved or not.
                    TestPrintRequest request;
                    request.transport = _state->held().transport;
                    request.windowsPrinterName = _state->held().windowsPrinterName;
                    request.fields = splitPortFromHost(HostPortTexts{_state->text(SettingsField::printerHost),
                                                                     _state->text(SettingsField::printerPort)});
                    request.paper = _state->held().paperSize;
                    // The screen can be closed while the test is still printing, so the coroutine
                    // gets a guarded pointer and drops the message if the screen is gone or no
                    // longer shown. Request and pointer are parameters so that they live in the
                    // coroutine's frame. An empty message shows nothing.
                    QPointer<SettingsScreen> self(this);
                    startGuarded([](TestPrintRequest r, QPointer<SettingsScreen> screen) -> QCoro::Task<> {
                        const QString message = co_await testPrint(r, appL10n());
                        if (screen && screen->isShown() && !message.isEmpty()) screen->showSnack(message);
                    }(request, self));
                },
        },
        _page);
    _panel->setFields(_state->text(SettingsField::printerHost), _state->text(SettingsField::printerPort));
    body->addWidget(_panel);
    // The options carry the enum values as integers, and the callback casts them back. The casts
    // here and the one in refreshControls have to stay in step, or no option would be found as the
    // current one.
    _paper = new V1Segmented(
        static_cast<int>(_state->held().paperSize),
        {{static_cast<int>(PaperSize::k58), QStringLiteral("K58")},
         {static_cast<int>(PaperSize::k80), QStringLiteral("K80")},
         {static_cast<int>(PaperSize::a4), QStringLiteral("A4")},
         {static_cast<int>(PaperSize::a5), QStringLiteral("A5")}},
        [this](const QVariant& value) { _state->setPaperSize(static_cast<PaperSize>(value.toInt())); });
    _paper->setObjectName(QStringLiteral("settingsPaper"));
    body->addWidget(new SettingsControlRow(
        pickText(QStringLiteral("Khổ giấy"), QStringLiteral("Paper size"), QStringLiteral("Taille de papier")), {},
        _paper, {}, _page));
    V1ButtonStyle previewStyle;
    previewStyle.borderColor = QColor::fromRgba(0xFF7F7F7F);
    previewStyle.minWidth = 120;
    // Drawn for the pixel ratio the screen has when this card is built, so that the 18 wide icon
    // is sharp on a dense display.
    previewStyle.leadingImage = settingsReceiptIcon(18, devicePixelRatioF());
    _previewButton = new V1Button(pickText(QStringLiteral("Xem thử hóa đơn"), QStringLiteral("Preview invoice"),
                                           QStringLiteral("Aperçu de la facture")),
                                  [this] { openPreview(); }, previewStyle, _page);
    _previewButton->setObjectName(QStringLiteral("settingsPreviewInvoice"));
    body->addWidget(_previewButton, 0, Qt::AlignLeft);
    // Paper size, list and choice are empty starting values; refreshControls fills them through
    // setChoices. The flag given to chooseTemplate tells the two lists apart: false for the
    // invoice here, true for the order list below. refreshControls uses the same flag to read
    // them.
    _invoiceTemplates = new PrintTemplateDropdown(
        PaperSize::k80, {}, PrintTemplateChoice{},
        [this](const PrintTemplateChoice& choice) { _state->chooseTemplate(false, choice); }, true);
    _invoiceTemplates->setFixedWidth(300);
    body->addWidget(new SettingsControlRow(pickText(QStringLiteral("Mẫu hóa đơn"), QStringLiteral("Invoice templates"),
                                                QStringLiteral("Modèles de facture")),
                                       {}, _invoiceTemplates, {}, _page));
    _orderTemplates = new PrintTemplateDropdown(
        PaperSize::k80, {}, PrintTemplateChoice{},
        [this](const PrintTemplateChoice& choice) { _state->chooseTemplate(true, choice); }, true);
    _orderTemplates->setFixedWidth(300);
    body->addWidget(new SettingsControlRow(pickText(QStringLiteral("Mẫu đơn hàng"), QStringLiteral("Order template"),
                                                QStringLiteral("Modèle de commande")),
                                       {}, _orderTemplates, {}, _page));
    // The switches from here on start as on whatever is held; refreshControls sets each to its
    // held value once the card is built.
    _printAfterPayment = new V1Switch(true, [this](bool on) { _state->setPrintAfterPayment(on); });
    body->addWidget(settingsSwitchRow(pickText(QStringLiteral("Tự động in sau thanh toán"),
                                                QStringLiteral("Print automatically after payment"),
                                                QStringLiteral("Imprimer automatiquement après le paiement")),
                                       {}, _printAfterPayment, [this](bool on) { _state->setPrintAfterPayment(on); }, _page));
    _autoPrintQr = new V1Switch(true, [this](bool on) { _state->setAutoPrintOnQrPaid(on); });
    body->addWidget(settingsSwitchRow(
        pickText(QStringLiteral("Tự in khi nhận tiền qua QR động"),
                 QStringLiteral("Auto-print when payment is received via dynamic QR"),
                 QStringLiteral("Imprimer automatiquement à la réception du paiement par QR dynamique")),
        pickText(QStringLiteral("Chỉ áp dụng khi cửa hàng có cổng QR động (V3)"),
                 QStringLiteral("Only applies when the store has dynamic QR payment configured (V3)"),
                 QStringLiteral("S'applique uniquement si la boutique a configuré le paiement QR dynamique (V3)")),
        _autoPrintQr, [this](bool on) { _state->setAutoPrintOnQrPaid(on); }, _page));
    _openDrawer = new V1Switch(true, [this](bool on) { _state->setOpenDrawer(on); });
    _openDrawer->setObjectName(QStringLiteral("settingsOpenDrawer"));
    body->addWidget(settingsSwitchRow(pickText(QStringLiteral("Mở két tiền khi in"),
                                                QStringLiteral("Open cash drawer when printing"),
                                                QStringLiteral("Ouvrir le tiroir-caisse à l’impression")),
                                       {}, _openDrawer, [this](bool on) { _state->setOpenDrawer(on); }, _page));
    V1TextInput* kitchen = textField(
        SettingsField::kitchenHost,
        pickText(QStringLiteral("Dùng cho món chưa gán máy in riêng; bỏ trống = dùng máy in hóa đơn"),
                 QStringLiteral("Used for items with no printer of their own; leave empty to use the receipt printer"),
                 QStringLiteral("Utilisée pour les articles sans imprimante dédiée ; laisser vide pour utiliser "
                                "l’imprimante de tickets")),
        _page);
    // Letters, digits, dots, colons and hyphens can be typed, so both a numeric address and a host
    // name with a port fit, while spaces and commas are refused. The pattern also matches an empty
    // text, which the hint above gives a meaning of its own. A validator checks typing only, not
    // text set by refreshTexts.
    kitchen->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9.:\\-]*")), kitchen));
    // Read-only and not disabled, so a locked address can still be selected and copied.
    kitchen->lineEdit()->setReadOnly(!_state->kitchenFieldEditable());
    body->addWidget(settingsLabelledField(pickText(QStringLiteral("Máy in bếp mặc định (IP)"),
                                                   QStringLiteral("Default kitchen printer (IP)"),
                                                   QStringLiteral("Imprimante de cuisine par défaut (IP)")),
                                          kitchen, _page));
}

void SettingsScreen::buildLoyalty(QVBoxLayout* body) {
    V1TextInput* points = textField(SettingsField::pointValue, {}, _page);
    points->setFixedWidth(150);
    points->lineEdit()->setAlignment(Qt::AlignRight);
    // Digits only: a sign, a decimal point or a space cannot be typed. An empty field is still
    // accepted, so the state can be given an empty text for the point value.
    points->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), points));
    points->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input and the currency sign share one holder because a control row takes a single
    // control; the holder keeps them side by side when the row stacks its label on top.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    points->setParent(holder);
    row->addWidget(points);
    auto* suffix = new QLabel(QStringLiteral("đ"), holder);
    suffix->setStyleSheet(QStringLiteral("color: #EDEDED;"));
    row->addWidget(suffix);
    body->addWidget(new SettingsControlRow(
        pickText(QStringLiteral("1 điểm ="), QStringLiteral("1 point ="), QStringLiteral("1 point =")), {}, holder,
        {}, _page));
}

void SettingsScreen::buildServer(QVBoxLayout* body) {
    // A change is passed to confirmServerSwitch with the value wanted, not written into the held
    // values here. refreshControls shows held.v3On, so the switch follows what the state holds and
    // not the last tap.
    _v3Switch = new V1Switch(_state->held().v3On, [this](bool wanted) { startGuarded(_state->confirmServerSwitch(wanted)); });
    _v3Switch->setObjectName(QStringLiteral("settingsV3Switch"));
    // The single space is a starting subtitle. It gives the row a label to hand out below, into
    // which refreshControls writes the text that fits the switch.
    SettingsControlRow* switchRow = settingsSwitchRow(
        pickText(QStringLiteral("Dùng máy chủ mới (V3)"), QStringLiteral("Use the new server (V3)"),
                 QStringLiteral("Utiliser le nouveau serveur (V3)")),
        QStringLiteral(" "), _v3Switch, [this](bool wanted) { startGuarded(_state->confirmServerSwitch(wanted)); }, _page);
    // The subtitle follows the switch.
    _v3Subtitle = switchRow->subtitleLabel();
    body->addWidget(switchRow);

    // The short row and the address field are both built now, and refreshControls decides which is
    // seen. The field is therefore in _fields and kept up to date even while hidden.
    _v3Collapsed = new SettingsControlRow(
        pickText(QStringLiteral("Địa chỉ API V3"), QStringLiteral("V3 API address"),
                 QStringLiteral("Adresse de l’API V3")),
        pickText(QStringLiteral("Chỉ kỹ thuật viên mới cần đổi mục này."),
                 QStringLiteral("Only a technician needs to change this."),
                 QStringLiteral("Seul un technicien a besoin de modifier ce réglage.")),
        settingsOutlinedButton(pickText(QStringLiteral("Xem thêm"), QStringLiteral("Show more"),
                                        QStringLiteral("Afficher plus")),
                               [this] { _state->expandV3Address(); }, nullptr),
        {}, _page);
    body->addWidget(_v3Collapsed);
    _v3Expanded = settingsLabelledField(pickText(QStringLiteral("Địa chỉ API V3"), QStringLiteral("V3 API address"),
                                                 QStringLiteral("Adresse de l’API V3")),
                                        textField(SettingsField::v3BaseUrl, QStringLiteral("https://.../api/"), _page),
                                        _page);
    body->addWidget(_v3Expanded);
}

void SettingsScreen::buildLan(QVBoxLayout* body) {
    _lan = new V1Segmented(
        static_cast<int>(_state->held().lanMode),
        {{static_cast<int>(LanMode::standalone),
          pickText(QStringLiteral("Độc lập"), QStringLiteral("Standalone"), QStringLiteral("Autonome"))},
         {static_cast<int>(LanMode::server),
          pickText(QStringLiteral("Máy chủ"), QStringLiteral("Server"), QStringLiteral("Serveur"))},
         {static_cast<int>(LanMode::client),
          pickText(QStringLiteral("Máy trạm"), QStringLiteral("Client"), QStringLiteral("Poste client"))}},
        [this](const QVariant& value) { _state->setLanMode(static_cast<LanMode>(value.toInt())); }, _page);
    _lan->setObjectName(QStringLiteral("settingsLanMode"));
    body->addWidget(_lan, 0, Qt::AlignLeft);
    // Shown in client mode only, by refreshControls. Input and button sit in one widget, so hiding
    // it hides both and leaves no gap in the card.
    _lanClientRow = new QWidget(_page);
    auto* row = new QHBoxLayout(_lanClientRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QWidget* host = settingsLabelledField(
        pickText(QStringLiteral("Địa chỉ IP máy chủ"), QStringLiteral("Server IP address"),
                 QStringLiteral("Adresse IP du serveur")),
        textField(SettingsField::lanHost, QStringLiteral("192.168.1.10"), _lanClientRow), _lanClientRow);
    host->setMaximumWidth(320);
    row->addWidget(host, 1);
    auto* find = settingsOutlinedButton(
        pickText(QStringLiteral("Tìm máy chủ"), QStringLiteral("Find server"), QStringLiteral("Chercher le serveur")),
        [this] { startGuarded(_state->findLanServer()); }, _lanClientRow);
    find->setObjectName(QStringLiteral("settingsFindServer"));
    // The input has its label above it, so the button is aligned to the bottom to stand level with
    // the input and not with the label.
    row->addWidget(find, 0, Qt::AlignBottom);
    row->addStretch(1);
    body->addWidget(_lanClientRow);
}

void SettingsScreen::buildApi(QVBoxLayout* body) {
    // The order of these two options matters: refreshControls enables the buttons by position, the
    // first for the legacy system and the second for the new one. As with the server switch, a
    // choice goes to a confirming call and is not written into the held values here.
    _api = new V1Segmented(
        static_cast<int>(_state->held().ordersBackend),
        {{static_cast<int>(ApiBackend::legacy), QStringLiteral("Legacy (XML)")},
         {static_cast<int>(ApiBackend::modern),
          pickText(QStringLiteral("Mới (JSON)"), QStringLiteral("New (JSON)"), QStringLiteral("Nouveau (JSON)"))}},
        [this](const QVariant& value) {
            startGuarded(_state->confirmApiBackendSwitch(static_cast<ApiBackend>(value.toInt())));
        },
        _page);
    _api->setObjectName(QStringLiteral("settingsApiBackend"));
    body->addWidget(_api, 0, Qt::AlignLeft);
}

// Writes the state's texts into the inputs after the state itself has changed them. Typing goes
// the other way, through the textChanged connection in textField.
void SettingsScreen::refreshTexts() {
    for (auto it = _fields.cbegin(); it != _fields.cend(); ++it) {
        // Compared first because setText moves the cursor to the end and, on a change, sends the
        // text back to the state through textChanged. Inputs that already match are left alone, so
        // the cursor stays where the user is typing.
        if (it.value()->text() != _state->text(it.key())) it.value()->setText(_state->text(it.key()));
    }
    if (_panel) _panel->setFields(_state->text(SettingsField::printerHost), _state->text(SettingsField::printerPort));
}

// Writes all the held values into the controls and ends with the layout. It also runs between the
// timer turns that build the cards, so controls belonging to a card are checked for null: while
// the API card is waiting, for instance, _api is not there yet. The action bar needs no check, as
// buildPage makes it before the first call.
void SettingsScreen::refreshControls() {
    if (!_pageBuilt) return;
    const SettingsHeldValues& held = _state->held();
    _actionBar->setDirty(_state->dirty());
    if (_language) _language->setCurrent(held.localeCode);
    if (_fullscreen) _fullscreen->setValue(held.fullscreenSale);
    if (_panel) _panel->update(held.transport, held.windowsPrinterName, _state->windowsPrinters());
    if (_paper) _paper->setCurrent(static_cast<int>(held.paperSize));
    if (_invoiceTemplates) {
        _invoiceTemplates->setChoices(held.paperSize, _state->templateChoices(false), _state->selectedTemplateChoice(false));
    }
    if (_orderTemplates) {
        _orderTemplates->setChoices(held.paperSize, _state->templateChoices(true), _state->selectedTemplateChoice(true));
    }
    if (_printAfterPayment) _printAfterPayment->setValue(held.printAfterPayment);
    if (_autoPrintQr) _autoPrintQr->setValue(held.autoPrintOnQrPaid);
    if (_openDrawer) _openDrawer->setValue(held.openDrawer);
    if (_v3Switch) _v3Switch->setValue(held.v3On);
    if (_v3Subtitle) {
        _v3Subtitle->setText(held.v3On ? pickText(QStringLiteral("API V3 (JSON/JWT) — đổi xong cần đăng nhập lại"),
                                                  QStringLiteral("V3 API (JSON/JWT) — sign in again after switching"),
                                                  QStringLiteral("API V3 (JSON/JWT) — reconnexion nécessaire après le "
                                                                 "changement"))
                                       : pickText(QStringLiteral("Hệ cũ (ZaReva)"), QStringLiteral("Legacy system (ZaReva)"),
                                                  QStringLiteral("Ancien système (ZaReva)")));
    }
    // At most one of the two is visible. With V3 off both are hidden; with V3 on the short row
    // shows until the address is expanded, and then the field takes its place.
    if (_v3Collapsed) _v3Collapsed->setVisible(held.v3On && !_state->v3AddressExpanded());
    if (_v3Expanded) _v3Expanded->setVisible(held.v3On && _state->v3AddressExpanded());
    if (_lan) _lan->setCurrent(static_cast<int>(held.lanMode));
    if (_lanClientRow) _lanClientRow->setVisible(held.lanMode == LanMode::client);
    if (_api) {
        _api->setCurrent(static_cast<int>(held.ordersBackend));
        const QList<QAbstractButton*> buttons = _api->optionButtons();
        // The size is checked before the buttons are reached by index. The two are enabled
        // separately, so the new system can be unavailable while the legacy one can still be
        // chosen.
        if (buttons.size() == 2) {
            buttons[0]->setEnabled(_state->apiSegmentsEnabled());
            buttons[1]->setEnabled(_state->modernBackendAvailable());
        }
    }
    // The state decides which section is active, and the rail is only touched when it shows
    // another one. A refresh caused by an ordinary edit thus leaves the rail alone.
    if (_rail && _rail->currentRow() != _state->activeSection()) _rail->setCurrentRow(_state->activeSection());
    applyLayout();
}

// Asks the state which parts fit the present width and shows or hides them. It runs after each
// refresh and each resize, so it must be able to run again without harm.
void SettingsScreen::applyLayout() {
    if (!_pageBuilt) return;
    const SettingsPageLayout layout = _state->layout(_stack->width());
    _rail->setVisible(layout.rail);
    _railDivider->setVisible(layout.rail);
    _previewDivider->setVisible(layout.sidePreview);
    _sidePreview->setVisible(layout.sidePreview);
    // The button belongs to the printer card, which may still be waiting; the refresh that follows
    // its building calls this method again.
    if (_previewButton) _previewButton->setVisible(layout.previewButton);
    if (layout.sidePreview) {
        // A fixed width sets both the minimum and the maximum, so the other branch has to release
        // both, or the column would stay narrow after the preview is hidden.
        _column->setFixedWidth(SettingsPageLayout::kColumnWidthBesidePreview);
        // The preview is not refreshed while its pane is hidden, so the pages may be out of date
        // when it appears. The refresh comes after setVisible because refreshSidePreview does
        // nothing for a hidden pane.
        refreshSidePreview();
    } else {
        _column->setMinimumWidth(0);
        _column->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void SettingsScreen::refreshSidePreview() {
    // isHidden() looks at the pane's own flag, not at whether it is on screen. It is therefore
    // already false while the window has yet to be shown, and the pages can be prepared by then.
    if (_sidePreview && !_sidePreview->isHidden()) _preview->refresh(_state->held());
}

// Builds the waiting cards first, so a field on a late card is found too. The result is null for a
// field without an input of its own here, such as printerHost, which the printer panel draws.
V1TextInput* SettingsScreen::field(SettingsField field) {
    finishSections();
    return _fields.value(field);
}

// Null if the state's list of sections does not include this one, since no card is built for it.
SettingsSectionCard* SettingsScreen::card(SettingsSection section) {
    finishSections();
    return _cards.value(section);
}

// The control does not exist until its card is built, so the waiting cards are finished first. The
// accessors below down to previewButton do the same, which means that calling one gives up the
// gradual building.
V1Switch* SettingsScreen::v3Switch() {
    finishSections();
    return _v3Switch;
}

V1Segmented* SettingsScreen::languageChoice() {
    finishSections();
    return _language;
}

V1Segmented* SettingsScreen::lanChoice() {
    finishSections();
    return _lan;
}

V1Segmented* SettingsScreen::apiChoice() {
    finishSections();
    return _api;
}

V1Segmented* SettingsScreen::paperChoice() {
    finishSections();
    return _paper;
}

V1Button* SettingsScreen::previewButton() {
    finishSections();
    return _previewButton;
}

// The held values are sent to the preview before the dialog opens, because with the side pane
// hidden nothing else has refreshed it. The dialog's viewer is bound to the same preview as the
// side pane, so both show the same pages.
void SettingsScreen::openPreview() {
    if (!_pageBuilt) return;
    _preview->refresh(_state->held());
    openSettingsPreviewDialog(this, *_preview);
}

// Marks the section in the rail and scrolls its top into sight, gliding when animated. All cards
// have to be built first, as those below the target decide how far the list can scroll. An index
// outside the list is ignored.
void SettingsScreen::jumpTo(int index, bool animated) {
    if (!sectionsBuilt()) {
        finishSections();
        // The list's scroll range follows the new cards only once their
        // layout requests are handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    if (index < 0 || index >= _sectionTops.size()) return;
    // The entry asked for stays marked even when the list cannot scroll that
    // far (the last sections of a tall window).
    _followScroll = false;
    QWidget* content = _scroll->widget();
    // Cards just added or resized may not have been placed yet. Activating both layouts settles
    // the positions that are read below; without it the target could be worked out from old ones.
    if (content->layout()) content->layout()->activate();
    if (QLayout* column = _sectionTops[index]->parentWidget()->layout()) column->activate();
    QScrollBar* bar = _scroll->verticalScrollBar();
    // The 20 equals the list's top margin, so the section stops with that much space above it. A
    // top at 700 gives 680, and the first section, at 20, gives 0. In a list that can scroll only
    // to 500 the 680 is cut to 500, which is the case where the mark must not follow the scroll.
    const int target = std::clamp(_sectionTops[index]->mapTo(content, QPoint(0, 0)).y() - 20, bar->minimum(),
                                  bar->maximum());
    _state->setActiveSection(index);
    // One animation serves all jumps, so a new jump replaces the glide under way and never runs
    // against it.
    if (!_jump) {
        _jump = new QVariantAnimation(this);
        _jump->setDuration(kJumpMs);
        _jump->setEasingCurve(QEasingCurve::OutCubic);
        connect(_jump, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            _scroll->verticalScrollBar()->setValue(value.toInt());
        });
    }
    // Stopped even when the new jump is not animated; an earlier glide would otherwise go on and
    // carry the bar away from the target.
    _jump->stop();
    if (!animated || bar->value() == target) {
        bar->setValue(target);
        return;
    }
    _jump->setStartValue(bar->value());
    _jump->setEndValue(target);
    _jump->start();
}

// Marks the section at the current scroll position, but only after the user's own scroll. Tops are
// given relative to the visible area: at an offset of 650 a section at 700 is passed on as 50 and
// one at 20 as -630.
void SettingsScreen::syncActiveSection() {
    if (!_followScroll) return;
    QList<int> tops;
    const int offset = _scroll->verticalScrollBar()->value();
    for (QWidget* top : _sectionTops) tops << top->mapTo(_scroll->widget(), QPoint(0, 0)).y() - offset;
    _state->setActiveSection(activeSettingsSection(tops));
}

// Packs the unsaved edits for a screen that takes over from this one. Before the state is
// populated it returns an invalid QVariant, which adoptCarriedState ignores because it cannot be
// converted.
QVariant SettingsScreen::carriedState() const {
    if (!_state->populated()) return {};
    return QVariant::fromValue(SettingsCarriedState{_state->held(), _state->dirty(), _state->v3AddressExpanded()});
}

void SettingsScreen::adoptCarriedState(const QVariant& state) {
    if (!state.canConvert<SettingsCarriedState>()) return;
    const SettingsCarriedState carried = state.value<SettingsCarriedState>();
    // The dirty flag travels with the values, so the screen taking over still shows the edits as
    // unsaved.
    _state->adopt(carried.held, carried.dirty, carried.v3Expanded);
}

void SettingsScreen::showSnack(const QString& text) {
    PosSnackBar::show(this, text);
}

void SettingsScreen::hideSnack() {
    PosSnackBar::hideCurrent(this);
}

// The texts are taken by value because the method is suspended while the dialog is open, and the
// caller's strings may be gone by the time it is answered.
QCoro::Task<bool> SettingsScreen::confirm(QString title, QString message, QString yes, QString no) {
    // Named, not a temporary: g++ 12 destroys an aggregate built inside a
    // co_await twice, which freed the labels' text (see
    // scripts/check-await-temporaries).
    const V1ConfirmLabels labels{.yesLabel = std::move(yes), .noLabel = std::move(no)};
    // showV1Confirm takes the message before the title, the reverse of this method's order; both
    // are strings, so the compiler would not notice a swap.
    co_return co_await showV1Confirm(this, std::move(message), std::move(title), labels);
}

void SettingsScreen::goToSignIn() {
    if (_navigation.go) _navigation.go(QStringLiteral("/login"));
}

void SettingsScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (_navigation.leave) _navigation.leave();
        // Accepting the key keeps it from travelling on to the parent widgets, which could
        // otherwise act on the same Escape.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SettingsScreen::focusNextPrevChild(bool next) {
    // A control Tab reaches is scrolled into sight: a scroll by keys, which
    // the rail's mark follows again (and which ends a rail jump's glide).
    _followScroll = true;
    if (_jump) _jump->stop();
    return TabRoundPage::focusNextPrevChild(next);
}

bool SettingsScreen::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Which parts fit depends on the width. A resize before the page is built does nothing here,
    // and buildPage applies the layout itself.
    applyLayout();
}

QWidget* makeSettingsScreen(ProviderContainer& container, std::optional<QString> section,
                            SettingsScreen::Navigation navigation) {
    // No parent is given, so the caller has to place the screen in a parent or delete it.
    return new SettingsScreen(container, std::move(section), std::move(navigation));
}

}  // namespace vyk
