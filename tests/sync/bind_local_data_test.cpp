// Binding the local customers, walk-in customer and promotions to a session.
#include "data/sync/bind_local_data.h"
#include "data/local/customer_rows.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

// Each test binds one database to pairs of account and location, then reads the rows and settings
// left behind. Customers belong to the account and promotions to the location, so the two are
// checked apart.
class BindLocalDataTest : public PullFixture {
protected:
    // Waits for the binding to finish and reports its error text. The ASSERT macros leave only
    // this helper, so a test goes on after a failed bind.
    void bind(const QString& account, const QString& location, std::optional<QString> last = std::nullopt) {
        const auto done = settle(bindLocalDataToSession(database, account, location, std::move(last)));
        ASSERT_TRUE(done.finished);
        ASSERT_FALSE(done.error) << syncErrorOf(done).toStdString();
    }
    void addCustomer(const QString& id, bool dirty) {
        database->execute("INSERT INTO customers (customer_id, customer_name, is_dirty) VALUES (?, ?, ?)",
                          {id, QStringLiteral("name ") + id, std::int64_t{dirty ? 1 : 0}});
    }
    void addPromotion(const QString& id) {
        database->execute(
            "INSERT INTO promotion_programs (promotion_id, discount_type, object_type, begin_date, "
            "end_date, begin_time, end_time) VALUES (?, '1', '0', '', '', '', '')",
            {id});
    }
};

TEST_F(BindLocalDataTest, AccountSwitchStashesUnsentCustomersAndRestoresThemLater) {
    LogLines log;
    bind("A", "L1");
    EXPECT_TRUE(log.lines().isEmpty());  // nothing to rebind on a fresh terminal
    for (const char* id : {"A1", "A2", "A3"}) addCustomer(id, true);
    addCustomer("A-clean", false);
    // Set before B is ever bound, so the check after the switch shows that rebinding clears the
    // new account's marker.
    database->setSetting(MasterDataSync::customerMarkerKey("B"), "2026-01-01T00:00:00.000");
    database->setSetting("pos.customer.defaultName", "A's walk-in");

    // Of four customers the three dirty ones go into a stash keyed by A and the clean one is
    // dropped, hence 3 and not 4 in the log line.
    bind("B", "L9");
    EXPECT_EQ(count("customers"), 0);
    EXPECT_FALSE(database->getSetting(MasterDataSync::customerMarkerKey("B")).has_value());
    EXPECT_TRUE(database->getSetting("customers.stash.A").has_value());
    EXPECT_EQ(database->getSetting("customers.ownerAccountId"), QStringLiteral("B"));
    EXPECT_EQ(database->getSetting("pos.customer.defaultName"), QString());
    EXPECT_EQ(database->getSetting("pos.customer.defaultAccountId"), QStringLiteral("B"));
    EXPECT_TRUE(log.has("info sync: customers rebound to account B (was A, 3 unsynced kept aside)"));

    // B1 is clean, so it vanishes on the way back and the count of 3 is A1 to A3 alone.
    addCustomer("B1", false);
    bind("A", "L1");
    EXPECT_EQ(count("customers"), 3);
    // The restored rows must still be dirty, or they would no longer count as unsent.
    EXPECT_EQ(count("customers", "is_dirty = 1 AND customer_id LIKE 'A%'"), 3);
    EXPECT_FALSE(database->getSetting("customers.stash.A").has_value());

    // The same account again changes nothing but the owner.
    bind("A", "L1");
    EXPECT_EQ(count("customers"), 3);
}

TEST_F(BindLocalDataTest, UnknownPreviousOwnerKeepsTheUnsentCustomers) {
    LogLines log;
    addCustomer("X1", true);
    addCustomer("X2", false);
    // With no owner setting and markers for two accounts, the former owner is logged as a question
    // mark.
    database->setSetting(MasterDataSync::customerMarkerKey("P"), "x");
    database->setSetting(MasterDataSync::customerMarkerKey("Q"), "x");
    bind("R", "L1");
    // The unsent X1 stays in the table itself, while the clean X2 goes.
    EXPECT_EQ(count("customers"), 1);
    EXPECT_EQ(count("customers", "customer_id = 'X1'"), 1);
    EXPECT_TRUE(log.has("info sync: customers rebound to account R (was ?, 1 unsynced kept aside)"));
}

TEST_F(BindLocalDataTest, StoreSwitchDropsPromotionsOnlyAndEmptyIdsChangeNothing) {
    bind("A", "L1");
    addCustomer("A1", false);
    addPromotion("K1");
    bind("A", "L1");
    EXPECT_EQ(count("promotion_programs"), 1);
    // Same account, new location: K1 is dropped and the clean customer stays.
    bind("A", "L2");
    EXPECT_EQ(count("promotion_programs"), 0);
    EXPECT_EQ(count("customers"), 1);
    EXPECT_EQ(database->getSetting("promotions.ownerLocationId"), QStringLiteral("L2"));

    // Without an owner setting the last location decides.
    addPromotion("K2");
    database->setSetting("promotions.ownerLocationId", "");
    // The blank owner setting counts as none, and the last location L2 equals the one being bound,
    // so K2 survives.
    bind("A", "L2", QStringLiteral("L2"));
    EXPECT_EQ(count("promotion_programs"), 1);

    // If either id is empty nothing is rebound, and the owner stays L2.
    bind("", "L3");
    bind("A", "");
    EXPECT_EQ(count("promotion_programs"), 1);
    EXPECT_EQ(database->getSetting("promotions.ownerLocationId"), QStringLiteral("L2"));
}

TEST_F(BindLocalDataTest, AnUnreadableStashIsLoggedAndSkipped) {
    LogLines log;
    // This parses as JSON but holds numbers instead of customers. The bind must still finish
    // without an error, restoring nothing and logging once.
    database->setSetting("customers.stash.A", "[1, 2]");
    bind("A", "L1");
    EXPECT_EQ(count("customers"), 0);
    EXPECT_EQ(log.lines().filter("customer stash unreadable").size(), 1);
}

}  // namespace
}  // namespace vyk::test
