#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "application/status/update_texts.h"
#include "domain/observable.h"
#include "ui/page_carry_over.h"

class QLabel;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;
class V1Button;
class V1TextInput;
class RememberedCard;
class LanguagePicker;

/// The first screen without a session: access code, phone or e-mail and
/// password; signs in and opens store selection.
class LoginScreen : public QWidget, public PageCarryOver {
    Q_OBJECT
public:
    struct Navigation {
        std::function<void(const QString&)> replace;
        std::function<void(const QString&)> push;
    };

    LoginScreen(ProviderContainer& container, Navigation navigation, QWidget* parent = nullptr);

    bool busy() const { return _busy; }
    std::optional<QString> error() const { return _error; }
    bool remembered() const { return _remembered; }
    V1TextInput* accessCodeInput() const { return _accessCode; }
    V1TextInput* contactInput() const { return _contact; }
    V1TextInput* passwordInput() const { return _password; }
    V1Button* loginButton() const { return _loginButton; }
    /// "Update now" of the required-update line (shown only then).
    V1Button* updateNowButton() const { return _updateNow; }
    /// The update check says a required release must be installed first.
    bool updateRequired() const;
    LanguagePicker* languagePicker() const { return _languagePicker; }

    /// The sign-in (the Login button and Enter in the password field).
    QCoro::Task<void> login();
    /// "Login with another account": forget the remembered identity.
    void forgetIdentity();

    /// The three typed fields, kept in memory across a rebuild in another language.
    QVariant carriedState() const override;
    void adoptCarriedState(const QVariant& state) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLanguagePicker();
    void loadSaved();
    /// Gives the keys to the form's first empty field, or its last one when
    /// all are filled, so typing goes on where it is needed.
    void focusFirstEmptyField();
    void refresh();
    /// Offers the update dialog once per release, and again when it turns required.
    void onUpdateState();

    ProviderContainer& _container;
    Navigation _navigation;
    V1TextInput* _accessCode = nullptr;
    V1TextInput* _contact = nullptr;
    V1TextInput* _password = nullptr;
    QLabel* _contactCaption = nullptr;
    QLabel* _passwordCaption = nullptr;
    QLabel* _accessCodeCaption = nullptr;
    RememberedCard* _rememberedCard = nullptr;
    QLabel* _message = nullptr;
    V1Button* _loginButton = nullptr;
    V1Button* _otherAccount = nullptr;
    V1Button* _server = nullptr;
    QLabel* _updateLine = nullptr;
    V1Button* _updateNow = nullptr;
    UpdatePromptMemory _updatePrompt;
    LanguagePicker* _languagePicker = nullptr;
    bool _busy = false;
    std::optional<QString> _error;
    bool _remembered = false;
    std::optional<QString> _rememberedFullName;
    /// Shows why a hand-off sign-in failed.
    Subscription _handOffFailure;
};

}  // namespace vyk
