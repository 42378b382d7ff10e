/*
 * Shows a small form that asks for a password reset and, once the request has gone through, a
 * notice in its place. The constructor builds both views, and refresh() shows one of them
 * according to _sent, _busy and _error. submit() changes those members around the gateway call and
 * calls refresh() after each change, so the widgets are not switched anywhere else.
 */
#include "ui/screens/login/forgot_password_screen.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/sign_in/password_sign_in.h"
#include "application/providers/gateway_providers.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "data/remote/http_error.h"
#include "domain/gateway/auth_gateway.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/login/remembered_card.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {

// Both the form and the notice are built up front; later changes are a matter of visibility.
// replaceRoute may be empty, and the back button then does nothing.
ForgotPasswordScreen::ForgotPasswordScreen(ProviderContainer& container,
                                           std::function<void(const QString&)> replaceRoute, QWidget* parent)
    : QWidget(parent), _container(container), _replaceRoute(std::move(replaceRoute)) {
    setObjectName(QStringLiteral("ForgotPasswordScreen"));
    applyPageBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* card = new QWidget(this);
    card->setFixedWidth(380);
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(12);
    layout->addWidget(new BrandMark(56, card), 0, Qt::AlignHCenter);
    auto* title = new QLabel(pickText(QStringLiteral("Quên mật khẩu"), QStringLiteral("Forgot password"),
                                      QStringLiteral("Mot de passe oublié")),
                             card);
    title->setFont(kitFont(22, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(title);
    auto* explain = new QLabel(
        pickText(QStringLiteral("Nhập mã truy cập và email hoặc số điện thoại đã đăng ký. Chúng tôi sẽ gửi hướng dẫn "
                                "đặt lại mật khẩu."),
                 QStringLiteral("Enter your access code and the registered email or phone number. We'll send "
                                "instructions to reset your password."),
                 QStringLiteral("Saisissez votre code d'accès et l'e-mail ou le téléphone enregistré. Nous vous "
                                "enverrons les instructions pour réinitialiser votre mot de passe.")),
        card);
    explain->setWordWrap(true);
    explain->setFont(kitFont(14));
    explain->setStyleSheet(QStringLiteral("color: #ADADAD;"));
    layout->addWidget(explain);
    _sentPanel =
        new QLabel(pickText(QStringLiteral("Đã gửi yêu cầu. Kiểm tra email hoặc tin nhắn để đặt lại mật khẩu."),
                            QStringLiteral("Request sent. Check your email or messages to reset your password."),
                            QStringLiteral("Demande envoyée. Consultez vos e-mails ou messages pour "
                                           "réinitialiser votre mot de passe.")),
                   card);
    _sentPanel->setWordWrap(true);
    _sentPanel->setStyleSheet(QStringLiteral("color: white; background: #232323; padding: 12px;"));
    layout->addWidget(_sentPanel);
    // The fields, the error text and the send button share one widget, so refresh() can hide them
    // all with a single call.
    _form = new QWidget(card);
    auto* form = new QVBoxLayout(_form);
    form->setContentsMargins(0, 0, 0, 0);
    _accessCode = new V1TextInput({.hint = pickText(QStringLiteral("Mã truy cập"), QStringLiteral("Access code"),
                                                    QStringLiteral("Code d'accès"))},
                                  _form);
    _contact =
        new V1TextInput({.hint = pickText(QStringLiteral("Số điện thoại hoặc Email"), QStringLiteral("Phone or email"),
                                          QStringLiteral("Téléphone ou e-mail")),
                         .onSubmitted =
                             [this](const QString&) {
                                 // Enter in the contact field submits like the send button. The
                                 // field stays enabled during a request, so Enter can arrive again
                                 // and is ignored while one is running.
                                 if (!_busy) startGuarded(submit());
                             }},
                        _form);
    form->addWidget(_accessCode);
    form->addWidget(_contact);
    _message = new QLabel(_form);
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("color: #FF6B5A;"));
    form->addWidget(_message);
    _send = new V1Button(
        pickText(QStringLiteral("Gửi yêu cầu"), QStringLiteral("Send request"), QStringLiteral("Envoyer la demande")),
        [this] { startGuarded(submit()); }, {}, _form);
    form->addWidget(_send);
    layout->addWidget(_form);
    _back = new V1Button(
        pickText(QStringLiteral("Quay lại đăng nhập"), QStringLiteral("Back to sign in"),
                 QStringLiteral("Retour à la connexion")),
        [this] {
            if (_replaceRoute) _replaceRoute(QStringLiteral("/login"));
        },
        {}, card);
    layout->addWidget(_back);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    // The spare height is split 1 to 2, which puts the card above the middle: of 300 free pixels,
    // 100 go above it and 200 below.
    outer->addStretch(2);
    // Needed for the first view: it hides the notice and the empty error label, which would
    // otherwise both show at the start.
    refresh();
}

// Derives the whole view from the three state members, so it can be called at any time. Both
// buttons are off during a request, which also keeps the user from leaving through the back button
// before it ends.
void ForgotPasswordScreen::refresh() {
    _sentPanel->setVisible(_sent);
    _form->setVisible(!_sent);
    _message->setVisible(_error.has_value());
    _message->setText(_error.value_or(QString()));
    _send->setEnabled(!_busy);
    _back->setEnabled(!_busy);
}

// Runs one request at a time. The code up to the first suspension runs within the call, so _busy
// is already set when a second click or Enter could be handled.
QCoro::Task<void> ForgotPasswordScreen::submit() {
    if (_busy) co_return;
    _busy = true;
    // Clears the message of the previous attempt, so an old error does not stand beside a running
    // request.
    _error.reset();
    refresh();
    QPointer<ForgotPasswordScreen> self(this);
    // The outcome is kept in a local, because the screen may have been destroyed during the wait
    // and its members may be written only after the self check below.
    std::optional<QString> failure;
    try {
        // The gateway takes no arguments: no back end of this system sends one.
        co_await _container.read(authGatewayProvider)->requestPasswordReset();
    } catch (...) {
        const auto error = std::current_exception();
        // An HTTP failure that yields a text of its own is shown with that text; other errors get
        // the general message. The log keeps the exception's own text in both cases.
        const auto httpText = httpFailureText(error, false);
        AppLog::warn(QStringLiteral("auth"),
                     httpText ? QStringLiteral("password reset request failed (http)")
                              : QStringLiteral("password reset request failed"),
                     exceptionText(error));
        failure = httpText ? *httpText
                           : pickText(QStringLiteral("Không gửi được yêu cầu. Kiểm tra lại thông tin rồi thử lại."),
                                      QStringLiteral("Could not send the request. Check your details and try again."),
                                      QStringLiteral("Impossible d'envoyer la demande. Vérifiez vos informations et "
                                                     "réessayez."));
    }
    // Past this point members are used again, so a destroyed screen has to stop here.
    if (!self) co_return;
    // Reset on success and on failure alike; otherwise both buttons would stay disabled.
    _busy = false;
    if (failure) {
        _error = failure;
    } else {
        // Swaps the form for the notice. No method here clears it, so another request needs a new
        // screen.
        _sent = true;
    }
    refresh();
}

}  // namespace vyk
