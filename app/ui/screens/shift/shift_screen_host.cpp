/*
 * Puts the shift dialogs and snack bars of a sale screen on that screen, and builds the dialog
 * that asks for the opening cash. The screen is held weakly, so each call checks it first and ends
 * with a plain "no", no amount or nothing when it is gone. A caller therefore gets the same answer
 * from a vanished screen as from a user who declined. Results travel back through awaited
 * coroutines, which stay suspended while a dialog is open.
 */
#include "ui/screens/shift/shift_screen_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "application/shift/shift_texts.h"
#include "ui/pos_theme.h"
#include "ui/screens/shift/close_session_dialog.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dialog.h"
#include "ui/widgets/v1_dialog_route.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// The container is kept by reference and must outlive the host, while the screen may be destroyed
// earlier because a QPointer turns null by itself.
ShiftScreenHost::ShiftScreenHost(ProviderContainer& container, QWidget* screen,
                                 std::function<void(const QString&)> navigate)
    : _container(container), _screen(screen), _navigate(std::move(navigate)) {}

// False for a screen that still exists but is hidden, also when only one of its ancestors is
// hidden.
bool ShiftScreenHost::isShown() const {
    return _screen && _screen->isVisible();
}

void ShiftScreenHost::showSnackBar(const QString& text) {
    if (_screen) PosSnackBar::show(_screen, text);
}

QCoro::Task<bool> ShiftScreenHost::askToOpenSession() {
    if (!_screen) co_return false;
    // Named, not a temporary: see scripts/check-await-temporaries.
    const V1ConfirmLabels labels{.yesLabel = ShiftTexts::openSession(), .noLabel = ShiftTexts::close()};
    co_return co_await showV1Confirm(_screen, ShiftTexts::noSessionBody(), ShiftTexts::noSessionTitle(), labels);
}

QCoro::Task<std::optional<Decimal>> ShiftScreenHost::askOpeningCash() {
    if (!_screen) co_return std::nullopt;
    co_return co_await showOpenSessionDialog(_screen);
}

// The strings come by value so that the coroutine frame owns them while it is suspended;
// references could dangle before the message closes.
QCoro::Task<void> ShiftScreenHost::showMessage(QString message, QString title) {
    if (!_screen) co_return;
    co_await showV1Message(_screen, message, title);
}

// The shift and summary are moved on because they are not used here again, but the navigate
// callback is copied, so the host can show the dialog another time.
QCoro::Task<void> ShiftScreenHost::showCloseDialog(WorkSession shift, SessionSummary summary) {
    if (!_screen) co_return;
    co_await showCloseSessionDialog(_screen, _container, _navigate, std::move(shift), std::move(summary));
}

// Completes with the amount passed to the route's close, or with no value after a dismissal. The
// body and its handlers are built inside the callback because they need the route to end the
// dialog.
QCoro::Task<std::optional<Decimal>> showOpenSessionDialog(QWidget* context) {
    co_return co_await showV1Dialog<Decimal>(context, [](V1DialogRoute& route) -> QWidget* {
        QPointer<V1DialogRoute> r(&route);
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("OpenSessionBody"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(20, 16, 20, 8);
        column->setSpacing(8);
        auto* label = new QLabel(ShiftTexts::openDialogField(), body);
        label->setFont(kitFont(13));
        label->setStyleSheet(QStringLiteral("color: #9A9A9A; background: transparent;"));
        column->addWidget(label);
        auto* field = new QLineEdit(body);
        field->setObjectName(QStringLiteral("OpenSessionAmount"));
        field->setStyleSheet(v1FieldStyleSheet(false));
        field->setFont(moneyStyle(18).font);
        field->setMinimumHeight(44);
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setProperty("v1Autofocus", true);
        label->setBuddy(field);
        column->addWidget(field);
        auto* error = new QLabel(body);
        error->setObjectName(QStringLiteral("OpenSessionError"));
        error->setFont(kitFont(14, QFont::Bold));
        error->setStyleSheet(QStringLiteral("color: #FF6B4A; background: transparent;"));
        error->hide();
        column->addWidget(error);
        // An edit withdraws the old error at once, so a message never stands beside text it was
        // not written for.
        QObject::connect(field, &QLineEdit::textChanged, error, [error] {
            error->clear();
            error->hide();
        });
        // Shared by Return and the confirm button. A readable amount closes the route with it;
        // otherwise the dialog stays open and shows the reader's error, if it gave one. The route
        // is checked first because the handler holds it only weakly.
        auto submit = [r, field, error] {
            if (!r) return;
            const OpeningCashInput input = readOpeningCash(field->text());
            if (input.amount) {
                r->close(*input.amount);
            } else if (!input.error.isEmpty()) {
                error->setText(input.error);
                error->show();
            }
        };
        QObject::connect(field, &QLineEdit::returnPressed, body, submit);
        auto* cancel = new V1Button(ShiftTexts::cancel(), [r] {
            if (r) r->dismiss();
        });
        V1ButtonStyle filled;
        filled.fontWeight = QFont::Bold;
        filled.borderColor = QColor::fromRgba(theme_colors::kAccent);
        auto* open = new V1Button(ShiftTexts::openSession(), submit, filled);
        open->setObjectName(QStringLiteral("OpenSessionConfirm"));
        field->setFocus();
        return new V1Dialog(route, V1DialogOptions{.title = ShiftTexts::openDialogTitle(),
                                                   .body = body,
                                                   .width = 420,
                                                   .actions = {cancel, open},
                                                   .showCloseButton = true});
    });
}

}  // namespace vyk
