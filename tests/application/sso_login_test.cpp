/*
 * Runs the single sign-on hand-off against a fake web service. A JSON file carrying a token is
 * written to a temporary home folder, SsoLogin consumes it, and the tests inspect the session,
 * bearer token, preselected store, login state and log that result. The container, the demo store
 * and the service come from ShellFixture and live through a whole test, so state and log lines
 * carry over from one run to the next within it. The last tests cover failure clearing and the
 * rules for API addresses.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "application/sign_in/remembered_login.h"
#include "application/sign_in/sso_login.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_error.h"
#include "domain/repository/settings_repository.h"
#include "ui/shell_fixture.h"

namespace vyk::test {
namespace {

// Which demo store user a token is issued for. The manager's token signs in as "quanly", and the
// cashier's yields user type "3".
constexpr int kOwner = 0;
constexpr int kManager = 1;
constexpr int kCashier = 2;

/// The demo store with a temporary home folder for hand-off files and a
/// sign-in log folder of its own.
class SsoLoginTest : public ShellFixture {
protected:
    // HOME is swapped after the base set-up and restored before the base teardown, so ShellFixture
    // sees the real value both times.
    void SetUp() override {
        ShellFixture::SetUp();
        _oldHome = qgetenv("HOME");
        ASSERT_TRUE(QDir().mkpath(home()));
        qputenv("HOME", QFile::encodeName(home()));
    }
    void TearDown() override {
        qputenv("HOME", _oldHome);
        ShellFixture::TearDown();
    }

    QString home() const { return dir.filePath(QStringLiteral("home")); }
    QString logFolder() const { return dir.filePath(QStringLiteral("logs")); }

    struct HandOff {
        QString token;
        Json fields;  ///< merged over the valid file's keys; null removes a key
        // Raw bytes put ahead of the JSON, for example a UTF-8 byte order mark.
        QByteArray prefix;
    };

    /// A valid hand-off file for the demo store, with `change` applied.
    QString writeFile(const HandOff& handOff) {
        // Every run needs a fresh createdAt, since old files are refused. The blanks around the
        // nonce are deliberate: the log must show it trimmed.
        Json file{{"v", 1},
                  {"token", handOff.token.toStdString()},
                  {"apiBase", store->baseUrl().toStdString()},
                  {"createdAt", DateTime::nowUtc().toIso8601().toStdString()},
                  {"nonce", " launcher-7 "}};
        // Empty fields leave the valid file unchanged. The path below is the same on each call, so
        // a second file replaces the first.
        for (auto it = handOff.fields.begin(); it != handOff.fields.end(); ++it) {
            if (it.value().is_null())
                file.erase(it.key());
            else
                file[it.key()] = it.value();
        }
        const QString path = home() + QStringLiteral("/handoff.json");
        QFile out(path);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(handOff.prefix + QByteArray::fromStdString(file.dump()));
        return path;
    }

    // Drives one sign-in to its end, for at most ten seconds. A run without a result is reported
    // as false, the same as a refusal, but a timeout also fails the expectation here.
    bool run(const QString& path) {
        SsoLogin::Options options;
        options.log = SsoLog([this] { return logFolder(); });
        SsoLogin login(*container, options);
        auto pending = start(login.run(path));
        EXPECT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
        return pending.value().value_or(false);
    }

    // A missing log reads as an empty list, so callers should check the size before they index
    // into it.
    QStringList signInLog() const {
        QFile file(logFolder() + QStringLiteral("/sso-login.log"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    const SsoLoginState& state() { return container->read(ssoLoginStateProvider).state(); }
    std::optional<QString> bearer() { return container->read(authTokenProvider).state(); }

    /// Nothing of a failed hand-off stays installed.
    void expectNothingInstalled() {
        EXPECT_FALSE(session());
        EXPECT_FALSE(bearer());
        EXPECT_FALSE(container->read(ssoAutoSelectLocationProvider).state());
    }

private:
    QByteArray _oldHome;
};

TEST_F(SsoLoginTest, AHandOffFileSignsInLikeAPasswordAndRemembersTheAccount) {
    const QString token = store->issueHandOffToken(kManager);
    const QString base = store->baseUrl();
    // Untidy on purpose: a byte order mark, blanks and extra slashes around the API base, a padded
    // domain and a numeric store id. All of it must be accepted, and 42 comes back as the text
    // "42".
    const QString path =
        writeFile({token,
                   Json{{"apiBase", (QStringLiteral("  ") + base + QStringLiteral("//")).toStdString()},
                        {"domain", " DEMO01 "},
                        {"locationId", 42}},
                   QByteArray("\xEF\xBB\xBF")});

    ASSERT_TRUE(run(path));
    EXPECT_FALSE(QFileInfo::exists(path)) << "a hand-off file is used once";
    EXPECT_EQ(state(), (SsoLoginState{false, std::nullopt}));
    EXPECT_EQ(bearer(), token);
    // A hand-off brings no password, so only the bearer token is installed and the legacy strategy
    // stays empty.
    EXPECT_FALSE(container->read(legacyAuthInterceptorProvider)->strategy());
    ASSERT_TRUE(session());
    const Session handOff = *session();
    EXPECT_EQ(handOff.authSource, AuthSource::sso);
    EXPECT_EQ(handOff.accountDomain, QStringLiteral("demo"));
    // The store named in the file is not written into the session; it waits in
    // ssoAutoSelectLocationProvider until store selection takes it.
    EXPECT_EQ(handOff.locationId, QString());

    // Store selection takes the named store once.
    EXPECT_EQ(container->read(ssoAutoSelectLocationProvider).take(), QStringLiteral("42"));
    EXPECT_EQ(container->read(ssoAutoSelectLocationProvider).take(), std::nullopt);

    const auto remembered = loadRememberedLogin(*container->read(settingsRepositoryProvider));
    ASSERT_TRUE(remembered);
    EXPECT_EQ(remembered->domain, QStringLiteral("demo"));
    EXPECT_EQ(remembered->email, QStringLiteral("quanly"));

    const QStringList lines = signInLog();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        lines[0].contains(QStringLiteral(" ok sub=2024120500020000002 accountNo=DEMO01 user_name=quanly "
                                         "locationId=42 exp=")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" nonce=launcher-7"))) << lines[0].toStdString();
    // Looks for each dot-separated part on its own, so a log that leaked just a piece of the token
    // would fail as well.
    for (const QString& part : token.split(u'.')) {
        EXPECT_FALSE(lines[0].contains(part));
        EXPECT_FALSE(logLines().join(u'\n').contains(part));
    }

    // A password sign-in of the same user gets the very same session.
    container->read(sessionProvider).set(std::nullopt);
    signInAs(QStringLiteral("quanly"));
    ASSERT_TRUE(session());
    Session byPassword = *session();
    // The source is the one field allowed to differ. Aligning it lets the comparison cover
    // everything else in the session.
    byPassword.authSource = AuthSource::sso;
    EXPECT_EQ(byPassword, handOff);
}

TEST_F(SsoLoginTest, AHandOffCashierGetsNoMoreRightsThanByPassword) {
    ASSERT_TRUE(run(writeFile({store->issueHandOffToken(kCashier), Json::object(), {}})));
    ASSERT_TRUE(session());
    Session atShop = *session();
    // The file names no store, so a location is filled in on a copy before the role at the shop is
    // worked out.
    atShop.locationId = kShopId;
    EXPECT_EQ(atShop.userType, QStringLiteral("3"));
    EXPECT_EQ(atShop.effectiveRole(), UserRole::cashier);
    EXPECT_EQ(container->read(ssoAutoSelectLocationProvider).take(), std::nullopt);
}

TEST_F(SsoLoginTest, RefusedFilesInstallNothingAndSayWhy) {
    const QString base = store->baseUrl();
    struct Case {
        const char* name;
        // A function, so that the hand-off is made when its case runs. Built up front, the
        // timestamps would age, expireTokens() would hit tokens meant for other cases, and queued
        // replies could be used up by an earlier run.
        std::function<HandOff()> file;
        SsoFailureCode code;
    };
    const std::vector<Case> cases = {
        {"version as text",
         [&] {
             return HandOff{store->issueHandOffToken(kOwner), Json{{"v", "1"}}, {}};
         },
         SsoFailureCode::badFormat},
        {"created 61 s ago",
         [&] {
             // With the next case this bounds createdAt on both sides: 61 s in the past and 6 s in
             // the future are refused with the same code.
             const auto old = DateTime::nowUtc().addSeconds(-61).toIso8601();
             return HandOff{store->issueHandOffToken(kOwner), Json{{"createdAt", old.toStdString()}}, {}};
         },
         SsoFailureCode::fileRejected},
        {"created 6 s ahead",
         [&] {
             const auto ahead = DateTime::nowUtc().addSeconds(6).toIso8601();
             return HandOff{store->issueHandOffToken(kOwner), Json{{"createdAt", ahead.toStdString()}}, {}};
         },
         SsoFailureCode::fileRejected},
        {"token ends within 60 s",
         [&] {
             // The token is still valid when the file is read, but a remaining life of 60 s is
             // already too short to start a session.
             return HandOff{store->issueHandOffToken(kOwner, 60), {}, {}};
         },
         SsoFailureCode::tokenExpired},
        {"api base in other letter case",
         [&] {
             // Replaces the last four characters, so a base ending in "api/" now ends in "API/".
             // The path has to match letter for letter.
             const QString upper = base.left(base.size() - 4) + QStringLiteral("API/");
             return HandOff{store->issueHandOffToken(kOwner), Json{{"apiBase", upper.toStdString()}}, {}};
         },
         SsoFailureCode::apiMismatch},
        {"another account",
         [&] {
             return HandOff{store->issueHandOffToken(kOwner), Json{{"domain", "other"}}, {}};
         },
         SsoFailureCode::domainMismatch},
        {"token the server calls expired",
         [&] {
             HandOff handOff{store->issueHandOffToken(kOwner), {}, {}};
             // Expired after it was issued, so the file passes the local checks and the refusal
             // comes from the server's answer.
             store->expireTokens();
             return handOff;
         },
         SsoFailureCode::tokenExpired},
        {"forbidden",
         [&] {
             service.enqueue("GET", QStringLiteral("/api/auth/my-account"),
                             FakeReply::json(Json{{"success", false}, {"message", "error_forbidden"}}, 403));
             return HandOff{store->issueHandOffToken(kOwner), {}, {}};
         },
         SsoFailureCode::authFailed},
        {"no reply",
         [&] {
             // The network layer resends a dropped idempotent request once.
             for (int i = 0; i < 3; ++i)
                 service.enqueue("GET", QStringLiteral("/api/auth/my-account"), FakeReply::drop());
             // A send and one resend use up two of the three drops. This case comes last, so a
             // reply left in the queue cannot disturb another one.
             return HandOff{store->issueHandOffToken(kOwner), {}, {}};
         },
         SsoFailureCode::network},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HandOff handOff = c.file();
        const QString path = writeFile(handOff);
        EXPECT_FALSE(run(path));
        EXPECT_EQ(state(), (SsoLoginState{false, c.code}));
        expectNothingInstalled();
        // A refused file is removed as well, so it cannot be tried a second time.
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_FALSE(signInLog().isEmpty());
        // Field 1, counted from zero, is the outcome that follows the leading field: "ok" after a
        // success, the failure key here.
        EXPECT_EQ(signInLog().last().section(u' ', 1, 1), ssoFailureKey(c.code));
        for (const QString& part : handOff.token.split(u'.')) EXPECT_FALSE(signInLog().last().contains(part));
    }
    // The log is appended to, one line per attempt, so nine cases leave nine lines.
    EXPECT_EQ(signInLog().size(), int(cases.size()));
}

TEST_F(SsoLoginTest, TheTokenGoesOnlyToTheConfiguredServer) {
    FakeWebService elsewhere;
    const QString token = store->issueHandOffToken(kOwner);
    const QString path =
        writeFile({token, Json{{"apiBase", elsewhere.url(QStringLiteral("/api/")).toStdString()}}, {}});
    EXPECT_FALSE(run(path));
    EXPECT_EQ(state().failure, SsoFailureCode::apiMismatch);
    // The mismatch must be found before any request goes out: neither the server named in the file
    // nor the configured one hears from this run.
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_TRUE(service.requests().empty());

    ApiConfig partly = container->read(apiConfigProvider).state();
    // One group on the legacy service is enough to refuse the hand-off, again without a request.
    partly.orders = ApiBackend::legacy;
    container->read(apiConfigProvider).setState(partly);
    EXPECT_FALSE(run(writeFile({token, {}, {}})));
    EXPECT_EQ(state().failure, SsoFailureCode::notAllV3);
    EXPECT_TRUE(service.requests().empty());
    expectNothingInstalled();
}

TEST_F(SsoLoginTest, ClearFailureOnlyResetsAHeldFailure) {
    auto& notifier = container->read(ssoLoginStateProvider);
    int changes = 0;
    QObject::connect(&notifier, &SsoLoginStateNotifier::changed, [&] { ++changes; });
    notifier.clearFailure();
    // Clearing when no failure is held must not emit the signal. Later set() and clearFailure()
    // each emit once, which gives 2.
    EXPECT_EQ(changes, 0);
    notifier.set(SsoLoginState{false, SsoFailureCode::network});
    notifier.clearFailure();
    EXPECT_EQ(notifier.state(), SsoLoginState{});
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ssoFailureText(SsoFailureCode::network), QStringLiteral("cannot reach the server"));
    EXPECT_EQ(ssoFailureText(SsoFailureCode::tokenExpired), QStringLiteral("the session has expired"));
}

TEST(SsoLoginRules, ApiBasesAndTheDebugRibbon) {
    // Outer blanks go first and then every trailing slash, so "api/// " ends as "api".
    EXPECT_EQ(normalizeApiBase(QStringLiteral("  https://api.vyk-pos.vn/api/// ")),
              QStringLiteral("https://api.vyk-pos.vn/api"));
    // Letter case in the host does not matter, and the next line shows that the scheme may be left
    // out. A blank address does not count as non-production.
    EXPECT_FALSE(isNonProductionApi(QStringLiteral("https://API.vyk-pos.vn/api/")));
    EXPECT_FALSE(isNonProductionApi(QStringLiteral("api.vyk-pos.vn/api")));
    EXPECT_TRUE(isNonProductionApi(QStringLiteral("staging.vyk-pos.vn/api")));
    EXPECT_FALSE(isNonProductionApi(QStringLiteral("  ")));
    // With all four groups on the legacy service the local address is not in use, so it does not
    // count. The same kind of address does count below, where the default backends are kept.
    ApiConfig legacy = ApiConfig::defaults().copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy,
                                                      ApiBackend::legacy, QStringLiteral("http://127.0.0.1/api/"));
    EXPECT_FALSE(isNonProductionConfig(legacy));
    ApiConfig local = ApiConfig::defaults();
    local.v3BaseUrl = QStringLiteral("http://127.0.0.1:8080/api/");
    EXPECT_TRUE(isNonProductionConfig(local));
    EXPECT_FALSE(isNonProductionConfig(ApiConfig::defaults()));
}

}  // namespace
}  // namespace vyk::test
