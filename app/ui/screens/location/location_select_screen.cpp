/*
 * Shows the active stores of the signed-in account as a searchable grid of cards and passes the
 * chosen one to a shared StoreSelection. reload() empties the list and starts loadAndAutoSelect(),
 * which awaits load(), keeps the result and hands it to the selection. A change of list state,
 * query or selection leads to rebuild(), which discards the body and builds a new one from the
 * members, then calls refreshOverlays() for the busy overlay and the error banner. The busy flag
 * and the error live in StoreSelection, not here. The coroutines can outlive the screen, so they
 * must not touch members after a co_await unguarded.
 */
#include "ui/screens/location/location_select_screen.h"

#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/sign_in/store_selection.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "core/session.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/repository/settings_repository.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/location/location_card.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

// Tiles sit on a step of 356 pixels, 340 plus the gap of 16. resizeEvent() and rebuildGrid() both
// count columns from these values; if the two formulas disagreed, each resize would rebuild the
// grid.
constexpr int kTileWidth = 340;
constexpr int kTileGap = 16;
constexpr int kGridMargin = 24;
constexpr int kContentWidth = 1360;

// Used by the busy overlay and by the panel for a single store, so both show the same wording.
// pickText() takes the texts in the order Vietnamese, English, French.
QString loadingStoreText() {
    return pickText(QStringLiteral("Đang tải dữ liệu cửa hàng..."), QStringLiteral("Loading store data..."),
                    QStringLiteral("Chargement des données du magasin..."));
}

QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QString& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(kitFont(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return l;
}

// A range of 0 to 0 puts QProgressBar in its busy mode, which moves without showing a percentage.
QProgressBar* spinner(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    return bar;
}

}  // namespace

LocationSelectScreen::LocationSelectScreen(ProviderContainer& container,
                                           std::function<void(const QString&)> replaceRoute, QWidget* parent)
    : QWidget(parent), _container(container), _replaceRoute(std::move(replaceRoute)) {
    setObjectName(QStringLiteral("LocationSelectScreen"));
    applyPageBackground(this);
    // The selection is shared with running coroutines and can outlive this screen, so its hooks
    // hold a QPointer instead of a bare this and do nothing once the screen is gone.
    QPointer<LocationSelectScreen> self(this);
    _selection = std::make_shared<StoreSelection>(container, this,
                                                  StoreSelection::Hooks{[self] {
                                                                            if (self) self->rebuild();
                                                                        },
                                                                        [self](const QString& route) {
                                                                            if (self && self->_replaceRoute)
                                                                                self->_replaceRoute(route);
                                                                        }});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    // The page follows the viewport's width, which is why the column count is worked out from the
    // viewport and not from the page.
    _scroll->setWidgetResizable(true);
    // The scrolling page draws no focus: Tab goes from the search to the cards.
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(_scroll);
    page->setObjectName(QStringLiteral("LocationPage"));
    // The id selector keeps the background on this widget; a rule without a selector would pass
    // down to the labels and cards inside it.
    page->setStyleSheet(QStringLiteral("#LocationPage { background: #151515; }"));
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(page);
    // The column formulas apply the same cap of 1360, so a wider window adds no further columns.
    content->setMaximumWidth(kContentWidth);
    pageLayout->addWidget(content, 1, Qt::AlignTop);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(kGridMargin, 28, kGridMargin, 40);
    contentLayout->setSpacing(16);

    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(6);
    auto* titleRow = new QHBoxLayout();
    _title = label(pickText(QStringLiteral("Chọn cửa hàng"), QStringLiteral("Select Location"),
                            QStringLiteral("Choisir le magasin")),
                   28, QFont::Bold, QStringLiteral("white"), content);
    titleRow->addWidget(_title);
    _count = label(QString(), 12, QFont::DemiBold, QStringLiteral("#E0E0E0"), content);
    _count->setObjectName(QStringLiteral("LocationCount"));
    // setStyleSheet() replaces the whole sheet set by label(), so the text colour has to be given
    // again here.
    _count->setStyleSheet(
        QStringLiteral("color: #E0E0E0; background: #3D3D3D; border-radius: 11px; padding: 3px 10px;"));
    titleRow->addWidget(_count, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    titles->addLayout(titleRow);
    titles->addWidget(label(pickText(QStringLiteral("Chọn cửa hàng để bắt đầu ca bán hàng"),
                                     QStringLiteral("Pick a store to start your shift"),
                                     QStringLiteral("Choisissez un magasin pour commencer votre service")),
                            15, QFont::Normal, QStringLiteral("#ADADAD"), content));
    _account = label(QString(), 13, QFont::Normal, QStringLiteral("#9A9A9A"), content);
    titles->addWidget(_account);
    header->addLayout(titles, 1);
    _search = new V1TextInput({.hint = pickText(QStringLiteral("Tìm theo tên hoặc địa chỉ..."),
                                                QStringLiteral("Search by name or address..."),
                                                QStringLiteral("Rechercher par nom ou adresse..."))},
                              content);
    _search->setObjectName(QStringLiteral("LocationSearch"));
    _search->setFixedWidth(kTileWidth);
    _search->lineEdit()->setClearButtonEnabled(true);
    // Each edit filters the list already in memory; typing starts no new load.
    connect(_search, &V1TextInput::textChanged, this, [this](const QString& text) { setQuery(text); });
    header->addWidget(_search, 0, Qt::AlignBottom);
    contentLayout->addLayout(header);

    _body = new QWidget(content);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(_body, 1);
    contentLayout->addStretch(1);
    _scroll->setWidget(page);
    outer->addWidget(_scroll);

    // The overlay and the banner are children of the screen but in no layout. They float over the
    // scroll area, and refreshOverlays() has to place, show and raise them by hand.
    _overlay = new QWidget(this);
    _overlay->setObjectName(QStringLiteral("LocationBusyOverlay"));
    _overlay->setStyleSheet(QStringLiteral("#LocationBusyOverlay { background: rgba(21, 21, 21, 184); }"));
    _overlay->setAttribute(Qt::WA_StyledBackground);
    auto* overlayLayout = new QVBoxLayout(_overlay);
    auto* overlayCard = new QWidget(_overlay);
    overlayCard->setObjectName(QStringLiteral("BusyCard"));
    overlayCard->setAttribute(Qt::WA_StyledBackground);
    overlayCard->setStyleSheet(QStringLiteral("#BusyCard { background: #232323; border: 2px solid #7F7F7F; }"));
    auto* cardLayout = new QVBoxLayout(overlayCard);
    cardLayout->setContentsMargins(28, 20, 28, 20);
    cardLayout->addWidget(spinner(overlayCard), 0, Qt::AlignHCenter);
    cardLayout->addWidget(label(loadingStoreText(), 15, QFont::Medium, QStringLiteral("white"), overlayCard));
    overlayLayout->addWidget(overlayCard, 0, Qt::AlignCenter);
    _overlay->hide();

    _banner = new QWidget(this);
    _banner->setObjectName(QStringLiteral("LocationErrorBanner"));
    _banner->setAttribute(Qt::WA_StyledBackground);
    _banner->setStyleSheet(QStringLiteral("#LocationErrorBanner { background: #9F3B19; border: 2px solid #7F7F7F; }"));
    auto* bannerLayout = new QHBoxLayout(_banner);
    bannerLayout->setContentsMargins(16, 10, 8, 10);
    auto* mark = label(QStringLiteral("!"), 18, QFont::Black, QStringLiteral("white"), _banner);
    bannerLayout->addWidget(mark, 0, Qt::AlignTop);
    _bannerText = label(QString(), 14, QFont::Normal, QStringLiteral("white"), _banner);
    _bannerText->setWordWrap(true);
    bannerLayout->addWidget(_bannerText, 1);
    auto* close = new V1CloseButton([this] { _selection->setError(std::nullopt); }, _banner);
    close->setToolTip(pickText(QStringLiteral("Đóng"), QStringLiteral("Close"), QStringLiteral("Fermer")));
    bannerLayout->addWidget(close, 0, Qt::AlignTop);
    _banner->hide();

    // Comes last because reload() draws at once and so needs the body, the overlay, the banner and
    // the selection to exist.
    reload();
}

LocationSelectScreen::~LocationSelectScreen() = default;

// Searches the current body only. Skeleton cards are another type, so the result is empty while
// the list loads and while a status panel is shown.
std::vector<LocationCard*> LocationSelectScreen::cards() const {
    const auto found = _body->findChildren<LocationCard*>();
    return {found.begin(), found.end()};
}

QString LocationSelectScreen::errorBannerText() const {
    // isVisible() is also false while the screen itself is hidden, so the text is then empty even
    // if an error is set.
    return _banner->isVisible() ? _bannerText->text() : QString();
}

bool LocationSelectScreen::busyOverlayShown() const {
    return _overlay->isVisible();
}

// The loading view is drawn before the load starts. QCoro tasks run at once up to their first
// suspension, so in the other order a load that ended immediately would have its result wiped by
// the clear and the skeletons.
void LocationSelectScreen::reload() {
    _state = ListState::loading;
    _locations.clear();
    rebuild();
    startGuarded(loadAndAutoSelect());
}

// Loads the list, shows it and then offers it to the automatic selection. Each run takes a number,
// and a later reload() makes the earlier run stale: if run 1 is still waiting when run 2 starts,
// run 1 finds _generation at 2 and leaves without touching the list.
QCoro::Task<void> LocationSelectScreen::loadAndAutoSelect() {
    QPointer<LocationSelectScreen> self(this);
    const int generation = ++_generation;
    // This copy keeps the selection alive for the last co_await even if the screen is destroyed in
    // the meantime.
    auto selection = _selection;
    std::vector<LocationInfo> list;
    try {
        list = co_await load();
    } catch (...) {
        const QString reason = exceptionText(std::current_exception());
        AppLog::warn(QStringLiteral("auth"), QStringLiteral("auto-select locations load failed"), reason);
        // self must be tested first, since reading _generation through a destroyed screen would be
        // invalid. The failure is logged before this test, so stale runs are logged too.
        if (!self || generation != _generation) co_return;
        _state = ListState::failed;
        _failure = reason;
        rebuild();
        co_return;
    }
    if (!self || generation != _generation) co_return;
    _state = ListState::loaded;
    // Copied, not moved, because the list is moved into the selection below while the screen goes
    // on showing its own.
    _locations = list;
    // Draws the loaded list before the selection starts, so a single store already shows its name
    // and spinner while it opens.
    rebuild();
    co_await selection->autoSelectOnly(std::move(list));
}

// Returns the stores whose dispStatus is "1", asking for the user's own list first and for the
// account's list if that gives nothing. After the first co_await it uses locals and no members, so
// it can finish safely to its caller's check when the screen has gone.
QCoro::Task<std::vector<LocationInfo>> LocationSelectScreen::load() {
    const auto session = _container.read(sessionProvider).state();
    // No session gives an empty list and not an error, so the screen ends in the loaded state with
    // the panel for no active store.
    if (!session) co_return std::vector<LocationInfo>{};
    QPointer<LocationSelectScreen> self(this);
    const auto last = _container.read(settingsRepositoryProvider)->get(QStringLiteral("session.lastLocationId"));
    // An empty stored id counts as none. The member is written before the first co_await, while
    // the screen is sure to exist.
    _lastLocationId = last && !last->isEmpty() ? last : std::nullopt;
    auto gateway = _container.read(authGatewayProvider);
    std::vector<LocationInfo> list;
    // An empty user id or "0" skips the user's own list and goes straight to the account's.
    if (!session->userId.isEmpty() && session->userId != QLatin1String("0")) {
        try {
            list = co_await gateway->getLocations(session->accountId, session->userId);
        } catch (...) {
            // A failure here is only logged; list stays empty, and that leads to the account
            // request below. An exception from that second request is not caught here and reaches
            // loadAndAutoSelect(), which shows the failed state.
            AppLog::warn(QStringLiteral("auth"), QStringLiteral("user locations fetch failed, using account list"),
                         exceptionText(std::current_exception()));
        }
    }
    // Tested before the status filter. A user with two stores, both inactive, has a list that is
    // not empty, so the account's list is not asked for and the result is empty.
    if (list.empty()) list = co_await gateway->getLocations(session->accountId, QString());
    std::vector<LocationInfo> active;
    for (auto& location : list) {
        if (location.dispStatus == QLatin1String("1")) active.push_back(std::move(location));
    }
    co_return active;
}

void LocationSelectScreen::setQuery(const QString& query) {
    // An unchanged query would otherwise throw away and rebuild the same cards.
    if (query == _query) return;
    _query = query;
    rebuild();
}

void LocationSelectScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _overlay->setGeometry(rect());
    refreshOverlays();
    const int available = std::min(_scroll->viewport()->width(), kContentWidth) - 2 * kGridMargin;
    // The 339 added before the division tends to round the count up, so tiles shrink below 340
    // instead of leaving a wide strip free. A viewport of 1000 leaves 952, and (952 + 16 + 339) /
    // 356 gives 3 columns of about 306. From 1360 upwards 1312 is left, which gives 4.
    const int columns = std::max(1, (available + kTileGap + kTileWidth - 1) / (kTileWidth + kTileGap));
    // Cards stretch within their columns by themselves, so a new grid is needed only when the
    // count changes. _columns is 0 while a status panel is shown, so a resize then rebuilds that
    // panel as well.
    if (columns != _columns) rebuild();
}

// Builds a centred message with an optional detail line, spinner and button. The caller must add
// the panel to _bodyLayout, since that is where rebuild() finds the widgets it has to remove. An
// action may be null; otherwise the panel becomes its parent and owner.
QWidget* LocationSelectScreen::statusPanel(const QString& title, const QString& line, bool withSpinner,
                                           V1Button* action) {
    auto* panel = new QWidget(_body);
    panel->setObjectName(QStringLiteral("LocationStatus"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 80, 24, 24);
    layout->setSpacing(12);
    if (withSpinner) layout->addWidget(spinner(panel), 0, Qt::AlignHCenter);
    auto* heading = label(title, 18, QFont::DemiBold, QStringLiteral("white"), panel);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    if (!line.isEmpty()) {
        auto* detail = label(line, 14, QFont::Normal, QStringLiteral("#ADADAD"), panel);
        detail->setAlignment(Qt::AlignCenter);
        detail->setWordWrap(true);
        layout->addWidget(detail);
    }
    if (action) {
        action->setParent(panel);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return panel;
}

// Redraws everything that depends on the session, the list, the query or the selection. It keeps
// no old body widgets, so it can be called from any state.
void LocationSelectScreen::rebuild() {
    // The header.
    const auto session = _container.read(sessionProvider).state();
    QStringList account;
    if (session && !session->accountNo.isEmpty()) {
        account << pickText(QStringLiteral("Mã cửa hàng %1"), QStringLiteral("Store code %1"),
                            QStringLiteral("Code magasin %1"))
                       .arg(session->accountNo);
    }
    if (session && !session->fullName.isEmpty()) account << session->fullName;
    _account->setText(account.join(QStringLiteral("  ·  ")));
    _account->setVisible(!account.isEmpty());
    const bool listed = _state == ListState::loaded && !_locations.empty();
    // Counts all active stores, not the ones that match the query, so the number stays put while
    // the user types.
    const int n = int(_locations.size());
    _count->setText(pickText(QStringLiteral("%1 cửa hàng").arg(n),
                             n == 1 ? QStringLiteral("1 store") : QStringLiteral("%1 stores").arg(n),
                             n == 1 ? QStringLiteral("1 magasin") : QStringLiteral("%1 magasins").arg(n)));
    _count->setVisible(listed);
    _search->setEnabled(listed);

    // The body.
    while (QLayoutItem* item = _bodyLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the screen now, deleted once the event that led here
            // (a card's own click, maybe) has returned.
            widget->hide();
            // Without a parent the old cards also drop out of cards() immediately, instead of
            // lingering there until the deferred delete.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // A layout item does not own its widget, so deleting the item leaves the widget for its
        // own deleteLater().
        delete item;
    }
    // Stays 0 unless rebuildGrid() runs below, and so marks that no grid is shown.
    _columns = 0;
    const auto& error = _selection->error();
    if (_state == ListState::loading) {
        rebuildGrid({});
    } else if (_state == ListState::failed) {
        auto* retry =
            new V1Button(pickText(QStringLiteral("Thử lại"), QStringLiteral("Try again"), QStringLiteral("Réessayer")),
                         [this] { reload(); });
        retry->setObjectName(QStringLiteral("LocationRetry"));
        _bodyLayout->addWidget(statusPanel(pickText(QStringLiteral("Không tải được danh sách cửa hàng:"),
                                                    QStringLiteral("Could not load the store list:"),
                                                    QStringLiteral("Impossible de charger la liste des magasins :")) +
                                               QLatin1Char('\n') + _failure,
                                           QString(), false, retry));
    } else if (_locations.empty()) {
        _bodyLayout->addWidget(statusPanel(pickText(QStringLiteral("Tài khoản chưa có cửa hàng nào đang hoạt động"),
                                                    QStringLiteral("This account has no active store"),
                                                    QStringLiteral("Ce compte n'a aucun magasin actif")),
                                           QString(), false, nullptr));
    } else if (_locations.size() == 1 && !error) {
        _bodyLayout->addWidget(statusPanel(_locations.front().locationName, loadingStoreText(), true, nullptr));
    } else {
        std::vector<LocationInfo> shown;
        for (const auto& location : _locations) {
            if (locationMatches(location, _query)) shown.push_back(location);
        }
        // Handled here because rebuildGrid() takes an empty list to mean loading and would draw
        // skeletons.
        if (shown.empty()) {
            _bodyLayout->addWidget(statusPanel(
                pickText(QStringLiteral("Không có cửa hàng nào khớp “%1”"), QStringLiteral("No store matches “%1”"),
                         QStringLiteral("Aucun magasin ne correspond à « %1 »"))
                    .arg(_query.trimmed()),
                QString(), false, nullptr));
        } else {
            rebuildGrid(shown);
        }
    }
    refreshOverlays();
}

// Fills the body with one card per store, or with six skeletons for an empty list, and sets
// _columns, the tab order and the first focus.
void LocationSelectScreen::rebuildGrid(const std::vector<LocationInfo>& shown) {
    auto* grid = new QWidget(_body);
    grid->setObjectName(QStringLiteral("LocationGrid"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setHorizontalSpacing(kTileGap);
    layout->setVerticalSpacing(kTileGap);
    // A viewport too narrow for one tile counts as 340 wide. That gives 1 column, the same count
    // resizeEvent() gets from its unclamped width.
    const int available = std::max(kTileWidth, std::min(_scroll->viewport()->width(), kContentWidth) - 2 * kGridMargin);
    _columns = std::max(1, (available + kTileGap + kTileWidth - 1) / (kTileWidth + kTileGap));
    const bool busy = _selection->busy();
    LocationCard* focusCard = nullptr;
    LocationCard* lastCard = nullptr;
    QWidget* lastInTabOrder = nullptr;
    if (shown.empty()) {
        // With 4 columns the six skeletons fill one row of four and one of two. _columns is at
        // least 1, so the division is valid.
        for (int i = 0; i < 6; ++i) layout->addWidget(new SkeletonCard(grid), i / _columns, i % _columns);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const bool last = _lastLocationId && shown[i].locationId == *_lastLocationId;
        auto* card = new LocationCard(shown[i], last, grid);
        card->setEnabled(!busy);
        // The store is captured by value, because shown belongs to the caller and is gone by the
        // time a card is clicked.
        connect(card, &LocationCard::clicked, this, [this, location = shown[i]] { choose(location); });
        layout->addWidget(card, int(i) / _columns, int(i) % _columns);
        // Tab walks the cards in reading order, after the search.
        QWidget::setTabOrder(lastInTabOrder ? lastInTabOrder : _search->lineEdit(), card);
        lastInTabOrder = card;
        if (!focusCard) focusCard = card;
        if (last) lastCard = card;
    }
    // Enter opens the last store at once; without one, the first card waits.
    if (lastCard) focusCard = lastCard;
    // Gives all columns an equal share, even those without a card: two stores in four columns keep
    // the normal tile width instead of filling the row.
    for (int c = 0; c < _columns; ++c) layout->setColumnStretch(c, 1);
    _bodyLayout->addWidget(grid, 0, Qt::AlignTop);
    // Typing a search keeps the focus in the search field.
    if (focusCard) {
        // Both guarded: while the screen is taken down the search field may go before the card.
        QTimer::singleShot(0, focusCard,
                           [card = QPointer<LocationCard>(focusCard), search = QPointer<QLineEdit>(_search->lineEdit())] {
                               if (card && search && !search->hasFocus()) card->setFocus();
                           });
    }
}

// Brings the overlay and the banner in line with the selection. The banner is raised last, so an
// error stays readable and can be closed above the busy overlay.
void LocationSelectScreen::refreshOverlays() {
    _overlay->setGeometry(rect());
    _overlay->setVisible(_selection->busy());
    if (_overlay->isVisible()) _overlay->raise();
    const auto& error = _selection->error();
    _bannerText->setText(error.value_or(QString()));
    _banner->setVisible(error.has_value());
    if (error) {
        // Leaves 16 pixels on each side, between 200 and 640 wide. A screen 1000 wide gives a
        // banner of 640 that starts at x = 180.
        const int width = std::min(640, this->width() - 32);
        _banner->setFixedWidth(std::max(width, 200));
        _banner->adjustSize();
        // The wrapped text makes the height depend on the width, so the width is fixed first.
        // heightForWidth() is not positive when the layout has no such dependence, and the size
        // hint is used then.
        const int height = _banner->heightForWidth(_banner->width()) > 0 ? _banner->heightForWidth(_banner->width())
                                                                         : _banner->sizeHint().height();
        _banner->setGeometry((this->width() - _banner->width()) / 2, this->height() - height - 24, _banner->width(),
                             height);
        _banner->raise();
    }
}

void LocationSelectScreen::choose(const LocationInfo& location) {
    // Cards are disabled by busy() alone, so a click can still arrive while running() is true and
    // has to be dropped here.
    if (_selection->busy() || _selection->running()) return;
    // The lambda captures nothing on purpose: captures would die with it when choose() returns,
    // while parameters are copied into the coroutine. The store needs its own copy too, since the
    // reference passed in belongs to a card that a rebuild may delete during the selection.
    auto run = [](std::shared_ptr<StoreSelection> selection, LocationInfo chosen) -> QCoro::Task<void> {
        co_await selection->select(std::move(chosen));
    };
    startGuarded(run(_selection, location));
}

}  // namespace vyk
