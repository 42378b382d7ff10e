// The paid-intent journal in a real database file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/payment_qr/paid_qr_intent_journal.h"
#include "data/local/pos_database.h"

namespace vyk {
namespace {

// Drives the journal through two openings of one database file. The inner block ends the first
// database object's life, so the reopened journal can only show what reached the file. Recording
// an intent id twice replaces its entry, entries come back oldest first, and removing one leaves
// the other in place.
TEST(PaidQrIntentJournalTest, RecordsAtOnceReplacesAndRemovesAcrossReopening) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pos.sqlite"));
    const DateTime first = *DateTime::local(2026, 12, 15, 9, 0, 0);
    {
        PaidQrIntentJournal journal(std::make_shared<db::PosDatabase>(path));
        journal.record({QStringLiteral("I1"), QStringLiteral("D1"), QStringLiteral("BL.1"), 95000}, first);
        journal.record({QStringLiteral("I2"), QStringLiteral("D2"), QStringLiteral("DHx"), 80000}, first.addSeconds(5));
        // The same intent id again, now 96000 instead of 95000: the size of 2 checked below proves
        // that it replaced the entry rather than adding a third.
        journal.record({QStringLiteral("I1"), QStringLiteral("D1"), QStringLiteral("BL.1"), 96000}, first);
    }
    // A new start reads what the last one wrote.
    PaidQrIntentJournal reopened(std::make_shared<db::PosDatabase>(path));
    auto entries = reopened.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].intent.intentId, QStringLiteral("I1"));
    EXPECT_EQ(entries[0].intent.amount, 96000);
    EXPECT_EQ(entries[0].intent.documentId, QStringLiteral("D1"));
    EXPECT_EQ(entries[0].intent.reference, QStringLiteral("BL.1"));
    EXPECT_EQ(entries[0].recordedAt, first);
    EXPECT_EQ(entries[1].intent.intentId, QStringLiteral("I2"));
    reopened.remove(QStringLiteral("I1"));
    // An id the journal does not hold is no error and takes no other entry with it.
    reopened.remove(QStringLiteral("unknown"));
    entries = reopened.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].intent.intentId, QStringLiteral("I2"));
}

}  // namespace
}  // namespace vyk
