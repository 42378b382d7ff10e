/*
 * Packs a folder of log files into a zip and reads it back, checking which files go in, how the
 * archive is named, what device.txt tells and which earlier bundles are removed. The fixture keeps
 * a log folder and a bundle folder under one temporary directory and hands both to LogBundle as
 * callbacks, together with a clock the tests can move. A test writes its logs, builds, and opens
 * the result with QuaZip. The application log is reset around each test because it is static
 * state.
 */
#include <gtest/gtest.h>

#include <quazip.h>
#include <quazipfile.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/app_log.h"
#include "core/log_bundle.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

class LogBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::reset();
        logs = QDir(dir.path()).filePath(QStringLiteral("logs"));
        bundles = QDir(dir.path()).filePath(QStringLiteral("support"));
        // Just the log folder is made. The bundle folder is left to build(), and its free path
        // lets one test put a link there.
        QDir().mkpath(logs);
    }
    void TearDown() override { AppLog::reset(); }
    // ASSERT_TRUE needs a function returning void and leaves this helper, not the calling test.
    // The file is closed on return, so the bytes are on disk before a build reads them.
    void writeLog(const QString& name, const QByteArray& bytes) {
        QFile file(QDir(logs).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    LogBundle bundle() {
        // The callbacks read the fixture's members when called, so a changed clock or folder takes
        // effect without new wiring, and the bundle must not outlive the fixture.
        return LogBundle([this] { return logs; }, [this] { return bundles; }, [this] { return now; });
    }
    QString build(const LogBundleInfo& info) {
        // Named so that it lives until the awaited task is done. A failed build is reported here
        // and gives an empty path.
        LogBundle maker = bundle();
        auto built = test::awaitTask(maker.build(info));
        EXPECT_TRUE(built.value);
        return built.value.value_or(QString());
    }
    /// Entry names in archive order, and the text of one entry.
    static QStringList entries(const QString& path) {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdUnzip)) return {};
        return zip.getFileNameList();
    }
    static QByteArray entry(const QString& path, const QString& name) {
        QuaZip zip(path);
        // A missing archive or entry gives empty bytes, which fail a comparison with the expected
        // text.
        if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) return {};
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

    QTemporaryDir dir;
    QString logs;
    QString bundles;
    QDateTime now = QDateTime(QDate(2024, 5, 2), QTime(9, 5, 30));
    // The account number has a blank and a slash, which cannot stay in the file name, and the
    // server address carries a login and a query, which must not reach device.txt.
    LogBundleInfo info{.version = QStringLiteral("3.1.0"),
                       .platform = QStringLiteral("windows"),
                       .accountNo = QStringLiteral("ac 1/2"),
                       .userName = QStringLiteral("thu"),
                       .locationId = QStringLiteral("7"),
                       .servers = {{QStringLiteral("v3"), QStringLiteral("https://user:pw@api.test/v3/?key=abc")}}};
};

TEST_F(LogBundleTest, TakesDailyAndSignInLogsInOrder) {
    // Written out of date order on purpose; app.log and the .tmp file match neither kind of log
    // and must stay out.
    for (const char* name :
         {"pos-2024-05-02.log", "pos-2024-05-01.log", "sso-login.log", "app.log", "pos-2024-05-01.log.tmp"})
        writeLog(QString::fromLatin1(name), QByteArray("line of ") + name);
    const QString path = build(info);
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("vyk-pos-logs-ac_1_2-20240502-0905.zip"));
    EXPECT_EQ(entries(path), (QStringList{QStringLiteral("pos-2024-05-01.log"), QStringLiteral("pos-2024-05-02.log"),
                                          QStringLiteral("sso-login.log"), QStringLiteral("device.txt")}));
    EXPECT_EQ(entry(path, QStringLiteral("sso-login.log")), "line of sso-login.log");
    const QString device = QString::fromUtf8(entry(path, QStringLiteral("device.txt")));
    EXPECT_TRUE(device.startsWith(QStringLiteral("createdAt: 2024-05-02T09:05:30.000\nversion: 3.1.0\n")))
        << device.toStdString();
    EXPECT_TRUE(device.contains(QStringLiteral("server.v3: https://api.test/v3/\n"))) << device.toStdString();
    EXPECT_FALSE(device.contains(QStringLiteral("pw"))) << device.toStdString();
    // Sizes are in bytes: "line of " is 8 and a daily log's name 18, which makes 26; the sign-in
    // log's name is 13, which makes 21.
    EXPECT_TRUE(
        device.endsWith(QStringLiteral("files:\n  pos-2024-05-01.log: 26\n  pos-2024-05-02.log: 26\n"
                                       "  sso-login.log: 21\n")))
        << device.toStdString();
    // Reading and writing by the owner are masked out, and no other permission may remain. Qt
    // reports the owner and the current user separately, hence both pairs.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(bundles).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    QProcess unzip;
    // A second, independent reader tests the archive; the unzip program has to be installed where
    // this runs.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
}

TEST_F(LogBundleTest, EmptyAccountRebuildAndNoLogs) {
    info.accountNo.clear();
    const QString first = build(info);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("vyk-pos-logs-x-20240502-0905.zip"));
    EXPECT_EQ(entries(first), QStringList{QStringLiteral("device.txt")});
    EXPECT_TRUE(QString::fromUtf8(entry(first, QStringLiteral("device.txt"))).endsWith(QStringLiteral("files:\n")));

    writeLog(QStringLiteral("pos-2024-05-02.log"), "newer");
    // 09:05:50 is still the same minute, so the name is the same and the new archive has to
    // replace the first.
    now = now.addSecs(20);
    const QString second = build(info);
    EXPECT_EQ(second, first);
    EXPECT_EQ(QDir(bundles).entryList(QDir::Files), QStringList{QFileInfo(first).fileName()});
    EXPECT_EQ(entry(second, QStringLiteral("pos-2024-05-02.log")), "newer");

    // Another account's older bundle in the same folder goes too; files elsewhere stay.
    now = now.addSecs(3600);
    info.accountNo = QStringLiteral("B7");
    // Named like an old bundle but one folder up, so the cleanup must go by folder and not by name
    // alone.
    const QString outside = QDir(dir.path()).filePath(QStringLiteral("vyk-pos-logs-x-20000101-0000.zip"));
    QFile(outside).open(QIODevice::WriteOnly);
    const QString third = build(info);
    EXPECT_EQ(QDir(bundles).entryList(QDir::Files), QStringList{QFileInfo(third).fileName()});
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(LogBundleTest, UnsafeBundleFolderIsRefused) {
    const QString elsewhere = QDir(dir.path()).filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    // The bundle path is now a link to an existing folder. The build has to fail and leave nothing
    // in the folder the link points to.
    ASSERT_TRUE(QFile::link(elsewhere, bundles));
    LogBundle maker = bundle();
    EXPECT_TRUE(test::awaitTask(maker.build(info)).error);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

}  // namespace
}  // namespace vyk
