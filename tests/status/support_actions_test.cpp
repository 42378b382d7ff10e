/*
 * Runs the support chat and log sharing actions against a scripted chat service, address launcher
 * and save dialog, and checks the text each action ends with and what it logs. The fixture hands
 * these fakes over as provider overrides, and the tests steer them through plain members such as
 * launcherAnswers and chosenPath. An action's result is an optional text: for chat, none means the
 * page opened. The log tests reuse the same fixture and add a small bundle file to share.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "application/providers/http_providers.h"
#include "application/providers/log_bundle_provider.h"
#include "application/status/support_actions.h"
#include "core/log_bundle.h"
#include "domain/errors/support_chat_unavailable.h"
#include "domain/gateway/support_chat_gateway.h"
#include "status_fixture.h"

namespace vyk::test {
namespace {

/// A chat service on this computer with a scripted ticket and staffing.
class ScriptedSupportChat : public SupportChatGateway {
public:
    SupportChatTicket ticket{.token = QStringLiteral("tok-SECRET-1234567890"), .expiresIn = 60,
                             .widgetKey = QStringLiteral("wk1")};
    bool staffed = true;
    bool unavailable = false;
    QString base = QStringLiteral("https://127.0.0.1:8443/chat-svc/");
    QStringList askedFor;

    QCoro::Task<bool> isAvailable(QString widgetKey) override {
        askedFor << widgetKey;
        co_return staffed;
    }
    QCoro::Task<SupportChatTicket> issueToken(QString deviceName, QString locationId) override {
        // Both calls write to one list, so its order shows which came first: the chat test expects
        // the device@location entry at the front, ahead of any widget key.
        askedFor << deviceName + u'@' + locationId;
        if (unavailable) throw SupportChatUnavailable(QStringLiteral("network"));
        co_return ticket;
    }
    QString chatBaseUrl() const override { return base; }
};

class SupportActionsTest : public StatusFixture {
protected:
    // The overrides join extraOverrides before the base SetUp runs. The lambdas capture this and
    // read launcherAnswers and chosenPath when called, so a test can change either after set-up.
    void SetUp() override {
        extraOverrides.push_back(
            supportChatGatewayProvider.overrideWithValue(std::shared_ptr<SupportChatGateway>(chat)));
        extraOverrides.push_back(supportChatLauncherProvider.overrideWithValue(
            SupportChatLauncher([this](QUrl address) -> QCoro::Task<bool> {
                opened << address;
                co_return launcherAnswers;
            })));
        extraOverrides.push_back(logSaveLocationProvider.overrideWithValue(
            LogSaveLocationPicker([this](QString suggested) -> QCoro::Task<std::optional<QString>> {
                suggestions << suggested;
                const std::optional<QString> answer = chosenPath;  // a copy: co_return moves lvalues
                co_return answer;
            })));
        StatusFixture::SetUp();
    }

    std::optional<QString> chatOutcome() {
        auto done = awaitTask(openSupportChat(*container));
        EXPECT_TRUE(done.finished);
        // Two optionals are nested here: the outer is empty when the task gave no value, the inner
        // when the chat opened. The marker text keeps an unfinished task from passing for a
        // success.
        return done.value.value_or(QStringLiteral("<unfinished>"));
    }

    std::shared_ptr<ScriptedSupportChat> chat = std::make_shared<ScriptedSupportChat>();
    QList<QUrl> opened;
    bool launcherAnswers = true;
    QStringList suggestions;
    std::optional<QString> chosenPath;
};

TEST_F(SupportActionsTest, ChatOpensOnTheGatewaysServiceAndLogsTheAddressWithoutItsToken) {
    EXPECT_EQ(chatOutcome(), std::nullopt);
    ASSERT_EQ(opened.size(), 1);
    // The fragment carries the token, so it is cut off at # and checked on its own below.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded).section(u'#', 0, 0),
              QStringLiteral("https://127.0.0.1:8443/chat-svc/chat/wk1"));
    EXPECT_TRUE(opened[0].fragment().startsWith(QStringLiteral("token=")));
    EXPECT_EQ(chat->askedFor.first(), QStringLiteral("POS-1@L1"));
    EXPECT_TRUE(logged(QStringLiteral("open support chat https://127.0.0.1:8443/chat-svc/chat/wk1")));
    // SECRET sits in the middle of the scripted token, so a log line with a shortened token that
    // still holds that piece fails too.
    for (const QString& line : logLines()) EXPECT_FALSE(line.contains(QStringLiteral("SECRET"))) << line.toStdString();
}

TEST_F(SupportActionsTest, EveryFailureEndsInTheUnavailableText) {
    const QString unavailable = SupportTexts::chatUnavailable();
    EXPECT_TRUE(unavailable.startsWith(QStringLiteral("Support chat is not available yet, please call ")));

    chat->staffed = false;
    EXPECT_EQ(chatOutcome(), unavailable);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("support chat channel closed wk1")));

    chat->staffed = true;
    chat->ticket.widgetKey = QStringLiteral("..");  // a key the address refuses
    EXPECT_EQ(chatOutcome(), unavailable);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("support chat failed")));

    // The refused key is still set, but issueToken throws before it hands out the ticket, so the
    // key plays no part here.
    chat->unavailable = true;
    EXPECT_EQ(chatOutcome(), unavailable);
    EXPECT_TRUE(logged(QStringLiteral("support chat unavailable")));

    chat->unavailable = false;
    chat->ticket.widgetKey = QStringLiteral("wk1");
    launcherAnswers = false;
    // The opened list is not checked this time: the launcher notes the address before it answers
    // false.
    EXPECT_EQ(chatOutcome(), unavailable);
}

TEST_F(SupportActionsTest, ChatOfferedOnlyWithABearerToken) {
    EXPECT_FALSE(supportChatOffered(*container));
    container->read(authTokenProvider).set(QStringLiteral("bearer-token-123456"));
    EXPECT_TRUE(supportChatOffered(*container));
}

class LogShareTest : public SupportActionsTest {
protected:
    // The QFile closes as it goes out of scope, so the bytes are written out before the caller
    // passes the path on.
    QString bundle() {
        const QString path = dir.filePath(QStringLiteral("bundle-src.zip"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK-new-bundle");
        return path;
    }
    std::optional<QString> share(const QString& path) {
        auto done = awaitTask(container->read(logShareProvider)(path));
        EXPECT_TRUE(done.finished);
        return done.value.value_or(QStringLiteral("<unfinished>"));
    }
};

TEST_F(LogShareTest, CancelledSaveGivesTheCancelledMark) {
    chosenPath.reset();
    // Cancelling has its own mark, apart from the empty result that a failed write gives.
    EXPECT_EQ(share(bundle()), kLogShareCancelled);
    EXPECT_EQ(suggestions, QStringList{QStringLiteral("bundle-src.zip")});
}

TEST_F(LogShareTest, ANameWithoutExtensionGetsZipAndAnOldFileIsReplaced) {
    const QString target = dir.filePath(QStringLiteral("logs-for-support"));
    QFile old(target + QStringLiteral(".zip"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 43 bytes against the bundle's 13: written over in place without truncation, the file would
    // keep 30 old bytes and the comparison below would fail.
    old.write("old content that is longer than the new one");
    old.close();
    chosenPath = target;
    EXPECT_EQ(share(bundle()), target + QStringLiteral(".zip"));
    QFile saved(target + QStringLiteral(".zip"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("PK-new-bundle"));
}

TEST_F(LogShareTest, AnUnwritableTargetGivesNothingAndTheFlowSaysCallSupport) {
    chosenPath = dir.filePath(QStringLiteral("no-such-folder/x.zip"));
    EXPECT_EQ(share(bundle()), std::nullopt);

    // The whole flow over a real bundle of an empty log folder.
    auto done = awaitTask(shareSupportLogs(*container));
    ASSERT_TRUE(done.finished && done.value);
    EXPECT_EQ(*done.value, std::optional<QString>(SupportTexts::logsNotSent())) << logLines().join(u'\n').toStdString();
    // A cancelled save is no failure: the flow ends without a text, and the log records it.
    chosenPath.reset();
    done = awaitTask(shareSupportLogs(*container));
    ASSERT_TRUE(done.finished && done.value);
    EXPECT_EQ(*done.value, std::nullopt);
    EXPECT_TRUE(logged(QStringLiteral("share logs cancelled")));
}

}  // namespace
}  // namespace vyk::test
