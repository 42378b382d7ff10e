/*
 * Checks the sign-in log: how an entry becomes one line of parts separated by spaces, how many
 * lines the file keeps, and which folder it goes to. Entries come from entry() with a fixed time
 * and process id, so whole lines can be compared as text. The log gets its folder from a callback,
 * which the tests point into a temporary directory.
 */
#include "core/sso_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/log_directory.h"

namespace vyk {
namespace {

// The time is given as local and expected in UTC: 08:15:42.123 must come out as 01:15:42.123Z. The
// line tests therefore hold only where DateTime::local is seven hours ahead of UTC.
SsoLogEntry entry(QString outcome) {
    SsoLogEntry e;
    e.time = *DateTime::local(2025, 3, 1, 8, 15, 42, 123);
    e.outcome = std::move(outcome);
    e.processId = 4242;
    return e;
}

TEST(SsoLogLine, WithoutNonceHasEightParts) {
    SsoLogEntry e = entry(QStringLiteral("ok"));
    // A run of whitespace inside a value becomes one underscore. Otherwise the value would break
    // into several parts and the count below would no longer be 8. An empty value is written as
    // "-".
    e.subject = QStringLiteral("user 17");
    e.accountNumber = QStringLiteral("1001");
    e.userName = QStringLiteral("Nguyen  Van\tA");
    e.locationId = QString();
    e.expiry = 1740000000;
    const QString line = formatSsoLogLine(e);
    EXPECT_EQ(line, QStringLiteral("2025-03-01T01:15:42.123Z ok sub=user_17 accountNo=1001 user_name=Nguyen_Van_A "
                                   "locationId=- exp=1740000000 pid=4242"));
    EXPECT_EQ(line.split(u' ').size(), 8);
}

TEST(SsoLogLine, NonceSecretsAndLongValues) {
    SsoLogEntry e = entry(QStringLiteral("auth_failed"));
    // This subject is not in the list of secrets passed below, yet it is masked whole. The listed
    // secret is masked only where it occurs, so the start of the nonce stays readable. The name of
    // 100 characters is cut to 80.
    e.subject = QStringLiteral("eyJhbGciOiJIUzI1NiJ9");
    e.userName = QString(100, u'u');
    e.nonce = QStringLiteral("nonce-with-token-part-abcdefgh");
    const QString line = formatSsoLogLine(e, {QStringLiteral("token-part-abcdefgh")});
    EXPECT_EQ(line, QStringLiteral("2025-03-01T01:15:42.123Z auth_failed sub=[redacted] accountNo=- user_name=") +
                        QString(80, u'u') + QStringLiteral(" locationId=- exp=- pid=4242 nonce=nonce-with-[redacted]"));
}

TEST(SsoLog, KeepsTheLast200Lines) {
    QTemporaryDir temp;
    // The folder does not exist yet, so the first append has to create it.
    const QString folder = temp.filePath(QStringLiteral("logs"));
    SsoLog log([&] { return folder; });
    for (int i = 1; i <= 201; ++i) log.append(entry(QStringLiteral("code%1").arg(i)));

    QFile file(QDir(folder).filePath(QStringLiteral("sso-login.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(content.endsWith(u'\n'));
    const QStringList lines = content.trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 200);
    // With 201 entries the oldest one, code1, is dropped. The spaces around the code keep code2
    // from matching code20 or code200.
    EXPECT_TRUE(lines.first().contains(QStringLiteral(" code2 ")));
    EXPECT_TRUE(lines.last().contains(QStringLiteral(" code201 ")));
}

TEST(SsoLog, AFolderThatCannotBeCreatedIsSwallowed) {
    QTemporaryDir temp;
    // An ordinary file takes the name of the parent folder, so "logs/inner" cannot be created
    // whatever rights the user has.
    QFile blocker(temp.filePath(QStringLiteral("logs")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SsoLog log([&] { return temp.filePath(QStringLiteral("logs/inner")); });
    EXPECT_NO_THROW(log.append(entry(QStringLiteral("ok"))));
}

TEST(LogDirectory, LocalAppDataOrTheApplicationSupportFolder) {
    const QByteArray saved = qgetenv("LOCALAPPDATA");
    qputenv("LOCALAPPDATA", "/tmp/local-app-data");
    EXPECT_EQ(defaultLogDirectory(), QStringLiteral("/tmp/local-app-data/VYK POS/logs"));
    qunsetenv("LOCALAPPDATA");
    EXPECT_TRUE(defaultLogDirectory().endsWith(QStringLiteral("/logs")));
    EXPECT_FALSE(defaultLogDirectory().contains(QStringLiteral("VYK POS")));

    // The override wins over the platform's folder. It is process-wide, so it must be cleared
    // again before the test ends.
    setLogDirectoryOverride(QStringLiteral("/tmp/elsewhere"));
    EXPECT_EQ(defaultLogDirectory(), QStringLiteral("/tmp/elsewhere"));
    setLogDirectoryOverride({});
    if (!saved.isEmpty()) qputenv("LOCALAPPDATA", saved);
}

}  // namespace
}  // namespace vyk
