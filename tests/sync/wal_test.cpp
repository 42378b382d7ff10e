#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/local/pos_database.h"

namespace vyk::test {
namespace {

TEST(PosDatabaseJournalTest, OpensWithWriteAheadLogAndFullSync) {
    QTemporaryDir dir;
    db::PosDatabase database(dir.filePath(QStringLiteral("pos.sqlite")));
    EXPECT_TRUE(database.usesWriteAheadLog());
    EXPECT_EQ(database.rawSelect(QStringLiteral("PRAGMA synchronous;")).front().integer(u"synchronous"), 2);
    // A relaxed commit goes back to FULL after it.
    database.relaxedTransaction([&] { database.setSetting(QStringLiteral("k"), QStringLiteral("v")); });
    EXPECT_EQ(database.rawSelect(QStringLiteral("PRAGMA synchronous;")).front().integer(u"synchronous"), 2);
    EXPECT_EQ(database.getSetting(QStringLiteral("k")), QStringLiteral("v"));
}

TEST(PosDatabaseJournalTest, CopyAndRemoveTakeTheLogAlong) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos.sqlite"));
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    {
        db::PosDatabase database(path);
        database.setSetting(QStringLiteral("sale"), QStringLiteral("kept"));
        // The write sits in the log while the database is open.
        ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")));
        ASSERT_TRUE(db::PosDatabase::copyFiles(path, copy));
    }
    {
        db::PosDatabase copied(copy);
        EXPECT_EQ(copied.getSetting(QStringLiteral("sale")), QStringLiteral("kept"));
    }
    EXPECT_TRUE(db::PosDatabase::removeFiles(copy));
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(QFile::exists(copy + QString::fromUtf8(suffix)));
}

}  // namespace
}  // namespace vyk::test
