/*
 * Exercises a log sink that appends text batches to one file per day, trims a file that has grown
 * full and prunes old days. The sink asks two callbacks for the folder and the current time, so
 * tests steer it by changing the fixture's members between writes. Files are prepared on disk
 * first, then a batch goes through write() or through append() and its future, and the folder is
 * read back.
 */
#include "core/log_file_sink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vyk {
namespace {

class LogFileSinkTest : public ::testing::Test {
protected:
    // The callbacks read the members at call time, so moving `now` changes the day of the next
    // write. Declaration order matters too: `folder` is built from `temp`, and `sink` comes last,
    // after everything its callbacks read.
    LogFileSinkTest() : sink([this] { return folder; }, [this] { return now; }) {}

    QString pathFor(int year, int month, int day) const {
        return QDir(folder).filePath(LogFileSink::fileNameFor(*DateTime::local(year, month, day)));
    }
    QByteArray read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Returns void because the ASSERT macros need it; a failure leaves this helper but not the
    // calling test.
    void writeFile(const QString& path, const QByteArray& content) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(content), content.size());
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir temp;
    // Not created here: tests that prepare files call mkpath first, the others leave that to the
    // sink.
    QString folder = temp.filePath(QStringLiteral("VYK POS/logs"));
    DateTime now = *DateTime::local(2025, 3, 10, 9, 30, 0);
    LogFileSink sink;
};

TEST_F(LogFileSinkTest, AppendsBatchesInOrderToTheDayFile) {
    QList<QFuture<void>> writes;
    // No append waits for the one before, so the order has to come from the sink itself. The é
    // takes two bytes in UTF-8, which also pins the encoding.
    for (int i = 0; i < 50; ++i) writes << sink.append(QStringLiteral("line %1 é\n").arg(i));
    for (QFuture<void>& write : writes) write.waitForFinished();
    QByteArray expected;
    for (int i = 0; i < 50; ++i) expected += QStringLiteral("line %1 é\n").arg(i).toUtf8();
    EXPECT_EQ(read(pathFor(2025, 3, 10)), expected);
    EXPECT_EQ(LogFileSink::fileNameFor(now), QStringLiteral("pos-2025-03-10.log"));
}

TEST_F(LogFileSinkTest, AFullFileKeepsItsSecondHalfBehindANotice) {
    QDir().mkpath(folder);
    QByteArray old;
    for (int i = 0; old.size() < LogFileSink::kSizeLimit; ++i)
        old += QStringLiteral("old line %1\n").arg(i, 7, 10, QChar(u'0')).toLatin1();
    writeFile(pathFor(2025, 3, 10), old);

    sink.write(QStringLiteral("new batch\n"));

    // The cut moves forward from the middle until the byte before it is a line feed, so the kept
    // part starts with a whole line. It stays put if the middle already follows one.
    qsizetype cut = old.size() / 2;
    while (old.at(cut - 1) != '\n') ++cut;
    const QByteArray kept = old.mid(cut);
    const QByteArray expected = "2025-03-10T09:30:00.000+07:00 W log   log file trimmed, kept second half (" +
                                QByteArray::number(kept.size()) + " bytes)\n" + kept + "new batch\n";
    EXPECT_EQ(read(pathFor(2025, 3, 10)), expected);
    EXPECT_FALSE(QFile::exists(pathFor(2025, 3, 10) + QStringLiteral(".tmp")));
}

TEST_F(LogFileSinkTest, ASecondHalfWithoutLineFeedsIsDropped) {
    QDir().mkpath(folder);
    // The only line feed is the sixth byte, far before the middle, so no whole line can be kept
    // and the notice reports 0 bytes.
    writeFile(pathFor(2025, 3, 10), QByteArray("first\n") + QByteArray(LogFileSink::kSizeLimit, 'x'));
    sink.write(QStringLiteral("new batch\n"));
    EXPECT_EQ(read(pathFor(2025, 3, 10)),
              QByteArray("2025-03-10T09:30:00.000+07:00 W log   log file trimmed, kept second half (0 bytes)\n"
                         "new batch\n"));
}

TEST_F(LogFileSinkTest, TheFirstWriteOfADayKeepsTheSevenNewestFiles) {
    QDir().mkpath(folder);
    // Eight old days plus today's file make nine, so the 2nd and 3rd go. The leftover .tmp goes as
    // well, while sso-login.log neither counts towards the seven nor is removed.
    for (int day = 2; day <= 9; ++day) writeFile(pathFor(2025, 3, day), "x\n");
    writeFile(QDir(folder).filePath(QStringLiteral("pos-2025-03-09.log.tmp")), "half\n");
    writeFile(QDir(folder).filePath(QStringLiteral("sso-login.log")), "keep\n");

    sink.write(QStringLiteral("today\n"));

    EXPECT_EQ(files(), (QStringList{QStringLiteral("pos-2025-03-04.log"), QStringLiteral("pos-2025-03-05.log"),
                                    QStringLiteral("pos-2025-03-06.log"), QStringLiteral("pos-2025-03-07.log"),
                                    QStringLiteral("pos-2025-03-08.log"), QStringLiteral("pos-2025-03-09.log"),
                                    QStringLiteral("pos-2025-03-10.log"), QStringLiteral("sso-login.log")}));

    // Later writes of the same day do not prune again; the next day does.
    writeFile(pathFor(2025, 2, 1), "x\n");
    sink.write(QStringLiteral("again\n"));
    EXPECT_TRUE(QFile::exists(pathFor(2025, 2, 1)));
    // The first write on the 11th prunes again: 1 February and 4 March go, leaving the 5th to the
    // 11th.
    now = now.addSeconds(24 * 3600);
    sink.write(QStringLiteral("tomorrow\n"));
    EXPECT_FALSE(QFile::exists(pathFor(2025, 2, 1)));
    EXPECT_FALSE(QFile::exists(pathFor(2025, 3, 4)));
    EXPECT_TRUE(QFile::exists(pathFor(2025, 3, 11)));
}

TEST_F(LogFileSinkTest, AClockSetBackNeverDeletesTodaysFile) {
    QDir().mkpath(folder);
    // Eight later days plus today make nine files. Today's takes one of the seven places although
    // it is the oldest by name, so the 13th to 18th fill the other six.
    for (int day = 11; day <= 18; ++day) writeFile(pathFor(2025, 3, day), "x\n");
    sink.write(QStringLiteral("today\n"));
    // Today's file sorts first and stays; the older of the later files go.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("pos-2025-03-10.log"), QStringLiteral("pos-2025-03-13.log"),
                                    QStringLiteral("pos-2025-03-14.log"), QStringLiteral("pos-2025-03-15.log"),
                                    QStringLiteral("pos-2025-03-16.log"), QStringLiteral("pos-2025-03-17.log"),
                                    QStringLiteral("pos-2025-03-18.log")}));
}

TEST_F(LogFileSinkTest, AFolderThatCannotBeCreatedLosesTheBatchAndTriesAgain) {
    // A plain file takes the name of the parent folder, so the log folder cannot be made. The
    // future must still finish, or the wait below would hang.
    writeFile(temp.filePath(QStringLiteral("VYK POS")), "a file where the folder should be");
    sink.append(QStringLiteral("lost\n")).waitForFinished();
    EXPECT_FALSE(QFile::exists(pathFor(2025, 3, 10)));

    // The same sink recovers once the obstacle is gone; the lost batch is not written later.
    QFile::remove(temp.filePath(QStringLiteral("VYK POS")));
    sink.append(QStringLiteral("kept\n")).waitForFinished();
    EXPECT_EQ(read(pathFor(2025, 3, 10)), QByteArray("kept\n"));
}

}  // namespace
}  // namespace vyk
