/*
 * Checks the local stores for invoice rule bundles and for customer field values, each on its own
 * temporary SQLite file. Both stores take the time from a clock function that returns a fixture
 * member, so a test moves time by assigning that member and can then expect exact timestamps. Most
 * tests write through the store and compare table rows; some put rows or a trigger in directly to
 * reach states the store's own calls would not produce. Throughout, unreadable or failing input
 * must leave stored rows as they were.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/customer_field_value_rows.h"
#include "data/local/customer_field_value_store.h"
#include "data/local/invoice_rule_rows.h"
#include "data/local/invoice_rule_store.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "pos_fixture.h"
#include "store_test_printers.h"

namespace vyk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Only the version varies between bundles. The version text "off" is the one the test below
// expects isOff() to recognise.
RuleBundle ruleBundle(const char* version) {
    RuleBundle b;
    b.version = QString::fromUtf8(version);
    b.generatedAt = QStringLiteral("2024-03-05 10:00:00");
    return b;
}

class RuleStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    DateTime clock = *DateTime::local(2024, 3, 5, 9, 30, 15);
    // The lambda captures this and reads clock at each call, so a later change to the member
    // applies to the next write. The store must not outlive the fixture.
    db::InvoiceRuleStore rules{db, [this] { return clock; }};
    db::test::LogCapture log;

    std::vector<db::InvoiceRuleBundle> rows() { return db.select<db::InvoiceRuleBundle>(db.invoiceRuleBundles()); }
};

TEST_F(RuleStoreTest, BundlesAreKeptPerAccountAndLocation) {
    rules.storeRuleBundle(QStringLiteral("A1"), QStringLiteral("L1"), ruleBundle("v1"));
    clock = clock.addSeconds(60);
    // Same account and location as the first bundle, so it replaces that row: four writes leave
    // three rows. The fetch time moves with it, from 9:30:15 to 9:31:15.
    rules.storeRuleBundle(QStringLiteral("A1"), QStringLiteral("L1"), ruleBundle("v2"));
    rules.storeRuleBundle(QStringLiteral("A1"), QStringLiteral("L2"), ruleBundle("v1"));
    rules.storeRuleBundle(QStringLiteral("A2"), QStringLiteral("L1"), ruleBundle("off"));

    const auto stored = rows();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].version, u"v2");
    EXPECT_EQ(stored[0].fetchedAt, *DateTime::local(2024, 3, 5, 9, 31, 15));
    // The payload column holds the whole bundle as JSON text, and reading it back restores fields
    // such as generatedAt that are checked below.
    EXPECT_EQ(stored[0].payload, json::dumpString(ruleBundle("v2").toJson()));

    const auto read = rules.storedRuleBundle(QStringLiteral("A1"), QStringLiteral("L1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, u"v2");
    EXPECT_EQ(read->generatedAt, u"2024-03-05 10:00:00");
    EXPECT_TRUE(rules.storedRuleBundle(QStringLiteral("A2"), QStringLiteral("L1"))->isOff());
    EXPECT_FALSE(rules.storedRuleBundle(QStringLiteral("A3"), QStringLiteral("L1")));
    // An empty account or location finds nothing, just like an unknown account.
    EXPECT_FALSE(rules.storedRuleBundle(QString(), QStringLiteral("L1")));
    EXPECT_FALSE(rules.storedRuleBundle(QStringLiteral("A1"), QString()));

    // Returns the number of rows removed, here the L1 and L2 bundles of A1. The bundle of A2 must
    // remain.
    EXPECT_EQ(rules.clearRuleBundles(QStringLiteral("A1")), 2);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].accountId, u"A2");
    EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST_F(RuleStoreTest, UnreadablePayloadReadsAsAbsentAndStays) {
    // Three ways to be unreadable: not JSON at all, JSON that is not an object, and an object
    // whose rules entry is a number.
    for (const char* payload : {"not json", "[1,2]", R"({"rules": 5})"}) {
        // A new capture for each pass, so that exactly one warning is expected per payload and not
        // a growing list.
        db::test::LogCapture capture;
        // Writes the row past the store, which would only save a well-formed bundle. Each pass
        // reuses the same account and location, hence insert or update.
        db.insertOrUpdate(db.invoiceRuleBundles(), db::InvoiceRuleBundlesCompanion::insert(
                                                       QStringLiteral("A1"), QStringLiteral("L1"), QStringLiteral("v"),
                                                       QString::fromUtf8(payload), clock));
        EXPECT_FALSE(rules.storedRuleBundle(QStringLiteral("A1"), QStringLiteral("L1"))) << payload;
        EXPECT_THAT(capture.warnings(), ElementsAre(u"db stored invoice rule bundle unreadable")) << payload;
        // Reading must not delete or repair the bad row.
        EXPECT_EQ(rows().at(0).payload, QString::fromUtf8(payload));
    }
}

class FieldValueStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    DateTime clock = *DateTime::local(2024, 3, 5, 9, 30, 15);
    db::CustomerFieldValueStore values{db, [this] { return clock; }};

    /// "account/customer/field=value@time" of every row.
    QStringList rows() {
        QStringList result;
        for (const auto& row : db.select<db::CustomerFieldValue>(db.customerFieldValues())) {
            result << row.accountId + u'/' + row.customerId + u'/' + row.fieldId + u'=' + row.value + u'@' +
                          (row.updDttm ? row.updDttm->toQDateTime().toString(Qt::ISODate) : QStringLiteral("null"));
        }
        // Sorting the finished strings makes the comparisons independent of the order in which the
        // database returns rows.
        result.sort();
        return result;
    }
};

TEST_F(FieldValueStoreTest, PutWritesOnlyNonEmptyValuesAndReplaceMakesThemTheOnlyOnes) {
    values.putCustomerFieldValues(
        QStringLiteral("A"), QStringLiteral("C1"),
        {{QStringLiteral("tax"), QStringLiteral("123")}, {QStringLiteral("mail"), QStringLiteral("x@y")}});
    clock = clock.addSeconds(5);
    // The empty tax value is ignored: it neither clears nor touches the stored one, so tax keeps
    // 123 and its time of 9:30:15. Only mail gets the new value and 9:30:20.
    values.putCustomerFieldValues(
        QStringLiteral("A"), QStringLiteral("C1"),
        {{QStringLiteral("tax"), QString()}, {QStringLiteral("mail"), QStringLiteral("z@y")}});
    EXPECT_THAT(rows(), ElementsAre(u"A/C1/mail=z@y@2024-03-05T09:30:20", u"A/C1/tax=123@2024-03-05T09:30:15"));

    values.putCustomerFieldValues(QStringLiteral("A"), QStringLiteral("C2"),
                                  {{QStringLiteral("tax"), QStringLiteral("9")}});
    // Replace drops every earlier value of C1, so mail goes as well as tax, whose empty entry is
    // not written back. C2 in the same account is left alone.
    values.replaceCustomerFieldValues(
        QStringLiteral("A"), QStringLiteral("C1"),
        {{QStringLiteral("note"), QStringLiteral("n")}, {QStringLiteral("tax"), QString()}});
    EXPECT_THAT(rows(), ElementsAre(u"A/C1/note=n@2024-03-05T09:30:20", u"A/C2/tax=9@2024-03-05T09:30:20"));
    // An empty set is valid input and removes all values of that customer.
    values.replaceCustomerFieldValues(QStringLiteral("A"), QStringLiteral("C1"), {});
    EXPECT_THAT(rows(), ElementsAre(u"A/C2/tax=9@2024-03-05T09:30:20"));
}

TEST_F(FieldValueStoreTest, StoredValuesUseTheTrimmedIdAndSkipEmptyOnes) {
    values.putCustomerFieldValues(QStringLiteral("A"), QStringLiteral("C1"),
                                  {{QStringLiteral("tax"), QStringLiteral("1")}});
    values.putCustomerFieldValues(QStringLiteral("B"), QStringLiteral("C1"),
                                  {{QStringLiteral("tax"), QStringLiteral("2")}});
    // Inserted directly because the put call skips empty values. The read must leave it out.
    db.insert(db.customerFieldValues(),
              db::CustomerFieldValuesCompanion::insert(QStringLiteral("A"), QStringLiteral("C1"),
                                                       QStringLiteral("blank"), QString()));
    const QHash<QString, QString> stored =
        values.storedCustomerFieldValues(QStringLiteral("A"), QStringLiteral("  C1 "));
    EXPECT_EQ(stored, (QHash<QString, QString>{{QStringLiteral("tax"), QStringLiteral("1")}}));
    EXPECT_TRUE(values.storedCustomerFieldValues(QString(), QStringLiteral("C1")).isEmpty());
    EXPECT_TRUE(values.storedCustomerFieldValues(QStringLiteral("A"), QStringLiteral("   ")).isEmpty());

    // The count is 2 because it includes the blank row that reads hide. Account B keeps its value
    // for the same customer id.
    EXPECT_EQ(values.clearCustomerFieldValues(QStringLiteral("A")), 2);
    EXPECT_THAT(rows(), ElementsAre(u"B/C1/tax=2@2024-03-05T09:30:15"));
}

TEST_F(FieldValueStoreTest, AChangePageIsAppliedInOrderAndAtomically) {
    values.putCustomerFieldValues(QStringLiteral("A"), QStringLiteral("C1"),
                                  {{QStringLiteral("tax"), QStringLiteral("1")},
                                   {QStringLiteral("mail"), QStringLiteral("m")},
                                   {QStringLiteral("note"), QStringLiteral("n")}});
    using Change = CustomerFieldValueChange;
    // One page mixing every kind of change. Tax is overwritten with its trimmed time; mail goes
    // because deleted wins over the value given; note goes because its new value is empty. The two
    // changes lacking a customer or field id are skipped without failing the page. An unreadable
    // time such as "yesterday" still stores the value, with a null time.
    values.applyCustomerFieldValueChanges(
        QStringLiteral("A"),
        {Change{.customerId = QStringLiteral("C1"),
                .fieldId = QStringLiteral("tax"),
                .value = QStringLiteral("2"),
                .updDttm = QStringLiteral(" 2024-04-01 08:15:30 ")},
         Change{.customerId = QStringLiteral("C1"),
                .fieldId = QStringLiteral("mail"),
                .value = QStringLiteral("kept?"),
                .deleted = true},
         Change{.customerId = QStringLiteral("C1"), .fieldId = QStringLiteral("note"), .value = QString()},
         Change{.customerId = QString(), .fieldId = QStringLiteral("tax"), .value = QStringLiteral("x")},
         Change{.customerId = QStringLiteral("C2"), .fieldId = QString(), .value = QStringLiteral("x")},
         Change{.customerId = QStringLiteral("C2"),
                .fieldId = QStringLiteral("tax"),
                .value = QStringLiteral("7"),
                .updDttm = QStringLiteral("yesterday")},
         Change{.customerId = QStringLiteral("C3"),
                .fieldId = QStringLiteral("tax"),
                .value = QStringLiteral("8"),
                .updDttm = QStringLiteral("2024-04-01T01:00:00Z")}});
    // The time ending in Z is converted to local time: 01:00 UTC becomes 08:00, so this
    // expectation rests on a local zone seven hours ahead of UTC.
    EXPECT_THAT(rows(),
                ElementsAre(u"A/C1/tax=2@2024-04-01T08:15:30", u"A/C2/tax=7@null", u"A/C3/tax=8@2024-04-01T08:00:00"));

    // A failing statement half way through undoes the whole page.
    db.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON customer_field_values "
                       "WHEN NEW.customer_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The delete of C1's tax comes first and would succeed by itself; the trigger then refuses the
    // second change. Finding tax still there afterwards shows that both ran in one transaction.
    EXPECT_THROW(
        values.applyCustomerFieldValueChanges(
            QStringLiteral("A"),
            {Change{.customerId = QStringLiteral("C1"), .fieldId = QStringLiteral("tax"), .deleted = true},
             Change{
                 .customerId = QStringLiteral("bad"), .fieldId = QStringLiteral("tax"), .value = QStringLiteral("1")}}),
        db::SqlError);
    EXPECT_THAT(rows(),
                ElementsAre(u"A/C1/tax=2@2024-04-01T08:15:30", u"A/C2/tax=7@null", u"A/C3/tax=8@2024-04-01T08:00:00"));
}

TEST_F(FieldValueStoreTest, ChangeTimesReadDateAndOptionalTime) {
    // A date alone means local midnight, and a time without seconds, as in the next check, means
    // second zero.
    EXPECT_EQ(db::CustomerFieldValueStore::changeTime(QStringLiteral("2024-04-01")), DateTime::local(2024, 4, 1));
    EXPECT_EQ(db::CustomerFieldValueStore::changeTime(QStringLiteral("2024-04-01 08:15")),
              DateTime::local(2024, 4, 1, 8, 15));
    EXPECT_FALSE(db::CustomerFieldValueStore::changeTime(QStringLiteral("   ")));
    // Day-first dates are refused instead of being guessed at; blank text likewise gives no time.
    EXPECT_FALSE(db::CustomerFieldValueStore::changeTime(QStringLiteral("01/04/2024")));
}

}  // namespace
}  // namespace vyk::test
