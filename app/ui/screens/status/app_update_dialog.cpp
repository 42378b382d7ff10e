/*
 * Shows the application update dialog and carries out its actions. The controller holds the update
 * state: buttons call it, its changed signal makes the body redraw, and the body takes its lines
 * and the visibility of the buttons from one content value computed from that state. The primary
 * and retry buttons share one coroutine, which asks for confirmation before installing over a cart
 * with unpaid lines. Whether the dialog can be closed is settled once, when it opens.
 */
#include "ui/screens/status/app_update_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/app_update_providers.h"
#include "application/providers/session_providers.h"
#include "application/status/relogin.h"
#include "application/status/update_texts.h"
#include "core/app_version.h"
#include "data/update/app_update_controller.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"

namespace vyk {
namespace {

QLabel* updateDialogLine(QWidget* parent, qreal size, QFont::Weight weight, const char* color) {
    auto* label = new QLabel(parent);
    label->setFont(kitFont(size, weight));
    label->setTextFormat(Qt::PlainText);  // release notes come from the server
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return label;
}

/// The dialog's body and actions, redrawn on every change of the update state.
class AppUpdateBody : public QWidget {
public:
    // The buttons must come in the order primary, retry, cancel, later, because refresh addresses
    // them by index. They are not drawn here: the caller runs refresh once the dialog has taken
    // them in.
    AppUpdateBody(std::shared_ptr<AppUpdateController> controller, QList<V1Button*> actions, QWidget* parent = nullptr)
        : QWidget(parent), _controller(std::move(controller)), _actions(std::move(actions)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        _release = updateDialogLine(this, 18, QFont::Bold, "white");
        _installed = updateDialogLine(this, 12, QFont::Normal, "#9E9E9E");
        _notes = updateDialogLine(this, 14, QFont::Normal, "#E0E0E0");
        _required = updateDialogLine(this, 14, QFont::DemiBold, "#EF5350");
        _installer = updateDialogLine(this, 12, QFont::Normal, "#9E9E9E");
        _progress = new QProgressBar(this);
        _progress->setTextVisible(false);
        _progress->setFixedHeight(8);
        _extra = updateDialogLine(this, 14, QFont::Normal, "#E0E0E0");
        for (QWidget* w : {static_cast<QWidget*>(_release), static_cast<QWidget*>(_installed),
                           static_cast<QWidget*>(_notes), static_cast<QWidget*>(_required),
                           static_cast<QWidget*>(_installer), static_cast<QWidget*>(_progress),
                           static_cast<QWidget*>(_extra)})
            column->addWidget(w);
    }

    // Recomputes everything from the controller's current state, so it does not matter how many
    // changes came before or which one triggered it.
    void refresh() {
        const UpdateDialogContent c = updateDialogContent(_controller->state(), AppVersion::display());
        // An absent text hides its label and also empties it, so no stale line is left behind.
        const auto show = [](QLabel* label, const std::optional<QString>& text) {
            label->setVisible(text.has_value());
            label->setText(text.value_or(QString()));
        };
        show(_release, c.releaseLine);
        show(_installed, c.installedLine);
        show(_notes, c.notes);
        show(_required, c.requiredNote);
        show(_installer, c.installerNote);
        _progress->setVisible(c.extra == UpdateDialogContent::Extra::progress);
        // The progress is a fraction scaled to thousandths for smoother steps than percent: 0.425
        // becomes 425 of 1000. The range is set on every call because the other branch leaves it
        // at 0 to 0.
        if (c.progress) {
            _progress->setRange(0, 1000);
            _progress->setValue(int(*c.progress * 1000));
        } else {
            _progress->setRange(0, 0);  // moving without a value
        }
        // Checking the download and launching the installer show no measured progress, so their
        // text gets an hourglass in front instead.
        const bool spinner = c.extra == UpdateDialogContent::Extra::verifying ||
                             c.extra == UpdateDialogContent::Extra::launching;
        show(_extra, c.extra == UpdateDialogContent::Extra::none
                         ? std::nullopt
                         : std::optional<QString>((spinner ? QStringLiteral("⏳ ") : QString()) + c.extraText));
        _extra->setStyleSheet(c.extra == UpdateDialogContent::Extra::error ? QStringLiteral("color: #EF5350;")
                                                                           : QStringLiteral("color: #E0E0E0;"));
        // Actions: primary, retry, cancel, later.
        _actions[0]->setText(c.primaryLabel);
        _actions[0]->setVisible(c.primary);
        _actions[1]->setVisible(c.retry);
        _actions[2]->setVisible(c.cancel);
        _actions[3]->setVisible(c.later);
    }

private:
    // Shared ownership keeps the controller alive for as long as the body can still ask it for its
    // state.
    std::shared_ptr<AppUpdateController> _controller;
    QList<V1Button*> _actions;
    QLabel* _release;
    QLabel* _installed;
    QLabel* _notes;
    QLabel* _required;
    QLabel* _installer;
    QProgressBar* _progress;
    QLabel* _extra;
};

// Runs the primary action, or the same action after a retry. The weak context and the shared
// controller are taken by value so that the coroutine frame holds them across the question; the
// container is only a reference and must outlive the run.
QCoro::Task<> runUpdatePrimary(QPointer<QWidget> context, ProviderContainer& container,
                               std::shared_ptr<AppUpdateController> controller, bool retry) {
    const AppUpdateState state = controller->state();
    // A release with a file is downloaded and installed; without one the store is opened. The
    // state was copied, so this choice stays as it was at the press even if the controller changes
    // while the question is open.
    const bool installs = state.release && state.release->file.has_value();
    if (installs && cartHoldsUnpaidLines(container)) {
        const V1ConfirmLabels danger{.danger = true};  // named: see scripts/check-await-temporaries
        const bool go = co_await showV1Confirm(context, UpdateTexts::cartWarning(), UpdateTexts::dialogTitle(), danger);
        if (!go) co_return;
    }
    // Comes after the confirmation, so that answering no leaves the controller untouched, and
    // before the action, which then starts from the reset state.
    if (retry) controller->retry();
    if (installs) {
        controller->downloadAndInstall();
    } else {
        controller->openStore();
    }
}

}  // namespace

QCoro::Task<> showAppUpdateDialog(QWidget* context, ProviderContainer& container) {
    std::shared_ptr<AppUpdateController> controller = container.read(appUpdateProvider);
    // Without a controller there is nothing to show, and the caller's await completes at once.
    if (!controller) co_return;
    // Computed from the update state and from whether a session exists at this moment. The dialog
    // keeps this value even if either changes while it is open.
    const bool blocking =
        updateDialogBlocking(controller->state(), container.read(sessionProvider).state().has_value());
    // Named, not a temporary: GCC 12 destroys a lambda converted to a
    // coroutine's parameter inside a co_await expression twice, releasing the
    // controller it holds once too often.
    V1DialogBuilder builder = [&container, controller, blocking, context](V1DialogRoute& route) -> QWidget* {
        QPointer<QWidget> anchor(context);
        QPointer<V1DialogRoute> r(&route);
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // being awaited, so the click handler returns while a question may still be open.
        auto* primary = new V1Button(UpdateTexts::updateNow(), [anchor, &container, controller] {
            runUpdatePrimary(anchor, container, controller, false);
        });
        primary->setObjectName(QStringLiteral("UpdatePrimary"));
        auto* retry = new V1Button(UpdateTexts::retry(), [anchor, &container, controller] {
            runUpdatePrimary(anchor, container, controller, true);
        });
        retry->setObjectName(QStringLiteral("UpdateRetry"));
        auto* cancel = new V1Button(UpdateTexts::cancel(), [controller] { controller->cancelDownload(); });
        cancel->setObjectName(QStringLiteral("UpdateCancel"));
        auto* later = new V1Button(UpdateTexts::later(), [controller, r] {
            // The controller and route are passed as parameters, not captured, because parameters
            // are copied into the coroutine frame while captures live in the lambda object, which
            // is gone after the first suspension. The route is weak since the dialog may close
            // before snooze finishes.
            [](std::shared_ptr<AppUpdateController> c, QPointer<V1DialogRoute> route) -> QCoro::Task<> {
                co_await c->snooze();
                if (route) route->dismiss();
            }(controller, r);
        });
        later->setObjectName(QStringLiteral("UpdateLater"));
        auto* body = new AppUpdateBody(controller, {primary, retry, cancel, later});
        // Using the body as the context object ends the connection when the body is destroyed, so
        // the raw pointer in the lambda is not used after that.
        QObject::connect(controller.get(), &AppUpdateController::changed, body, [body] { body->refresh(); });
        // A blocking update refuses closing at the route as well as losing its close button, so
        // the ways out are restricted together.
        if (blocking) route.setCanClose([] { return false; });
        auto* dialog = new V1Dialog(route, V1DialogOptions{.title = UpdateTexts::dialogTitle(),
                                                           .body = body,
                                                           .width = 460,
                                                           .actions = {primary, retry, cancel, later},
                                                           .showCloseButton = !blocking,
                                                           .bodyInsets = QMargins(20, 16, 20, 16)});
        dialog->setObjectName(QStringLiteral("AppUpdateDialog"));
        body->refresh();  // after the frame owns the actions, so hiding one never shows a window
        return dialog;
    };
    co_await showV1DialogAny(context, builder, !blocking);
}

}  // namespace vyk
