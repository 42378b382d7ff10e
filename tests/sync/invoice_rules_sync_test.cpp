// The invoice-rule bundle pull, the custom-field value pull and one
// customer's values, with in-memory gateways on a real database file.
#include <QCoro/QCoroTimer>

#include "data/local/customer_field_value_store.h"
#include "data/local/invoice_rule_store.h"
#include "data/sync/customer_field_values_repo.h"
#include "data/sync/customer_field_values_sync.h"
#include "data/sync/invoice_rules_sync.h"
#include "domain/custom_fields/custom_field_def.h"
#include "domain/gateway/customer_field_values_gateway.h"
#include "domain/gateway/invoice_rules_gateway.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

using std::chrono::milliseconds;

class MemoryRules : public InvoiceRulesGateway {
public:
    // Called at each fetch, so a test changes the answer between refreshes. A throw in it comes
    // out of the awaited task, which is how an outage is played. It must be set before the first
    // fetch.
    std::function<RuleBundle()> answer;
    QCoro::Task<RuleBundle> fetchBundle(PosIdentity) override { co_return answer(); }
};

// Serves scripted pages and records the since of each request, so the length of sinceAsked doubles
// as the request counter.
class MemoryValues : public CustomerFieldValuesGateway {
public:
    std::vector<CustomerFieldValuesPage> pages;  ///< the last one repeats
    std::vector<std::optional<QString>> sinceAsked;
    // Gets the zero-based number of the request, after it was recorded; throwing makes that page
    // fail.
    std::function<void(int)> failure;
    QHash<QString, QString> customerValues;
    milliseconds customerDelay{0};

    QCoro::Task<QHash<QString, QString>> fetchCustomerValues(QString) override {
        // Without a delay the coroutine does not suspend, so the answer is there at once.
        if (customerDelay.count() > 0) co_await QCoro::sleepFor(customerDelay);
        co_return copyOf(customerValues);
    }
    QCoro::Task<CustomerFieldValuesPage> fetchCustomerValueChanges(std::optional<QString>, std::int64_t,
                                                                   std::optional<QString> since) override {
        // Taken before the push, so the first request is 0. Clearing sinceAsked therefore restarts
        // both the page list and the numbering that failure sees.
        const int index = static_cast<int>(sinceAsked.size());
        sinceAsked.push_back(since);
        if (failure) failure(index);
        // Past the end the last page is served again: with one page, request 399 still gets page
        // 0. pages must not be empty, or at() throws.
        CustomerFieldValuesPage page =
            pages.at(std::min<std::size_t>(static_cast<std::size_t>(index), pages.size() - 1));
        co_return page;
    }
};

// Tests tell bundles apart by version alone; the version "off" is the one the sync treats as
// switched off.
RuleBundle bundle(const QString& version) {
    RuleBundle b;
    b.version = version;
    CustomFieldDef field;
    field.customFieldId = QStringLiteral("F1");
    field.targetType = QStringLiteral("customer");
    field.fieldName = QStringLiteral("Tax code");
    b.fields.push_back(field);
    return b;
}

class InvoiceRulesSyncTest : public PullFixture {
protected:
    // Without a gateway the sync gets a null pointer. Each onBundle call is appended to published,
    // with nullopt for a cleared bundle, and featureOn is read at call time.
    std::shared_ptr<InvoiceRulesSync> makeRules(bool withGateway = true) {
        return std::make_shared<InvoiceRulesSync>(InvoiceRulesSync::Dependencies{
            .database = database,
            .gateway = withGateway ? rules : nullptr,
            .identityOf = [this] { return identity; },
            .featureEnabled = [this] { return featureOn; },
            .onBundle = [this](const std::optional<RuleBundle>& b) { published.push_back(b); }});
    }
    std::shared_ptr<CustomerFieldValuesSync> makeValues() {
        return std::make_shared<CustomerFieldValuesSync>(
            CustomerFieldValuesSync::Dependencies{.database = database,
                                                  .gateway = values,
                                                  .identityOf = [this] { return identity; },
                                                  .featureEnabled = [this] { return featureOn; }});
    }
    // Reads the store directly, so it shows what was saved and not what a refresh returned.
    std::optional<RuleBundle> stored(const QString& location = QStringLiteral("L1")) {
        return db::InvoiceRuleStore(*database).storedRuleBundle("acc", location);
    }

    std::shared_ptr<MemoryRules> rules = std::make_shared<MemoryRules>();
    std::shared_ptr<MemoryValues> values = std::make_shared<MemoryValues>();
    bool featureOn = true;
    std::vector<std::optional<RuleBundle>> published;
};

TEST_F(InvoiceRulesSyncTest, BundleIsStoredSwitchedOffOrKeptWhenOffline) {
    rules->answer = [] { return bundle("v1"); };
    auto sync = makeRules();
    ASSERT_TRUE(awaitTask(sync->refresh()).value->has_value());
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->version, QStringLiteral("v1"));

    // Unreachable: the stored bundle stays in force and is published again.
    LogLines log;
    rules->answer = []() -> RuleBundle { throw offlineError(); };
    // Emptied so that the single entry expected below can only come from the offline refresh.
    published.clear();
    const auto offline = awaitTask(sync->refresh());
    ASSERT_TRUE(offline.value->has_value());
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]->version, QStringLiteral("v1"));
    EXPECT_TRUE(log.has("warn sync: invoice rules pull offline: connectionError"));

    // "off" removes the account's bundles of every store.
    db::InvoiceRuleStore(*database).storeRuleBundle("acc", "L2", bundle("v1"));
    // L2 was put in the store by hand and not pulled, so its removal shows that the clearing
    // reaches beyond the location just refreshed.
    rules->answer = [] { return bundle("off"); };
    EXPECT_FALSE(awaitTask(sync->refresh()).value->has_value());
    EXPECT_FALSE(stored().has_value());
    EXPECT_FALSE(stored("L2").has_value());
    EXPECT_FALSE(published.back().has_value());

    // No gateway (an older back end) clears too.
    db::InvoiceRuleStore(*database).storeRuleBundle("acc", "L1", bundle("v1"));
    EXPECT_FALSE(awaitTask(makeRules(false)->refresh()).value->has_value());
    EXPECT_FALSE(stored().has_value());
}

TEST_F(InvoiceRulesSyncTest, ValuePullMovesItsSinceOnlyAfterTheLastPage) {
    const QString key = CustomerFieldValuesSync::sinceKey("acc");
    values->pages = {CustomerFieldValuesPage{
        .items = {{.customerId = "C1", .fieldId = "F1", .value = "X", .updDttm = "2026-03-01 10:00:00"},
                  {.customerId = "C2", .fieldId = "F1", .value = "Y"}},
        .nextCursor = "",
        .serverTime = "2026-03-01 10:05:00"}};
    auto sync = makeValues();
    // Counts the items applied, including C2, which has no update time.
    EXPECT_EQ(*awaitTask(sync->refresh()).value, 2);
    // The new since is the server's own time, 10:05:00, not the 10:00:00 of the newest item.
    EXPECT_EQ(database->getSetting(key), QStringLiteral("2026-03-01 10:05:00"));
    // Nothing was pulled before, so the first request carries no since and asks for everything.
    EXPECT_FALSE(values->sinceAsked[0].has_value());

    // The next pull asks from there; a deletion removes the stored value.
    values->pages = {CustomerFieldValuesPage{.items = {{.customerId = "C1", .fieldId = "F1", .deleted = true}},
                                             .serverTime = "2026-03-01 11:00:00"}};
    // A deletion counts as an applied item too.
    EXPECT_EQ(*awaitTask(sync->refresh()).value, 1);
    EXPECT_EQ(values->sinceAsked[1], QStringLiteral("2026-03-01 10:05:00"));
    EXPECT_TRUE(db::CustomerFieldValueStore(*database).storedCustomerFieldValues("acc", "C1").isEmpty());

    // 400 pages with a cursor still given stop the pull; since stays.
    LogLines log;
    values->sinceAsked.clear();
    values->pages = {CustomerFieldValuesPage{.items = {{.customerId = "C3", .fieldId = "F1", .value = "Z"}},
                                             .nextCursor = "more",
                                             .serverTime = "2026-03-02 00:00:00"}};
    // 400 pages of one item each give 400, although it is the same item each time.
    EXPECT_EQ(*awaitTask(sync->refresh()).value, 400);
    EXPECT_EQ(values->sinceAsked.size(), 400u);
    // Still the time of the previous pull, not 2026-03-02: moving it on would leave out for good
    // the changes on pages that were not read.
    EXPECT_EQ(database->getSetting(key), QStringLiteral("2026-03-01 11:00:00"));
    EXPECT_TRUE(log.has("warn sync: customer field values pull: too many pages"));

    // A failed page gives -1 and keeps what was applied.
    values->failure = [](int index) {
        // Request 0 succeeds, so one page has been applied before the second one fails.
        if (index == 1) throw std::runtime_error("down");
    };
    // Restarts the numbering at 0. With the 400 earlier entries left in place, index 1 would not
    // come up and the pull would not fail.
    values->sinceAsked.clear();
    EXPECT_EQ(*awaitTask(sync->refresh()).value, -1);

    // Feature off: the account's values and since go.
    values->failure = nullptr;
    featureOn = false;
    // The same -1 as for a failed page, so the number alone does not tell a switched-off feature
    // from an error.
    EXPECT_EQ(*awaitTask(sync->refresh()).value, -1);
    // Since has to go together with the values: if it stayed, a pull after switching back on would
    // ask only for later changes and not bring the removed values back.
    EXPECT_EQ(database->getSetting(key), QString());
    EXPECT_TRUE(db::CustomerFieldValueStore(*database).storedCustomerFieldValues("acc", "C3").isEmpty());
}

TEST_F(InvoiceRulesSyncTest, LoadFallsBackToStoredValuesWhenTheServerIsSlow) {
    db::CustomerFieldValueStore(*database).putCustomerFieldValues("acc", "C1", {{"F1", "stored"}});
    values->customerValues = {{"F1", "live"}};
    // The last argument limits the wait for the server to 100 ms.
    auto repo = std::make_shared<CustomerFieldValuesRepo>(database, "acc", values, milliseconds(100));
    // The blanks around the id are trimmed. The live answer wins over "stored" and also replaces
    // it in the store, which the fallback below relies on.
    EXPECT_EQ(awaitTask(repo->load(" C1 ")).value->value("F1"), QStringLiteral("live"));

    LogLines log;
    values->customerValues = {{"F1", "late"}};
    values->customerDelay = milliseconds(400);  // four times the limit
    // The limit passes before the answer comes, so this is the value kept by the load above, not
    // "late".
    EXPECT_EQ(awaitTask(repo->load("C1")).value->value("F1"), QStringLiteral("live"));
    EXPECT_EQ(log.lines().filter("customer field values read: fallback local (").size(), 1);
    // The late answer was not cancelled: it is stored when it comes.
    for (int i = 0; i < 100; ++i) {
        // The answer is due about 300 ms after load() gave up; up to 100 rounds of 10 ms wait for
        // it, and the check after the loop decides.
        if (db::CustomerFieldValueStore(*database).storedCustomerFieldValues("acc", "C1").value("F1") == "late") break;
        pause(milliseconds(10));
    }
    EXPECT_EQ(awaitTask(repo->stored("C1")).value->value("F1"), QStringLiteral("late"));
    EXPECT_TRUE(awaitTask(repo->stored("   ")).value->isEmpty());
    // The gateway answers for whatever id it is given, so an empty result shows that its values
    // are not taken for a blank id.
    EXPECT_TRUE(awaitTask(repo->load("   ")).value->isEmpty());

    settle(repo->remember("C2", {{"F1", "typed"}, {"F2", ""}}));
    // Two values were given but F2 is empty, so only F1 is kept.
    EXPECT_EQ(awaitTask(repo->stored("C2")).value->size(), 1);
}

TEST(CustomerFieldLines, FollowTheDefinitionsAndSkipEmptyValues) {
    std::vector<CustomFieldDef> fields(3);
    fields[0].customFieldId = "B";
    fields[0].fieldName = "Second";
    fields[1].customFieldId = "A";
    fields[1].fieldName = "First";
    fields[2].customFieldId = "C";
    fields[2].fieldName = "Empty";
    // Lines come in the order of the definitions, B before A, and not in the order of the values
    // or ids. C has a definition but an empty value and gives no line.
    const QStringList lines = customerFieldLines(fields, {{"A", "1"}, {"B", "two"}, {"C", ""}});
    EXPECT_EQ(lines, QStringList({"Second: two", "First: 1"}));
}

}  // namespace
}  // namespace vyk::test
