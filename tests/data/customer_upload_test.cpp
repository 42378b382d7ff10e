/*
 * Checks two stores against a fresh SQLite file in a temporary directory per test. The first group
 * seeds orders and queue rows by raw SQL, renames a customer id through the upload store, then
 * reads the tables back as plain strings, so any change in payload text shows. It also covers the
 * paths where the rename must leave everything as it was. The second group sets up flagged
 * customers and settings, and asks the lookup whether a sale's debt falls on the walk-in customer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/customer_rows.h"
#include "data/local/customer_upload_store.h"
#include "data/local/customer_walk_in_lookup.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_customer_repository.h"
#include "domain/sale/sale_document.h"
#include "pos_fixture.h"
#include "store_test_printers.h"

namespace vyk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Members are built top down and destroyed in reverse, so the database object goes before the
// directory that holds its file. Keep dir first and db ahead of the stores that refer to it.
class CustomerIdRewriteTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    db::CustomerUploadStore uploads{db};
    db::test::LogCapture log;

    void SetUp() override {
        LocalCustomerRepository(db).upsert(
            {.customerId = QStringLiteral("OLD1"), .customerName = QStringLiteral("Lan")});
        // Gives the row an error count of 1, which the rename must carry over to the new id.
        uploads.markCustomerSyncError(QStringLiteral("OLD1"));
    }
    // The id column and the payload are passed separately so that a test can make them disagree
    // about the customer.
    void order(const char* id, const char* customerColumn, const char* payload) {
        db.execute(QStringLiteral("INSERT INTO orders (order_id, account_id, account_no, location_id, customer_id, "
                                  "payload) VALUES (?, 'A', '1', 'L', ?, ?)"),
                   {QString::fromUtf8(id), QString::fromUtf8(customerColumn), QString::fromUtf8(payload)});
    }
    // Type, entity and creation time are the same for every row; only status and payload can
    // influence whether a row is rewritten.
    void queued(const char* status, const char* payload) {
        db.execute(QStringLiteral("INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, created_at) "
                                  "VALUES ('Invoice', 'E', ?, ?, 0)"),
                   {QString::fromUtf8(payload), QString::fromUtf8(status)});
    }
    // Reads the first column of each row only. An SQL NULL comes back as the text NULL, so it
    // shows up in a failed comparison instead of vanishing.
    QStringList column(const QString& sql) {
        QStringList values;
        for (const auto& row : db.rawSelect(sql))
            values << row.text(row.names().front()).value_or(QStringLiteral("NULL"));
        return values;
    }
    QStringList orders() {
        return column(
            QStringLiteral("SELECT order_id || ' ' || customer_id || ' ' || payload FROM orders ORDER BY order_id"));
    }
    QStringList queue() { return column(QStringLiteral("SELECT payload FROM sync_queue ORDER BY id")); }
};

TEST_F(CustomerIdRewriteTest, NewIdReachesCustomerStoredAndUnsentQueuedDocuments) {
    order("O1", "OLD1", R"({"orderId":"O1","customerId":"OLD1","amount":"5"})");
    // The column matches but the payload names someone else: the column becomes NEW1 while the
    // payload keeps OTHER.
    order("O2", "OLD1", R"({"orderId":"O2","customerId":"OTHER","amount":"6"})");
    // The reverse case: the column decides which orders are touched, so this payload keeps OLD1.
    order("O3", "OTHER", R"({"orderId":"O3","customerId":"OLD1"})");
    queued("PENDING", R"({"orderId":"O1","customerId":"OLD1","note":"x"})");
    queued("FAILED", R"({"customerId":"OLD1"})");
    // Already sent, so its payload must stay as it was, unlike the PENDING and FAILED rows above.
    queued("SUCCESS", R"({"customerId":"OLD1"})");
    // The old id occurs only inside the note. A plain text replacement would damage it; only the
    // customerId field may change.
    queued("PENDING", R"({"customerId":"OTHER","note":"was OLD1"})");
    queued("PENDING", "not json OLD1");
    // Differs from the old id only in case, which must count as a different customer.
    queued("PENDING", R"({"customerId":"old1"})");

    uploads.reassignCustomerId(QStringLiteral("OLD1"), QStringLiteral("NEW1"));

    const auto customers = db.select<db::Customer>(db.customers());
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0].customerId, u"NEW1");
    EXPECT_TRUE(customers[0].isDirty);
    EXPECT_EQ(customers[0].syncErrorCount, 1);
    EXPECT_THAT(orders(), ElementsAre(uR"(O1 NEW1 {"orderId":"O1","customerId":"NEW1","amount":"5"})",
                                      uR"(O2 NEW1 {"orderId":"O2","customerId":"OTHER","amount":"6"})",
                                      uR"(O3 OTHER {"orderId":"O3","customerId":"OLD1"})"));
    // Whole strings are compared, so the key order and the other fields of a rewritten payload
    // must survive too.
    EXPECT_THAT(queue(), ElementsAre(uR"({"orderId":"O1","customerId":"NEW1","note":"x"})", uR"({"customerId":"NEW1"})",
                                     uR"({"customerId":"OLD1"})", uR"({"customerId":"OTHER","note":"was OLD1"})",
                                     u"not json OLD1", uR"({"customerId":"old1"})"));
    // Exactly one warning is expected, for the row that is not JSON. Such a queue row is skipped
    // and the rename still succeeds.
    EXPECT_THAT(log.warnings(), ElementsAre(u"db queue payload unreadable (customer id rewrite)"));
}

// GHOST is used by an order and a queue row but has no customer row. Without one the rename does
// nothing, and no NEW1 customer appears.
TEST_F(CustomerIdRewriteTest, UnknownOldIdChangesNothing) {
    order("O1", "GHOST", R"({"customerId":"GHOST"})");
    queued("PENDING", R"({"customerId":"GHOST"})");
    uploads.reassignCustomerId(QStringLiteral("GHOST"), QStringLiteral("NEW1"));
    EXPECT_THAT(orders(), ElementsAre(uR"(O1 GHOST {"customerId":"GHOST"})"));
    EXPECT_THAT(queue(), ElementsAre(uR"({"customerId":"GHOST"})"));
    EXPECT_THAT(column(QStringLiteral("SELECT customer_id FROM customers")), ElementsAre(u"OLD1"));
}

TEST_F(CustomerIdRewriteTest, UnreadableStoredDocumentRollsEverythingBack) {
    order("O1", "OLD1", R"({"customerId":"OLD1"})");
    // Valid JSON, but an array and not an object. In a stored order this aborts the rename,
    // whereas an unreadable queue row only logs a warning. O1 is readable, so its unchanged state
    // shows that no partial result is left.
    order("O2", "OLD1", R"(["OLD1"])");
    queued("PENDING", R"({"customerId":"OLD1"})");
    int notices = 0;
    // The single notice expected below is the one delivered on subscribing; a committed rename
    // would add to it.
    Subscription watching = LocalCustomerRepository(db).watchAll().subscribe([&](const auto&) { ++notices; });

    EXPECT_THROW(uploads.reassignCustomerId(QStringLiteral("OLD1"), QStringLiteral("NEW1")),
                 db::CustomerIdRewriteError);
    EXPECT_THAT(column(QStringLiteral("SELECT customer_id FROM customers")), ElementsAre(u"OLD1"));
    EXPECT_THAT(orders(), ElementsAre(uR"(O1 OLD1 {"customerId":"OLD1"})", uR"(O2 OLD1 ["OLD1"])"));
    EXPECT_THAT(queue(), ElementsAre(uR"({"customerId":"OLD1"})"));
    EXPECT_EQ(notices, 1);  // nothing committed, nobody told
}

TEST_F(CustomerIdRewriteTest, IdsWithQuotesAndWildcardsAreMatchedLiterally) {
    const QString odd = QStringLiteral(R"(K'1%"_x)");
    LocalCustomerRepository(db).upsert({.customerId = odd, .customerName = QStringLiteral("Odd")});
    // JSON writes the quote in the id as \", so the stored text differs from the raw id and a
    // search for the unescaped form would miss this row.
    queued("PENDING", R"({"customerId":"K'1%\"_x"})");
    // Differs from the id only where it has an underscore. If that acted as an SQL wildcard, Zx
    // would match _x and this row could be picked up by mistake.
    queued("PENDING", R"({"customerId":"K'1%\"Zx","note":"K'1%\"Zx"})");
    uploads.reassignCustomerId(odd, QStringLiteral("NEW2"));
    EXPECT_THAT(queue(), ElementsAre(uR"({"customerId":"NEW2"})", uR"({"customerId":"K'1%\"Zx","note":"K'1%\"Zx"})"));
    EXPECT_THAT(log.warnings(), IsEmpty());
}

class WalkInLookupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    db::WalkInCustomerLookup lookup{db};

    void SetUp() override {
        LocalCustomerRepository customers(db);
        customers.upsert({.customerId = QStringLiteral("W1"), .customerName = QStringLiteral("Walk-in")});
        customers.upsert({.customerId = QStringLiteral("C1"), .customerName = QStringLiteral("Lan")});
        // Flags W1 alone, leaving C1 as the ordinary customer for the negative cases.
        db.execute(QStringLiteral("UPDATE customers SET is_default = 1 WHERE customer_id = 'W1'"));
    }
    static SaleDocument loan(const char* customerId, int amount, const char* accountId = "A1") {
        SaleDocument document;
        document.accountId = QString::fromUtf8(accountId);
        document.customerId = QString::fromUtf8(customerId);
        document.loanAmount = Decimal(amount);
        return document;
    }
};

TEST_F(WalkInLookupTest, StoredWalkInIdHoldsForItsAccountOrAny) {
    EXPECT_EQ(lookup.storedDefaultCustomerId(QStringLiteral("A1")), u"");
    db.setSetting(QStringLiteral("pos.customer.defaultId"), QStringLiteral(" W9 "));
    // No account is stored beside the id yet, so it holds for any account, and the blanks around
    // W9 are trimmed.
    EXPECT_EQ(lookup.storedDefaultCustomerId(QStringLiteral("A2")), u"W9");
    db.setSetting(QStringLiteral("pos.customer.defaultAccountId"), QStringLiteral("A1"));
    // Once the setting names A1, account A2 gets an empty id. The next line shows that the account
    // passed in is trimmed before comparing.
    EXPECT_EQ(lookup.storedDefaultCustomerId(QStringLiteral("A2")), u"");
    EXPECT_EQ(lookup.storedDefaultCustomerId(QStringLiteral("  A1 ")), u"W9");
}

TEST_F(WalkInLookupTest, StoredFlagComesFromTheCustomerRow) {
    EXPECT_TRUE(lookup.isStoredDefaultCustomer(QStringLiteral(" W1 ")));
    EXPECT_FALSE(lookup.isStoredDefaultCustomer(QStringLiteral("C1")));
    EXPECT_FALSE(lookup.isStoredDefaultCustomer(QStringLiteral("nobody")));
}

TEST_F(WalkInLookupTest, LoansOnTheWalkInCustomerOrNoCustomerAreFound) {
    // No account setting is written, so W9 also counts for the A2 case below.
    db.setSetting(QStringLiteral("pos.customer.defaultId"), QStringLiteral("W9"));
    struct Case {
        const char* why;
        SaleDocument document;
        bool walkIn;
    };
    // C1 is neither flagged nor the stored id, so only the mark on the document can turn this case
    // true.
    SaleDocument markedDefault = loan("C1", 100);
    markedDefault.isDefaultCustomer = true;
    // The first case has no customer either, yet a debt of 0 settles the answer as false. With a
    // debt of 100, an id of two blanks counts as no customer.
    for (const Case& c :
         {Case{"no debt", loan("", 0), false}, Case{"no customer", loan("  ", 100), true},
          Case{"flagged row", loan("W1", 100), true}, Case{"stored walk-in id", loan(" W9", 100), true},
          Case{"walk-in id stored for any account", loan("W9", 100, "A2"), true},
          Case{"marked on the document", markedDefault, true}, Case{"real customer", loan("C1", 100), false}}) {
        EXPECT_EQ(lookup.isWalkInLoanDoc(c.document), c.walkIn) << c.why;
    }
}

TEST(WalkInLookupWithoutDatabase, BlankInputsReadNothing) {
    // A database that cannot open fails every read: these answers need none.
    QTemporaryDir dir;
    // Passes the directory itself as the database path, which SQLite cannot open as a file.
    db::PosDatabase broken(dir.path());
    db::WalkInCustomerLookup lookup(broken);
    EXPECT_FALSE(lookup.isStoredDefaultCustomer(QStringLiteral("   ")));
    SaleDocument paid;
    paid.loanAmount = Decimal(0);
    EXPECT_FALSE(lookup.isWalkInLoanDoc(paid));
    paid.loanAmount = Decimal(5);
    // A debt of 5 makes the lookup read, and the throw proves the database is unusable, so both
    // answers above came without it.
    EXPECT_ANY_THROW(lookup.isWalkInLoanDoc(paid));
}

}  // namespace
}  // namespace vyk::test
