/*
 * Checks the counters that number document codes, kept as one row for each pair of location and
 * code head with the last number given. Peeking works out the next number and writes nothing.
 * Taking a number writes it inside the caller's transaction, so a sale that fails to save gives
 * its number back.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/transaction_code_row.h"

namespace vyk::db {
namespace {

class CodeCounters : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PosDatabase db{dir.filePath(QStringLiteral("codes.sqlite"))};
    const QString head = QStringLiteral("DH.240305.T1.");

    std::vector<TransactionCode> rows() {
        const auto& codes = db.transactionCodes();
        return db.select<TransactionCode>(
            codes, {.orderBy = {codes.column(u"location_id").asc(), codes.column(u"prefix").asc()}});
    }
};

TEST_F(CodeCounters, CountFromOneAndApplySkips) {
    EXPECT_EQ(db.peekTransactionCode(QStringLiteral("L1"), head), 1);
    EXPECT_TRUE(rows().empty()) << "peeking writes nothing";
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head, 0), 1);
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head, 0), 2);

    // The row names the head before the location, the reverse of the calls around it; both are
    // strings, so a swap would still compile.
    db.insertOrUpdate(db.transactionCodes(), TransactionCode{head, QStringLiteral("L1"), 7});
    struct Case {
        std::int64_t skip;
        std::int64_t expected;
    };
    // Each case starts from 7 stored.
    for (const Case& c : {Case{5, 13}, Case{-3, 8}, Case{0, 8}}) {
        SCOPED_TRACE(c.skip);
        db.insertOrUpdate(db.transactionCodes(), TransactionCode{head, QStringLiteral("L1"), 7});
        EXPECT_EQ(db.peekTransactionCode(QStringLiteral("L1"), head), 8);
        // The skip comes on top of the usual step: 7 + 1 + 5 = 13. A negative one counts as zero,
        // so -3 gives 8 and no number is given twice.
        EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head, c.skip), c.expected);
        EXPECT_EQ(db.peekTransactionCode(QStringLiteral("L1"), head), c.expected + 1);
    }
    EXPECT_EQ(rows(), (std::vector<TransactionCode>{{head, QStringLiteral("L1"), 8}}));
}

TEST_F(CodeCounters, LocationsAndHeadsCountSeparately) {
    const QString invoices = QStringLiteral("BL.240305.T1.");
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head), 1);
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L2"), head), 1);
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), invoices), 1);
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head), 2);
    EXPECT_EQ(db.nextTransactionCode(QString(), head), 1) << "the empty location is a location";
    // Five calls but four rows: L1 took two numbers from the same head.
    EXPECT_EQ(rows().size(), 4u);
}

TEST_F(CodeCounters, AFailedCallerTransactionLosesNoNumber) {
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head), 1);
    EXPECT_THROW(db.transaction([&] {
        EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head), 2);
        // The exception rolls the transaction back and is passed on to the caller.
        throw std::runtime_error("the sale was not saved");
    }),
                 std::runtime_error);
    EXPECT_EQ(db.nextTransactionCode(QStringLiteral("L1"), head), 2) << "the number was never handed out";
}

}  // namespace
}  // namespace vyk::db
