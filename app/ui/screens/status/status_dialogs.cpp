/*
 * Builds the version, support and session-expired dialogs and runs the step that signs the user in
 * again. Each entry point is a coroutine: it opens a route through a builder, sleeps while the
 * dialog is up and decides the next step from how the dialog closed. Button work runs in detached
 * coroutines of its own, so a dialog can close before that work ends. Widgets and routes are
 * therefore held in QPointers and tested after a wait. The container is held by plain reference
 * and must outlive every dialog and every task started from one.
 */
#include "ui/screens/status/status_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/app_update_providers.h"
#include "application/status/banner_texts.h"
#include "application/status/relogin.h"
#include "application/status/support_actions.h"
#include "application/status/version_check_state.h"
#include "core/app_version.h"
#include "data/update/app_update_controller.h"
#include "ui/screens/status/app_update_dialog.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {
namespace {

// The text is fixed to plain, so a value containing markup shows as typed. `color` goes straight
// into the style sheet, so it takes a name such as "white" or a hex form such as "#9E9E9E". The
// label has no parent until the caller adds it to a layout.
QLabel* statusDialogLine(const QString& text, qreal size, QFont::Weight weight, const char* color) {
    auto* label = new QLabel(text);
    label->setFont(kitFont(size, weight));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return label;
}

}  // namespace

// Runs in two stages. The dialog stays up until it is closed by hand or a check finds something to
// offer; only then, with the route gone, does the update dialog open. A caller that awaits this
// waits for both.
QCoro::Task<> showAppVersionDialog(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> anchor(context);
    // The shared pointer keeps the controller alive for as long as the dialog's callbacks hold it.
    // It may be null, which the callbacks below allow for.
    std::shared_ptr<AppUpdateController> controller = container.read(appUpdateProvider);
    // Carries the outcome of the check out of the dialog, since the route's own result is not
    // read. It stays false however else the dialog is closed.
    auto offer = std::make_shared<bool>(false);
    // Named, not a temporary: GCC 12 destroys a lambda converted to a
    // coroutine's parameter inside a co_await expression twice, releasing the
    // controller and the flag it holds once too often.
    V1DialogBuilder builder = [&container, controller, offer](V1DialogRoute& route) -> QWidget* {
        Q_UNUSED(container);
        QPointer<V1DialogRoute> r(&route);
        VersionCheckState::Dependencies deps;
        // Without a controller the check finishes at once and the state reads as a default
        // AppUpdateState, so the dialog still opens and shows the build.
        deps.check = [controller]() -> QCoro::Task<> {
            if (controller) co_await controller->check(true);
        };
        deps.state = [controller] { return controller ? controller->state() : AppUpdateState{}; };
        auto* state = new VersionCheckState(deps, &route);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto* brand = statusDialogLine(QStringLiteral("KELVARUNDA"), 22, QFont::Black, "white");
        // A screen reader gets the name in ordinary case instead of the capitals on show.
        brand->setAccessibleName(QStringLiteral("Kelvarunda"));
        column->addWidget(brand, 0, Qt::AlignHCenter);
        auto* version = statusDialogLine(AppVersion::displayWithSha(), 20, QFont::Bold, "white");
        version->setObjectName(QStringLiteral("VersionText"));
        version->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(version, 0, Qt::AlignHCenter);
        column->addSpacing(8);
        column->addWidget(statusDialogLine(VersionTexts::buildDateLabel(), 12, QFont::Normal, "#9E9E9E"), 0,
                          Qt::AlignHCenter);
        column->addWidget(statusDialogLine(appBuildDate(), 14, QFont::Normal, "#E0E0E0"), 0, Qt::AlignHCenter);
        auto* status = statusDialogLine(QString(), 13, QFont::Normal, "#F9D134");
        status->setObjectName(QStringLiteral("VersionStatus"));
        status->setAlignment(Qt::AlignHCenter);
        // Hidden until there is a status line to show; a hidden widget takes no room in the
        // layout, so no gap is left above the button's area.
        status->hide();
        column->addWidget(status);
        // Made without a handler because runCheck does not exist yet; it is set a few lines down.
        auto* checkButton = new V1Button(VersionTexts::checkButton(), {});
        checkButton->setObjectName(QStringLiteral("VersionCheck"));
        auto runCheck = [state, r, offer] {
            // The coroutine lambda captures nothing and takes what it needs as parameters.
            // Parameters are copied into the coroutine's frame, while captures would die with this
            // temporary lambda at the end of the statement, before the check resumes. The returned
            // task is dropped and the coroutine runs on by itself.
            [](VersionCheckState* s, QPointer<V1DialogRoute> route, std::shared_ptr<bool> found) -> QCoro::Task<> {
                QPointer<VersionCheckState> alive(s);
                const bool wanted = co_await s->check();
                // The dialog may have been closed during the check, so the state and the route are
                // tested first. A result of false leaves the dialog open, with the status line to
                // tell the user how it went.
                if (!alive || !route || !wanted) co_return;
                *found = true;
                // The flag has to be set before this call: closing the route lets
                // showAppVersionDialog go on, and that reads the flag.
                route->dismiss();
            }(state, r, offer);
        };
        checkButton->setOnPressed(runCheck);
        // `body` is the context object, so the connection ends with the widgets it updates. During
        // a check the button is given an empty handler, so another press has no second check to
        // start; the change that ends the check puts runCheck back.
        QObject::connect(state, &VersionCheckState::changed, body, [state, status, checkButton, runCheck] {
            status->setText(state->statusLine());
            status->setVisible(!state->statusLine().isEmpty());
            checkButton->setOnPressed(state->checking() ? V1Button::Handler() : V1Button::Handler(runCheck));
        });
        auto* dialog = new V1Dialog(route, V1DialogOptions{.title = VersionTexts::title(),
                                                           .body = body,
                                                           .width = 380,
                                                           .actions = {checkButton},
                                                           .bodyInsets = QMargins(20, 16, 20, 16)});
        dialog->setObjectName(QStringLiteral("AppVersionDialog"));
        return dialog;
    };
    co_await showV1DialogAny(context, builder);
    // The widget that asked may have been destroyed while the dialog was open, hence the test
    // before it is used as the next dialog's context.
    if (*offer && anchor) co_await showAppUpdateDialog(anchor, container);
}

// The builder holds only a reference to the container. Each button starts its own coroutine, and
// the dialog does not wait for any of them: closing it does not cancel a running step, it only
// drops the message that would have followed.
QCoro::Task<> showSupportDialog(QWidget* context, ProviderContainer& container) {
    co_await showV1DialogAny(context, [&container](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto* body = new QWidget;
        // Messages are anchored to the dialog's body, not to `context`. Once the dialog is gone
        // this pointer is null and late results are passed over in silence.
        QPointer<QWidget> anchor(body);
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(statusDialogLine(SupportTexts::hotlineLabel(), 13, QFont::Normal, "#9E9E9E"));
        auto* numberRow = new QHBoxLayout;
        auto* number = statusDialogLine(supportHotline(), 24, QFont::Bold, "white");
        number->setObjectName(QStringLiteral("SupportHotline"));
        number->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        numberRow->addWidget(number, 1);
        // The number is copied first and without conditions; only the message depends on the
        // dialog still being there.
        auto* copy = new V1Button(SupportTexts::copyNumber(), [anchor] {
            QApplication::clipboard()->setText(supportHotline());
            if (anchor) PosSnackBar::show(anchor, SupportTexts::numberCopied());
        });
        copy->setObjectName(QStringLiteral("SupportCopy"));
        copy->setToolTip(SupportTexts::copyNumber());
        copy->setAccessibleName(SupportTexts::copyNumber());
        numberRow->addWidget(copy);
        column->addLayout(numberRow);
        auto* buttons = new QHBoxLayout;
        auto* folder = new V1Button(SupportTexts::openLogFolder(), [anchor, &container] {
            [](QPointer<QWidget> a, ProviderContainer& c) -> QCoro::Task<> {
                // The text is optional: an empty result means there is nothing to tell the user.
                const auto text = co_await openSupportLogFolder(c);
                if (a && text) PosSnackBar::show(a, *text);
            }(anchor, container);
        });
        folder->setObjectName(QStringLiteral("SupportLogFolder"));
        // While a step runs its button is disabled (and reads "Collecting
        // logs…" for the bundle); it comes back however the step ended.
        auto* send = new V1Button(SupportTexts::sendLogs(), {});
        send->setObjectName(QStringLiteral("SupportSendLogs"));
        // Set after construction because the handler needs a pointer to the button itself. It is a
        // QPointer, as the handler passes it on to a coroutine that can outlive the button.
        send->setOnPressed([anchor, &container, sendRef = QPointer<V1Button>(send)] {
            // Disabling the button is also the lock: a press that arrives while logs are being
            // collected ends here, so this button runs one collection at a time.
            if (!sendRef || !sendRef->isEnabled()) return;
            sendRef->setText(SupportTexts::collecting());
            sendRef->setEnabled(false);
            [](QPointer<QWidget> a, ProviderContainer& c, QPointer<V1Button> b) -> QCoro::Task<> {
                const auto text = co_await shareSupportLogs(c);
                // Button and anchor are tested separately, and the button is restored even when
                // there is no text to show.
                if (b) {
                    b->setText(SupportTexts::sendLogs());
                    b->setEnabled(true);
                }
                if (a && text) PosSnackBar::show(a, *text);
            }(anchor, container, sendRef);
        });
        buttons->addWidget(folder);
        buttons->addWidget(send);
        column->addLayout(buttons);

        QList<QWidget*> actions;
        // Decided once, while the dialog is being built. If chat is not offered the list stays
        // empty and the dialog has no action buttons; a change in the container shows only when
        // the dialog is opened again.
        if (supportChatOffered(container)) {
            auto* chat = new V1Button(SupportTexts::chat(), {});
            chat->setObjectName(QStringLiteral("SupportChat"));
            // The same lock as for the log bundle, but the label stays as it is during the wait.
            chat->setOnPressed([anchor, &container, chatRef = QPointer<V1Button>(chat)] {
                if (!chatRef || !chatRef->isEnabled()) return;
                chatRef->setEnabled(false);
                [](QPointer<QWidget> a, ProviderContainer& c, QPointer<V1Button> b) -> QCoro::Task<> {
                    const auto text = co_await openSupportChat(c);
                    if (b) b->setEnabled(true);
                    if (a && text) PosSnackBar::show(a, *text);
                }(anchor, container, chatRef);
            });
            actions << chat;
        }
        auto* dialog = new V1Dialog(route, V1DialogOptions{.title = SupportTexts::title(),
                                                           .body = body,
                                                           .width = 460,
                                                           .actions = actions,
                                                           .bodyInsets = QMargins(20, 16, 20, 16)});
        dialog->setObjectName(QStringLiteral("SupportDialog"));
        Q_UNUSED(r);
        return dialog;
    });
}

// The question is asked only when there is something to lose. With an empty or fully paid cart the
// call goes straight to signing out; with unpaid lines, a "no" returns here and leaves cart and
// session as they were.
QCoro::Task<> confirmAndRelogin(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> anchor(context);
    if (cartHoldsUnpaidLines(container)) {
        const V1ConfirmLabels danger{.danger = true};  // named: see scripts/check-await-temporaries
        const bool go = co_await showV1Confirm(context, SessionBannerTexts::cartWarning(),
                                               SessionBannerTexts::dialogTitle(), danger);
        if (!go) co_return;
    }
    // Needs only the container, so it goes ahead even if the widget that asked was destroyed while
    // the question was open.
    reloginAfterExpiry(container);
}

// The two buttons close the route in different ways: "Later" dismisses it without a value, "Sign
// in again" closes it with true. The relogin itself starts after this dialog is closed, so a cart
// warning does not open on top of it.
QCoro::Task<> showSessionExpiredDialog(QWidget* context, ProviderContainer& container) {
    QPointer<QWidget> anchor(context);
    const auto answer = co_await showV1Dialog<bool>(context, [](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        column->addWidget(kitProse(SessionBannerTexts::dialogParagraph1(), 14, 380));
        column->addWidget(kitProse(SessionBannerTexts::dialogParagraph2(), 14, 380));
        auto* later = new V1Button(SessionBannerTexts::later(), [r] {
            if (r) r->dismiss();
        });
        later->setObjectName(QStringLiteral("SessionExpiredLater"));
        auto* again = new V1Button(SessionBannerTexts::signInAgain(), [r] {
            if (r) r->close(true);
        });
        again->setObjectName(QStringLiteral("SessionExpiredSignIn"));
        auto* dialog = new V1Dialog(route, V1DialogOptions{.title = SessionBannerTexts::dialogTitle(),
                                                           .body = body,
                                                           .width = 440,
                                                           .actions = {later, again},
                                                           .bodyInsets = QMargins(20, 16, 20, 16)});
        dialog->setObjectName(QStringLiteral("SessionExpiredDialog"));
        return dialog;
    });
    // No value counts as "no": a dismissed dialog gives an empty optional, which becomes false,
    // and nothing further happens.
    if (answer.value_or(false) && anchor) co_await confirmAndRelogin(anchor, container);
}

}  // namespace vyk
