// The counter unlock: the kept sign-in password (compared without a server
// call), single sign-on through the server, and the dialogs' states.
#include <gtest/gtest.h>

#include <stdexcept>

#include "application/pay/unlock_check.h"
#include "data/remote/auth_strategy.h"
#include "support/fake_event_loop.h"

namespace vyk::test {
namespace {

TEST(BasicAuthMatchTest, OnlyTheExactPasswordMatches) {
    const BasicAuthStrategy basic(QStringLiteral("1001"), QStringLiteral("lan"), QStringLiteral("Mật-khẩu1"));
    struct Case {
        const char* typed;
        bool matches;
    };
    for (const Case& c : {Case{"Mật-khẩu1", true}, Case{"Mật-khẩu", false}, Case{"Mật-khẩu12", false},
                          Case{"mật-khẩu1", false}, Case{"", false}}) {
        EXPECT_EQ(basic.matches(QString::fromUtf8(c.typed)), c.matches) << c.typed;
    }
}

struct UnlockSourcesFixture {
    std::optional<QString> kept;  ///< the sign-in password, when one is kept
    bool sso = false;
    PasswordCheck serverAnswer{};
    bool serverThrows = false;
    int serverCalls = 0;
    QStringList secrets;

    UnlockCheckSources sources() {
        UnlockCheckSources s;
        s.matchesSignInPassword = [this](const QString& typed) -> std::optional<bool> {
            if (!kept) return std::nullopt;
            return BasicAuthStrategy(QStringLiteral("1001"), QStringLiteral("lan"), *kept).matches(typed);
        };
        s.singleSignOn = [this] { return sso; };
        s.verifyWithServer = [this](QString) -> QCoro::Task<PasswordCheck> {
            ++serverCalls;
            if (serverThrows) throw std::runtime_error("socket closed");
            auto answer = serverAnswer;
            co_return answer;
        };
        s.addSecret = [this](const QString& secret) { secrets << secret; };
        return s;
    }
};

TEST(UnlockCheckTest, WhereThePasswordIsChecked) {
    struct Case {
        const char* name;
        std::optional<QString> kept;
        bool sso;
        PasswordCheckStatus server;
        PasswordCheckStatus expected;
        int serverCalls;
    };
    const Case cases[] = {
        {"kept and right", QStringLiteral("pw"), true, PasswordCheckStatus::wrong, PasswordCheckStatus::ok, 0},
        {"kept and wrong", QStringLiteral("other"), true, PasswordCheckStatus::ok, PasswordCheckStatus::wrong, 0},
        {"single sign-on", std::nullopt, true, PasswordCheckStatus::ok, PasswordCheckStatus::ok, 1},
        {"single sign-on offline", std::nullopt, true, PasswordCheckStatus::network, PasswordCheckStatus::network, 1},
        {"neither", std::nullopt, false, PasswordCheckStatus::ok, PasswordCheckStatus::wrong, 0},
    };
    for (const Case& c : cases) {
        UnlockSourcesFixture f;
        f.kept = c.kept;
        f.sso = c.sso;
        f.serverAnswer.status = c.server;
        const auto result = awaitTask(checkUnlockPassword(f.sources(), QStringLiteral("pw")));
        ASSERT_TRUE(result.value) << c.name;
        EXPECT_EQ(result.value->status, c.expected) << c.name;
        EXPECT_EQ(f.serverCalls, c.serverCalls) << c.name;
        EXPECT_EQ(f.secrets, QStringList{QStringLiteral("pw")}) << c.name << ": masked in later log lines";
    }
}

TEST(UnlockDialogStateTest, EmptyWrongOfflineAndRight) {
    UnlockSourcesFixture f;
    f.sso = true;
    QStringList tokens;
    UnlockDialogState state(f.sources(), [&](const QString& token) { tokens << token; });

    EXPECT_EQ(awaitTask(state.unlock(QString())).value, UnlockDialogState::Result::ignored);
    EXPECT_EQ(f.serverCalls, 0);

    f.serverAnswer = PasswordCheck::wrong();
    EXPECT_EQ(awaitTask(state.unlock(QStringLiteral("x"))).value, UnlockDialogState::Result::refused);
    EXPECT_EQ(state.errorText(), UnlockDialogState::invalidText(appL10n().language()));
    EXPECT_FALSE(state.busy());

    f.serverThrows = true;
    EXPECT_EQ(awaitTask(state.unlock(QStringLiteral("x"))).value, UnlockDialogState::Result::refused);
    EXPECT_EQ(state.errorText(), UnlockDialogState::offlineText(appL10n().language())) << "a failed check is offline";

    f.serverThrows = false;
    f.serverAnswer = PasswordCheck{PasswordCheckStatus::ok, QStringLiteral("fresh-token")};
    EXPECT_EQ(awaitTask(state.unlock(QStringLiteral("pw"))).value, UnlockDialogState::Result::unlocked);
    EXPECT_EQ(tokens, QStringList{QStringLiteral("fresh-token")});
}

TEST(UnlockToEditStateTest, WrongStaysRightCloses) {
    UnlockToEditState state([](const QString& typed) { return typed == QStringLiteral("1234"); });
    EXPECT_FALSE(state.submit(QString()));
    EXPECT_FALSE(state.wrong()) << "an empty field only refocuses";
    EXPECT_FALSE(state.submit(QStringLiteral("0000")));
    EXPECT_TRUE(state.wrong());
    EXPECT_TRUE(state.submit(QStringLiteral("1234")));
    EXPECT_EQ(UnlockToEditState::incorrectText(AppLanguage::En), QStringLiteral("Incorrect password"));
}

}  // namespace
}  // namespace vyk::test
