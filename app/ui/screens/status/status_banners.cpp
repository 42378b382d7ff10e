/*
 * Stacks three strips, for an app update, an expired session and sync progress, each hidden until
 * its state calls for it. Providers and the update controller only trigger a refresh method, which
 * reads the current state again and applies the result to its strip. The session provider triggers
 * two of them, since the update strip depends on being signed in as well. The buttons open dialogs
 * over the anchor or start a sync.
 */
#include "ui/screens/status/status_banners.h"

#include <QVBoxLayout>

#include "application/providers/app_update_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "application/status/update_texts.h"
#include "core/app_log.h"
#include "data/remote/session_rejected_notifier.h"
#include "data/update/app_update_controller.h"
#include "domain/exception_text.h"
#include "ui/screens/status/app_update_dialog.h"
#include "ui/screens/status/status_dialogs.h"
#include "ui/widgets/sync_status_strip.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

const QColor kBannerErrorBackground(0xB7, 0x1C, 0x1C);
const QColor kBannerNeutralBackground(0x26, 0x32, 0x38);

V1ButtonStyle bannerButtonStyle() {
    V1ButtonStyle style;
    style.height = 30;
    style.minWidth = 70;
    style.fontSize = 13;
    return style;
}

}  // namespace

StatusBanners::StatusBanners(ProviderContainer& container, QWidget* anchor, QWidget* parent)
    : QWidget(parent), _container(container), _anchor(anchor) {
    setObjectName(QStringLiteral("StatusBanners"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Holds the height at the size hint, so spare room in the parent does not stretch the strips.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    _update = new SyncStatusStrip({.background = kBannerNeutralBackground}, this);
    _update->setObjectName(QStringLiteral("AppUpdateBanner"));
    // The returned task can be dropped: a QCoro coroutine starts at once and runs on without it.
    // With no anchor the press does nothing.
    _updateButton = new V1Button(UpdateTexts::bannerButton(), [this] {
        if (_anchor) showAppUpdateDialog(_anchor, _container);
    }, bannerButtonStyle());
    _updateButton->setObjectName(QStringLiteral("AppUpdateBannerButton"));
    _update->addAction(_updateButton);

    _session = new SyncStatusStrip({.background = kBannerErrorBackground}, this);
    _session->setObjectName(QStringLiteral("SessionExpiredBanner"));
    _session->setMessage(SessionBannerTexts::strip());
    _sessionButton = new V1Button(SessionBannerTexts::signInAgain(), [this] {
        if (_anchor) confirmAndRelogin(_anchor, _container);
    }, bannerButtonStyle());
    _sessionButton->setObjectName(QStringLiteral("SessionExpiredBannerButton"));
    _session->addAction(_sessionButton);

    _sync = new SyncStatusStrip({.background = kBannerNeutralBackground, .tabularFigures = true}, this);
    _sync->setObjectName(QStringLiteral("SyncProgressBanner"));
    _ring = new StripProgressRing;
    _sync->setLeading(_ring);
    // An exception must not escape into Qt's event handling, so a sync that fails to start is
    // logged here and the button stays available for another try.
    _retryButton = new V1Button(QString(), [this] {
        try {
            _container.read(shellNeighboursProvider)->syncAllInBackground();
        } catch (...) {
            AppLog::warn(QStringLiteral("ui"), QStringLiteral("sync retry failed"), exceptionText(std::current_exception()));
        }
    }, bannerButtonStyle());
    _retryButton->setObjectName(QStringLiteral("SyncProgressRetry"));
    _sync->addAction(_retryButton);

    // The order here is the order on screen, top to bottom. All start hidden; the refresh calls at
    // the end show those that are needed.
    for (SyncStatusStrip* strip : {_update, _session, _sync}) {
        strip->hide();
        column->addWidget(strip);
    }

    _subscriptions.push_back(_container.listen(sessionProvider, [this](const auto&) {
        refreshUpdate();
        refreshSession();
    }));
    _subscriptions.push_back(_container.listen(sessionRejectedProvider, [this](const auto&) { refreshSession(); }));
    _subscriptions.push_back(_container.listen(syncProgressProvider, [this](const auto&) { refreshSync(); }));
    // The controller may be null; nothing is connected then, and refreshUpdate() falls back to
    // default content.
    if (auto controller = _container.read(appUpdateProvider))
        connect(controller.get(), &AppUpdateController::changed, this, [this] { refreshUpdate(); });
    refreshUpdate();
    refreshSession();
    refreshSync();
}

StatusBanners::~StatusBanners() = default;

QList<QWidget*> StatusBanners::actions() const {
    return {_updateButton, _sessionButton, _retryButton};
}

void StatusBanners::refreshUpdate() {
    const auto controller = _container.read(appUpdateProvider);
    const bool signedIn = _container.read(sessionProvider).state().has_value();
    const UpdateBannerContent content =
        controller ? updateBannerContent(controller->state(), signedIn) : UpdateBannerContent{};
    _update->setVisible(content.shown);
    // A hidden strip keeps its old colours and text; they are set again when it is next shown.
    if (!content.shown) return;
    _update->setColors(content.required ? kBannerErrorBackground : kBannerNeutralBackground, Qt::white);
    _update->setMessage(QStringLiteral("⬆ ") + content.text);
}

void StatusBanners::refreshSession() {
    const bool signedIn = _container.read(sessionProvider).state().has_value();
    const bool rejected = _container.read(sessionRejectedProvider).state();
    _session->setVisible(sessionBannerShown(signedIn, rejected));
    // _rejectedEdge is asked first, so it is told of each refresh even while the anchor is missing
    // or hidden; testing the anchor first would skip the call.
    if (_rejectedEdge.shouldOpenDialog(rejected, signedIn) && _anchor && _anchor->isVisible())
        showSessionExpiredDialog(_anchor, _container);
}

// A failed run swaps the ring for the retry button and turns the strip red; otherwise the ring
// shows the fraction and the button is hidden. The button's label comes from the content, so it is
// built with empty text.
void StatusBanners::refreshSync() {
    const SyncBannerContent content = syncBannerContent(_container.read(syncProgressProvider).state());
    _sync->setVisible(content.shown);
    if (!content.shown) return;
    _sync->setColors(content.failed ? kBannerErrorBackground : kBannerNeutralBackground, Qt::white);
    _sync->setMessage(content.text);
    _ring->setVisible(!content.failed);
    _ring->setFraction(content.fraction);
    _retryButton->setVisible(content.failed);
    _retryButton->setText(content.retryLabel);
}

}  // namespace vyk
