/*
 * Checks how invoice and order codes are numbered and how clashes with stored documents are
 * resolved. A code joins a prefix, the date, a token and a sequence number that starts anew for
 * each day and token. Each call builds a new generator over the same database, so the sequence has
 * to survive in the database and not in the generator.
 */
#include "core/transaction_code_generator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/repositories/local_order_repository.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

class TransactionCodes : public ::testing::Test {
protected:
    // Fixes the clock to 9:30 on the given day of December 2025. The day is captured by value
    // because the generator keeps calling the clock after this function has returned.
    TransactionCodeGenerator generator(int day, std::int64_t token = 7) {
        return TransactionCodeGenerator(database, token, [day] { return *DateTime::local(2025, 12, day, 9, 30); });
    }
    void store(const QString& id, const QString& code) {
        SaleDocument document;
        document.id = id;
        document.code = code;
        document.locationId = QStringLiteral("L1");
        LocalOrderRepository(database, QStringLiteral("A1")).save(document);
    }

    // Must stay declared before the database: the file lies in this directory, and members are
    // destroyed in reverse order, so the database goes before its directory is removed.
    QTemporaryDir dir;
    db::PosDatabase database{dir.filePath(QStringLiteral("codes.sqlite"))};
};

TEST_F(TransactionCodes, DayTokenAndSequence) {
    // A preview uses up no number, so the next call returns the same code.
    EXPECT_EQ(generator(13).previewInvoiceCode("L1"), QStringLiteral("BL.251213.7.00001"));
    EXPECT_EQ(generator(13).nextInvoiceCode("L1"), QStringLiteral("BL.251213.7.00001"));
    EXPECT_EQ(generator(13).nextInvoiceCode("L1"), QStringLiteral("BL.251213.7.00002"));
    EXPECT_EQ(generator(14).nextInvoiceCode("L1"), QStringLiteral("BL.251214.7.00001"));
    EXPECT_EQ(generator(13, 8).nextInvoiceCode("L1"), QStringLiteral("BL.251213.8.00001"));
    EXPECT_EQ(generator(13).orderPrefix(), QStringLiteral("DH.251213.7."));
    // The second argument is added to the stored count: 0 + 2 + 1 gives 3, then 3 + 5 + 1 gives 9.
    // A negative value counts as 0, so 10 follows. The two invoices taken above do not matter, as
    // orders count separately.
    EXPECT_EQ(generator(13).nextOrderCode("L1", 2), QStringLiteral("DH.251213.7.00003"));
    EXPECT_EQ(generator(13).nextOrderCode("L1", 5), QStringLiteral("DH.251213.7.00009"));
    EXPECT_EQ(generator(13).nextOrderCode("L1", -2), QStringLiteral("DH.251213.7.00010"));
    EXPECT_EQ(generator(15).nextOrderCode("L1", 99998), QStringLiteral("DH.251215.7.99999"));
    // Five digits are a minimum width; past 99999 the number grows instead of wrapping.
    EXPECT_EQ(generator(15).nextOrderCode("L1"), QStringLiteral("DH.251215.7.100000"));
}

TEST(NextSequenceOf, Cases) {
    // Only the part after the last dot is raised, and its zero padding is kept. Anything but plain
    // digits there gives no result.
    EXPECT_EQ(nextSequenceOf("BL.251213.7.00099"), QStringLiteral("BL.251213.7.00100"));
    EXPECT_EQ(nextSequenceOf("BL.251213.7.99"), QStringLiteral("BL.251213.7.100"));
    EXPECT_EQ(nextSequenceOf("41"), QStringLiteral("42"));
    EXPECT_EQ(nextSequenceOf("BL.251213.7.A1"), std::nullopt);
    EXPECT_EQ(nextSequenceOf("BL.251213.7."), std::nullopt);
    EXPECT_EQ(nextSequenceOf("BL.251213.7.-1"), std::nullopt);
}

TEST_F(TransactionCodes, ServerCodesAreMadeUniqueOrGivenUp) {
    store("d1", "BL.251213.7.00001");
    store("d2", "BL.251213.7.00002");
    // Free code, even when the document itself bears it.
    EXPECT_EQ(uniqueServerInvoiceCode(database, "BL.251213.7.00001", "d1"), QStringLiteral("BL.251213.7.00001"));
    // For another document, 00001 and 00002 are both taken, so the search moves on to 00003.
    EXPECT_EQ(uniqueServerInvoiceCode(database, "BL.251213.7.00001", "d9"), QStringLiteral("BL.251213.7.00003"));
    // A taken code without a number to move on: none, so the caller uses a local code.
    store("d3", "SRV-X");
    EXPECT_EQ(uniqueServerInvoiceCode(database, "SRV-X", "d9"), std::nullopt);
}

TEST_F(TransactionCodes, ATakenLocalCodeMovesTheCounterOn) {
    store("d1", "BL.251213.7.00001");
    store("d2", "BL.251213.7.00002");
    // The counter knows nothing of the stored documents and starts at 1. It passes over two taken
    // codes and stays at 3, so the plain call below gives 4.
    EXPECT_EQ(generator(13).nextFreeInvoiceCode("L1", "new"), QStringLiteral("BL.251213.7.00003"));
    EXPECT_EQ(generator(13).nextInvoiceCode("L1"), QStringLiteral("BL.251213.7.00004"));
}

}  // namespace
}  // namespace vyk
