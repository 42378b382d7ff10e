// Sign-in failures as the cashier sees them, the password kept out of the day
// log, and a half sign-in taken back.
#include <QLineEdit>

#include "application/providers/http_providers.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_token_notifier.h"
#include "domain/repository/settings_repository.h"
#include "ui/screens/login/forgot_password_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/shell_fixture.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

using test::FakeReply;
using test::start;
using test::waitUntil;

// Runs the login and password-reset screens without the application's router, against the demo
// store on the fixture's fake web service. A test builds a screen on the current container, fills
// its fields, starts its login or submit task and pumps events until the task finishes. Only then
// does it read the outcome from the screen, the container's session and token, the recorded routes
// and the captured log. Container state lasts for a whole test, so a changed server address
// affects every later login in it.
class SignInFailuresTest : public test::ShellFixture {
protected:
    // The screen is bound to the container held at the time of the call, so a test that swaps the
    // container must do so first. Navigation is only recorded in routes; no page opens.
    std::unique_ptr<LoginScreen> makeScreen() {
        return std::make_unique<LoginScreen>(
            *container, LoginScreen::Navigation{[this](const QString& route) { routes << route; }, {}});
    }
    // Access code and user are the demo store's own, so the outcome depends on the password given
    // or on a reply queued beforehand.
    void fill(LoginScreen& screen, const QString& password) {
        screen.accessCodeInput()->setText(store->signIn().domain);
        screen.contactInput()->setText(store->signIn().userName);
        screen.passwordInput()->setText(password);
    }
    // Collects across all screens of one test; GoogleTest builds a new fixture for each test, so
    // it starts empty.
    QStringList routes;
};

TEST_F(SignInFailuresTest, EachFailureShowsItsOwnMessage) {
    const QString wrong = QStringLiteral("Wrong access code, email or password.");
    struct Case {
        std::optional<int> status;  ///< none: the connection drops
        // Compared as a prefix, so the screen may add detail after it.
        QString messageStart;
    };
    // The dropped connection has to stay last: its pass stores an unreachable address that later
    // passes would read back from the container.
    const Case cases[] = {
        {400, wrong},
        {401, wrong},
        {403, wrong},
        {422, wrong},
        {500, QStringLiteral("Sign-in failed, the server returned error 500.")},
        {std::nullopt, QStringLiteral("Cannot reach the server. Check your connection.")},  // nothing listens
    };
    for (const Case& c : cases) {
        // This is a copy; editing it has no effect until setState() stores it.
        ApiConfig config = container->read(apiConfigProvider).state();
        if (c.status) {
            service.enqueue("POST", QStringLiteral("/api/auth/login"),
                            FakeReply::json(Json::object({{"success", false}}), *c.status));
        } else {
            config.v3BaseUrl = QStringLiteral("http://127.0.0.1:1/api/");
            container->read(apiConfigProvider).setState(config);
        }
        auto screen = makeScreen();
        fill(*screen, QStringLiteral("abc123"));
        auto pending = start(test::asDone(screen->login()));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
        ASSERT_TRUE(screen->error().has_value());
        // A 0 in the failure text stands for the case without a status.
        EXPECT_TRUE(screen->error()->startsWith(c.messageStart))
            << c.status.value_or(0) << ": " << screen->error()->toStdString();
        // After a failure the cashier must be able to try again at once.
        EXPECT_FALSE(screen->busy());
        EXPECT_TRUE(screen->loginButton()->isEnabled());
        EXPECT_FALSE(session().has_value());
    }
    // One check covers all six passes, because routes is never cleared between them.
    EXPECT_TRUE(routes.isEmpty());
    // Puts the demo store's address back; otherwise the logins below would meet the connection
    // error instead of the 401 queued for the pictures.
    container->read(apiConfigProvider)
        .setState(ApiConfig::defaults().copyWith(ApiBackend::v3, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3,
                                                 store->baseUrl()));
    for (const QString& language : test::pictureLanguages()) {
        // Set before the screen is built, so its texts come out in this language, and still in
        // force when the picture's file name takes the current locale.
        test::LanguageScope scope(language);
        auto screen = makeScreen();
        screen->resize(800, 640);
        fill(*screen, QStringLiteral("abc123"));
        service.enqueue("POST", QStringLiteral("/api/auth/login"), FakeReply::json(Json::object(), 401));
        auto pending = start(test::asDone(screen->login()));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
        test::saveShellScreen(screen.get(), QStringLiteral("login_wrong_password"));
    }
    const QStringList lines = logLines();
    // Shows that failures do get logged, so the password check below cannot pass merely because
    // the log is empty.
    EXPECT_EQ(lines.filter(QStringLiteral("login failed")).size() >= 1, true);
    // Six characters are too short to be masked as a secret; they must never
    // reach a line at all.
    EXPECT_TRUE(lines.filter(QStringLiteral("abc123")).isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(SignInFailuresTest, MissingFieldsAreRefusedBeforeAnythingIsSent) {
    auto screen = makeScreen();
    // Blanks alone count as missing; the other two fields are filled, so this one must cause the
    // refusal.
    screen->accessCodeInput()->setText(QStringLiteral("  "));
    screen->contactInput()->setText(QStringLiteral("owner"));
    screen->passwordInput()->setText(QStringLiteral("x"));
    auto pending = start(test::asDone(screen->login()));
    // Checked without waiting: the refusal has to complete before the task ever suspends.
    ASSERT_TRUE(pending.finished());
    EXPECT_EQ(screen->error(), QStringLiteral("Enter the access code, email or phone number, and password."));
    EXPECT_EQ(service.count("POST", QStringLiteral("/api/auth/login")), 0);
}

TEST_F(SignInFailuresTest, ASignInSucceedsAndOpensStoreSelection) {
    auto screen = makeScreen();
    fill(*screen, store->signIn().password);
    auto pending = start(test::asDone(screen->login()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
    EXPECT_EQ(routes, QStringList{QStringLiteral("/location")});
    ASSERT_TRUE(session().has_value());
    // Signing in leaves the store unchosen, which is why the only route is the store selection.
    EXPECT_TRUE(session()->locationId.isEmpty());
    EXPECT_EQ(session()->locationType, QStringLiteral("1"));
    EXPECT_EQ(session()->deviceName, Session::kSignInDeviceName);
    EXPECT_TRUE(container->read(authTokenProvider).state().has_value());
    EXPECT_NE(container->read(legacyAuthInterceptorProvider)->strategy(), nullptr);
}

TEST_F(SignInFailuresTest, AFailureAfterTheCredentialsWereHandedOverTakesThemBack) {
    // The feature switch cannot be had: the last steps of the sign-in fail.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database), shellNeighboursProvider.overrideWithValue(neighbours.hooks),
        invoiceRulesFeatureProvider.overrideWith(
            [](const Ref&) -> std::unique_ptr<FeatureSwitchNotifier> { throw std::runtime_error("switch broken"); })});
    // The new container does not inherit the address set in SetUp, so it must be pointed at the
    // demo store again.
    ApiConfig config = ApiConfig::defaults();
    config.v3BaseUrl = store->baseUrl();
    container->read(apiConfigProvider).setState(config);
    auto screen = makeScreen();
    fill(*screen, store->signIn().password);
    auto pending = start(test::asDone(screen->login()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
    ASSERT_TRUE(screen->error().has_value());
    // Session, token and interceptor strategy are what a successful sign-in leaves set; after a
    // late failure none may remain, or the terminal would be half signed in.
    EXPECT_FALSE(session().has_value());
    EXPECT_FALSE(container->read(authTokenProvider).state().has_value());
    EXPECT_EQ(container->read(legacyAuthInterceptorProvider)->strategy(), nullptr);
    EXPECT_TRUE(routes.isEmpty());
}

TEST_F(SignInFailuresTest, ForgettingTheIdentityBringsTheFieldsBackEmpty) {
    // The identity is stored before the screen is built, because the screen already has to be in
    // its remembered state straight after construction.
    auto settings = container->read(settingsRepositoryProvider);
    settings->set(QStringLiteral("login.savedDomain"), QStringLiteral("demo"));
    settings->set(QStringLiteral("login.savedEmail"), QStringLiteral("owner"));
    auto screen = makeScreen();
    ASSERT_TRUE(screen->remembered());
    EXPECT_EQ(screen->contactInput()->text(), QStringLiteral("owner"));
    screen->forgetIdentity();
    EXPECT_FALSE(screen->remembered());
    EXPECT_TRUE(screen->contactInput()->text().isEmpty());
    // Clearing the field is not enough; the stored value must go too, or a later screen could
    // bring it back.
    EXPECT_EQ(settings->get(QStringLiteral("login.savedEmail")), QString());
}

TEST_F(SignInFailuresTest, PasswordResetEndsWithTheGeneralMessage) {
    // The fields stay untouched and the navigation callback does nothing, so the result shows only
    // in the screen's error, its sent flag and the log.
    ForgotPasswordScreen screen(*container, [](const QString&) {});
    auto pending = start(test::asDone(screen.submit()));
    ASSERT_TRUE(waitUntil([&] { return pending.finished(); }));
    EXPECT_EQ(screen.error(), QStringLiteral("Could not send the request. Check your details and try again."));
    EXPECT_FALSE(screen.sent());
    EXPECT_FALSE(logLines().filter(QStringLiteral("password reset request failed")).isEmpty());
}

}  // namespace
}  // namespace vyk
