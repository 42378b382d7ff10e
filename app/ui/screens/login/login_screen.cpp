/*
 * Builds the sign-in form and runs a sign-in from the typed texts to store selection. The
 * constructor lays out the widgets, lets loadSaved() fill in a remembered identity, and then
 * watches the hand-off sign-in and the update check. Code that changes _busy, _error or
 * _remembered is followed by refresh(), which turns that state into visible and enabled widgets.
 * login() reads the fields, awaits signInWithPassword() and on success replaces the route with
 * /location. A required update blocks signing in twice, at the button and in login() itself.
 */
#include "ui/screens/login/login_screen.h"

#include "ui/screens/login/language_picker.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/sign_in/password_sign_in.h"
#include "application/providers/database_providers.h"
#include "application/sign_in/remembered_login.h"
#include "application/sign_in/sso_login.h"
#include "application/providers/app_update_providers.h"
#include "data/update/app_update_controller.h"
#include "ui/screens/status/app_update_dialog.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "domain/repository/settings_repository.h"
#include "l10n/app_localizations.h"
#include "ui/pos_theme.h"
#include "ui/screens/login/remembered_card.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

// Also the width refresh() measures the wrapped error message with, so it must stay the column's
// real width.
constexpr int kColumnWidth = 495;

/// A small grey caption above a field, so a filled field still says what it holds.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(12, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: #9A9A9A;"));
    return label;
}

V1Button* linkButton(const QString& label, std::function<void()> onPressed, QWidget* parent) {
    V1ButtonStyle style;
    style.gradient = V1Gradient{QColor(0x15, 0x15, 0x15), QColor(0x15, 0x15, 0x15)};
    style.borderColor = QColor(0x15, 0x15, 0x15);
    style.textColor = QColor(0xF9, 0xD1, 0x34);
    style.height = 32;
    return new V1Button(label, std::move(onPressed), style, parent);
}

}  // namespace

LoginScreen::LoginScreen(ProviderContainer& container, Navigation navigation, QWidget* parent)
    : QWidget(parent), _container(container), _navigation(std::move(navigation)) {
    setObjectName(QStringLiteral("LoginScreen"));
    applyPageBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // The spare height is shared 1 to 2 between this stretch and the one below the column: with
    // 300 px to spare, 100 go above and 200 below, so the form sits over the middle.
    outer->addStretch(1);
    auto* column = new QWidget(this);
    column->setFixedWidth(kColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new BrandMark(70, column), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto* title = new QLabel(
        pickText(QStringLiteral("Đăng nhập"), QStringLiteral("Sign in"), QStringLiteral("Connexion")), column);
    title->setFont(kitFont(22, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumHeight(34);
    layout->addWidget(title);
    layout->addSpacing(8);

    // The card stands in for the contact and access code fields: refresh() shows either the card
    // or those two with their captions.
    _rememberedCard = new RememberedCard(column);
    layout->addWidget(_rememberedCard);
    _contact =
        new V1TextInput({.hint = pickText(QStringLiteral("Số điện thoại hoặc Email"), QStringLiteral("Phone or email"),
                                          QStringLiteral("Téléphone ou e-mail"))},
                        column);
    _contact->setObjectName(QStringLiteral("LoginContact"));
    _contactCaption = caption(pickText(QStringLiteral("Số điện thoại hoặc Email"), QStringLiteral("Phone or email"),
                                       QStringLiteral("Téléphone ou e-mail")),
                              column);
    layout->addWidget(_contactCaption);
    layout->addWidget(_contact);
    // Enter here goes straight to login(), which checks for empty fields itself, so pressing it
    // too early just brings up the message about what to fill in.
    _password = new V1TextInput(
        {.hint = pickText(QStringLiteral("Mật khẩu"), QStringLiteral("Password"), QStringLiteral("Mot de passe")),
         .onSubmitted = [this](const QString&) { startGuarded(login()); }},
        column);
    _password->setObjectName(QStringLiteral("LoginPassword"));
    _password->lineEdit()->setEchoMode(QLineEdit::Password);
    _password->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    _passwordCaption = caption(
        pickText(QStringLiteral("Mật khẩu"), QStringLiteral("Password"), QStringLiteral("Mot de passe")), column);
    layout->addWidget(_passwordCaption);
    layout->addWidget(_password);
    // The access code is the last field a cashier fills: Enter there signs in too.
    _accessCode = new V1TextInput(
        {.hint = pickText(QStringLiteral("Mã truy cập"), QStringLiteral("Access code"), QStringLiteral("Code d'accès")),
         .onSubmitted = [this](const QString&) { startGuarded(login()); }},
        column);
    _accessCode->setObjectName(QStringLiteral("LoginAccessCode"));
    _accessCodeCaption = caption(
        pickText(QStringLiteral("Mã truy cập"), QStringLiteral("Access code"), QStringLiteral("Code d'accès")), column);
    layout->addWidget(_accessCodeCaption);
    layout->addWidget(_accessCode);

    _message = new QLabel(column);
    _message->setObjectName(QStringLiteral("LoginMessage"));
    _message->setWordWrap(true);
    _message->setFont(kitFont(14));
    _message->setStyleSheet(QStringLiteral("color: #FF6B5A;"));
    layout->addWidget(_message);

    _updateLine = new QLabel(SignInUpdateTexts::requiredLine(), column);
    _updateLine->setObjectName(QStringLiteral("LoginUpdateRequired"));
    _updateLine->setWordWrap(true);
    _updateLine->setFont(kitFont(14, QFont::DemiBold));
    _updateLine->setStyleSheet(QStringLiteral("color: #FF6B5A;"));
    layout->addWidget(_updateLine);
    _updateNow = linkButton(SignInUpdateTexts::updateNow(), [this] { showAppUpdateDialog(this, _container); }, column);
    _updateNow->setObjectName(QStringLiteral("LoginUpdateNow"));
    layout->addWidget(_updateNow, 0, Qt::AlignHCenter);

    V1ButtonStyle primary;
    primary.gradient = V1Gradient{QColor(0xF9, 0xD1, 0x34), QColor(0xE0, 0xB8, 0x1F)};
    primary.textColor = QColor(0x06, 0x06, 0x06);
    primary.height = 48;
    primary.fontSize = 16;
    primary.fontWeight = QFont::DemiBold;
    primary.borderColor = QColor(0xF9, 0xD1, 0x34);
    _loginButton = new V1Button(
        pickText(QStringLiteral("Đăng nhập"), QStringLiteral("Login"), QStringLiteral("Se connecter")),
        [this] { startGuarded(login()); }, primary, column);
    _loginButton->setObjectName(QStringLiteral("LoginButton"));
    layout->addWidget(_loginButton);

    _otherAccount = linkButton(
        pickText(QStringLiteral("Đăng nhập bằng tài khoản khác"), QStringLiteral("Login with another account"),
                 QStringLiteral("Se connecter avec un autre compte")),
        [this] { forgetIdentity(); }, column);
    _otherAccount->setObjectName(QStringLiteral("LoginOtherAccount"));
    layout->addWidget(_otherAccount, 0, Qt::AlignHCenter);
    _server = linkButton(
        pickText(QStringLiteral("Máy chủ"), QStringLiteral("Server"), QStringLiteral("Serveur")),
        [this] {
            // The callback may be empty; the button then does nothing.
            if (_navigation.push) _navigation.push(QStringLiteral("/settings?section=server"));
        },
        column);
    _server->setObjectName(QStringLiteral("LoginServer"));
    layout->addWidget(_server, 0, Qt::AlignHCenter);

    outer->addWidget(column, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    setTabOrder(_contact->lineEdit(), _password->lineEdit());
    setTabOrder(_password->lineEdit(), _accessCode->lineEdit());
    setTabOrder(_accessCode->lineEdit(), _loginButton);
    // Over the page in the top right corner, so a language can be chosen
    // before anyone signs in.
    _languagePicker = new LanguagePicker(container, this);
    // A language picked with the mouse leaves the keys in the form, not on the list.
    connect(_languagePicker, &LanguagePicker::picked, this, [this] { focusFirstEmptyField(); });
    placeLanguagePicker();
    // The fields must exist by now, since a remembered identity is written into them; the
    // refresh() at the end of the constructor then shows the right set.
    loadSaved();
    // The listener passes over a state without a failure, so clearing the hand-off failure in
    // login() does not touch _error or the widgets.
    _handOffFailure = container.listen(
        ssoLoginStateProvider,
        [this](SsoLoginStateNotifier& handOff) {
            if (!handOff.state().failure) return;
            _error = ssoFailureText(*handOff.state().failure);
            refresh();
        },
        true);
    // There may be no update controller; the page then works without update checks. With this as
    // the context, the connection ends with the page even if the controller lives on.
    if (auto updates = _container.read(appUpdateProvider)) {
        connect(updates.get(), &AppUpdateController::changed, this, [this] { onUpdateState(); });
        // The first check starts once the screen has painted its first frame.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) return;
            if (auto controller = _container.read(appUpdateProvider)) controller->check(false);
        });
    }
    refresh();
}

bool LoginScreen::updateRequired() const {
    const auto updates = _container.read(appUpdateProvider);
    return updates && updates->state().verdict == UpdateVerdict::required;
}

// The line and the buttons are brought up to date first, then the dialog may open over them. This
// runs at each change of the controller, so the prompt memory is asked first; without it each
// change would open a dialog.
void LoginScreen::onUpdateState() {
    refresh();
    const auto updates = _container.read(appUpdateProvider);
    if (updates && _updatePrompt.shouldPrompt(updates->state())) showAppUpdateDialog(this, _container);
}

// The order is an agreement with adoptCarriedState(), which reads by position: access code,
// contact, password.
QVariant LoginScreen::carriedState() const {
    return QStringList{_accessCode->text(), _contact->text(), _password->text()};
}

// A state of another kind or length is ignored: an empty QVariant gives a list of 0 texts, not 3,
// so the fields keep what loadSaved() put there.
void LoginScreen::adoptCarriedState(const QVariant& state) {
    const QStringList texts = state.toStringList();
    if (texts.size() != 3) return;
    _accessCode->setText(texts[0]);
    _contact->setText(texts[1]);
    _password->setText(texts[2]);
}

// The picker is in no layout, so its corner is worked out here, again after each resize. On a page
// 1024 px wide its left edge is at 1024 - 160 - 10 = 854. Raising it keeps it above the form
// column.
void LoginScreen::placeLanguagePicker() {
    _languagePicker->adjustSize();
    _languagePicker->move(width() - LanguagePicker::kWidth - 10, 50);
    _languagePicker->raise();
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLanguagePicker();
}

// The read may throw; the error is logged and the page opens as for a first sign-in, with empty
// fields. When an identity is found, its texts go into the fields although these will be hidden,
// because login() takes its input from there.
void LoginScreen::loadSaved() {
    std::optional<RememberedLogin> saved;
    try {
        saved = loadRememberedLogin(*_container.read(settingsRepositoryProvider));
    } catch (const std::exception& error) {
        AppLog::warn(QStringLiteral("auth"), QStringLiteral("remembered login read failed"),
                     QString::fromUtf8(error.what()));
    }
    if (saved) {
        _accessCode->setText(saved->domain);
        _contact->setText(saved->email);
        _rememberedFullName = saved->fullName;
        _remembered = true;
        _rememberedCard->setIdentity(saved->fullName.value_or(QString()), saved->domain, saved->email);
    }
    // Once shown: a page rebuilt for a new language has its typed texts back by then.
    QTimer::singleShot(0, this, [this] { focusFirstEmptyField(); });
}

// The loop leaves last on the first empty field or, if none is empty, on the last one visited.
// With a contact typed and no password it stops at the password. With a remembered identity the
// other two are hidden and skipped; the password is never skipped, so last is never null.
void LoginScreen::focusFirstEmptyField() {
    QLineEdit* last = nullptr;
    for (V1TextInput* field : {_contact, _password, _accessCode}) {
        if (_remembered && field != _password) continue;
        last = field->lineEdit();
        if (field->text().isEmpty()) break;
    }
    last->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::refresh() {
    _rememberedCard->setVisible(_remembered);
    _contact->setVisible(!_remembered);
    _contactCaption->setVisible(!_remembered);
    _accessCode->setVisible(!_remembered);
    _accessCodeCaption->setVisible(!_remembered);
    _otherAccount->setVisible(_remembered);
    _message->setVisible(_error.has_value());
    _message->setText(_error.value_or(QString()));
    // The centred column takes its height from size hints, which count one
    // line of a wrapped label: reserve every line, or the logo and title
    // are squeezed together.
    if (_error) _message->setFixedHeight(_message->heightForWidth(kColumnWidth));
    _loginButton->setText(
        _busy ? pickText(QStringLiteral("Đang đăng nhập…"), QStringLiteral("Signing in…"), QStringLiteral("Connexion…"))
              : pickText(QStringLiteral("Đăng nhập"), QStringLiteral("Login"), QStringLiteral("Se connecter")));
    // A required update greys out the login button, while the server and other-account buttons
    // depend on _busy alone and can still be used.
    const bool required = updateRequired();
    _updateLine->setVisible(required);
    _updateNow->setVisible(required);
    _loginButton->setEnabled(!_busy && !required);
    _otherAccount->setEnabled(!_busy);
    _server->setEnabled(!_busy);
}

QCoro::Task<void> LoginScreen::login() {
    // The button is disabled in both cases, but Enter in a field comes here without passing the
    // button, so this test is what stops a second sign-in.
    if (_busy || updateRequired()) co_return;
    const QString domain = _accessCode->text().trimmed();
    const QString contact = _contact->text().trimmed();
    // The password is taken as typed, since spaces can be part of it; the other two texts are
    // trimmed.
    const QString password = _password->text();
    if (domain.isEmpty() || contact.isEmpty() || password.isEmpty()) {
        _error = pickText(QStringLiteral("Nhập đủ mã truy cập, email hoặc số điện thoại và mật khẩu."),
                          QStringLiteral("Enter the access code, email or phone number, and password."),
                          QStringLiteral("Saisissez le code d'accès, l'e-mail ou le téléphone, et le mot de passe."));
        refresh();
        co_return;
    }
    _busy = true;
    _error.reset();
    _container.read(ssoLoginStateProvider).clearFailure();
    refresh();
    QPointer<LoginScreen> self(this);
    ProviderContainer& container = _container;
    std::optional<QString> failure;
    try {
        const Credentials credentials{domain, contact, password};
        co_await signInWithPassword(container, credentials);
    } catch (...) {
        // The text goes into a local, not into _error, because the page may no longer exist at
        // this point.
        failure = signInFailureText(std::current_exception());
    }
    // The page can be destroyed while the sign-in runs, and its members with it, so this test must
    // come before the first use of one. Neither a message nor navigation follows in that case.
    if (!self) co_return;
    _busy = false;
    if (failure) {
        _error = failure;
        refresh();
        co_return;
    }
    refresh();
    if (_navigation.replace) _navigation.replace(QStringLiteral("/location"));
}

// If the stored identity cannot be forgotten, the error is logged and the form is cleared all the
// same, so another account can be typed now. refresh() comes before the focus call because the
// contact field is hidden until then.
void LoginScreen::forgetIdentity() {
    if (_busy) return;
    try {
        forgetRememberedLogin(*_container.read(settingsRepositoryProvider));
    } catch (const std::exception& error) {
        AppLog::warn(QStringLiteral("auth"), QStringLiteral("forget remembered login failed"),
                     QString::fromUtf8(error.what()));
    }
    _remembered = false;
    _rememberedFullName.reset();
    _accessCode->setText(QString());
    _contact->setText(QString());
    _password->setText(QString());
    _error.reset();
    refresh();
    _contact->lineEdit()->setFocus();
}

}  // namespace vyk
