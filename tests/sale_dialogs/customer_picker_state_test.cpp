// The customer picker's state over a real search index, with a timer and a
// server lookup the test drives by hand.
#include <gtest/gtest.h>

#include <coroutine>

#include "application/customer_picker/customer_picker_state.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

// Replaces the real delay: it keeps the callback and the requested length, and nothing runs until
// a test calls fire(). No test has to wait for real time.
class HandTimer : public CustomerPickerTimer {
public:
    void start(int milliseconds, std::function<void()> onTimeout) override {
        delays.push_back(milliseconds);
        _onTimeout = std::move(onTimeout);
    }
    // Dropping the callback is what makes the timer inactive, and a fire() after it does nothing.
    void cancel() override { _onTimeout = nullptr; }
    bool isActive() const override { return bool(_onTimeout); }
    void fire() {
        // The callback is moved out before it runs, so it may call start() again without
        // destroying the function being executed.
        if (auto run = std::move(_onTimeout)) run();
    }
    std::vector<int> delays;

private:
    std::function<void()> _onTimeout;
};

// A server reply held until the test lets it through.
struct HeldPickerReply {
    // Null until the lookup has suspended; answer() checks it before resuming.
    std::coroutine_handle<> waiting{};
    std::vector<Customer> customers{};
};

// The awaiter may be copied on its way in, so it only points at the reply.
struct HeldPickerWait {
    HeldPickerReply* reply;
    // Not being ready makes the lookup suspend each time, even if the customers were already
    // filled in.
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle) { reply->waiting = handle; }
    // Read at the moment of resuming, so the customers must be stored before the handle is
    // resumed.
    std::vector<Customer> await_resume() { return reply->customers; }
};

Customer pickerCustomer(const char* id, const char* name, const char* phone) {
    Customer c;
    c.customerId = QString::fromUtf8(id);
    c.customerName = QString::fromUtf8(name);
    c.customerPhone = QString::fromUtf8(phone);
    c.customerCode = QStringLiteral("KH") + c.customerId;
    return c;
}

// Builds the state over two local customers, a hand-driven timer and a lookup that stays open. A
// server search therefore takes three steps: setQuery() starts the timer, fire() sends the query,
// and answer() delivers the reply.
class CustomerPickerStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        index = CustomerSearchIndex({pickerCustomer("1", "Nguyễn Quốc Hà", "0987654321"),
                                     pickerCustomer("2", "Trần Thị Lan", "0912000111")});
        CustomerPickerSources sources;
        sources.activeIndex = [this] {
            ++indexReads;
            return index;
        };
        sources.lookup = [this](QString query) -> QCoro::Task<std::vector<Customer>> {
            asked << query;
            // Both the fixture and the suspended coroutine own the reply. After resuming, the
            // coroutine uses only this local pointer, so it can still finish when the state and
            // its sources are gone.
            auto reply = std::make_shared<HeldPickerReply>();
            replies.push_back(reply);
            co_return co_await HeldPickerWait{reply.get()};
        };
        auto owned = std::make_unique<HandTimer>();
        // The state takes ownership of the timer, and this raw pointer is valid only as long as
        // the state lives.
        timer = owned.get();
        state = std::make_unique<CustomerPickerState>(std::move(sources), std::move(owned));
    }
    // Delivers the reply to the lookup sent as number i, counted from 0. The resumed coroutine
    // runs inside this call, so its effect can be checked right after it.
    void answer(std::size_t i, std::vector<Customer> customers) {
        replies.at(i)->customers = std::move(customers);
        ASSERT_TRUE(replies.at(i)->waiting);
        replies.at(i)->waiting.resume();
    }
    CustomerSearchIndex index;
    int indexReads = 0;
    QStringList asked;
    std::vector<std::shared_ptr<HeldPickerReply>> replies;
    HandTimer* timer = nullptr;
    std::unique_ptr<CustomerPickerState> state;
};

TEST_F(CustomerPickerStateTest, FiltersLocallyAndEnterPicksTheFirstRow) {
    EXPECT_EQ(state->rows().size(), 2u) << "an empty query lists everyone";
    state->moveCurrent(1);
    EXPECT_EQ(state->currentRow(), 1);
    // Accents and case do not matter: "quoc ha" finds "Nguyễn Quốc Hà".
    state->setQuery(QStringLiteral("quoc ha"));
    ASSERT_EQ(state->rows().size(), 1u);
    EXPECT_EQ(state->currentRow(), 0) << "each filter starts at the first row";
    const auto picked = state->pickCurrent();
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->customerId, QStringLiteral("1"));
    EXPECT_EQ(picked->customerPhone, QStringLiteral("0987654321"));
    // A local match means no delay is started and no server search follows.
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(CustomerPickerStateTest, ShortQueriesNeverAskTheServer) {
    test::LanguageScope english(QStringLiteral("en"));
    state->setQuery(QStringLiteral("zz"));
    EXPECT_FALSE(timer->isActive());
    // Two characters with no match give "not found" at once, with no search announced.
    EXPECT_EQ(state->statusText(), QStringLiteral("Customer not found"));
}

TEST_F(CustomerPickerStateTest, DebouncedOnceAskedAndFoundCustomersListed) {
    test::LanguageScope english(QStringLiteral("en"));
    state->setQuery(QStringLiteral("Pha"));
    // The second query replaces the first while the delay is still running, so "Pha" is not sent.
    state->setQuery(QStringLiteral("Phạm"));
    EXPECT_EQ(state->statusText(), QStringLiteral("Searching the server…"));
    EXPECT_TRUE(asked.isEmpty()) << "nothing is sent before the delay ends";
    ASSERT_EQ(timer->delays.back(), CustomerPickerState::kServerDelayMs);
    timer->fire();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Phạm")}) << "only the query standing when the delay ended";
    EXPECT_EQ(state->statusText(), QStringLiteral("Searching the server…"));
    answer(0, {pickerCustomer("9", "Phạm Văn Minh", "0900000009")});
    ASSERT_EQ(state->rows().size(), 1u);
    // No local customer matches "Phạm", so the row comes from the server's reply.
    EXPECT_EQ(state->customerAt(0).customerId, QStringLiteral("9"));

    // The same query later is not sent again.
    state->setQuery(QStringLiteral("xyz1"));
    timer->fire();
    // An empty reply also counts as an answer and is remembered, which is why the same query
    // starts no timer below. The two queries sent are "Phạm" and "xyz1".
    answer(1, {});
    EXPECT_EQ(state->statusText(), QStringLiteral("Customer not found"));
    state->setQuery(QStringLiteral("xyz1"));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(CustomerPickerStateTest, ALateReplyIsDropped) {
    state->setQuery(QStringLiteral("Võ Thị"));
    timer->fire();
    ASSERT_EQ(asked.size(), 1);
    state->setQuery(QStringLiteral("Lan"));  // now the query matches a local customer
    answer(0, {pickerCustomer("7", "Võ Thị Sáu", "0900000007")});
    EXPECT_TRUE(state->serverRows().empty()) << "the reply belongs to a query no longer typed";
    // Typing a query with a local match ends the search, even though the old lookup was still
    // open.
    EXPECT_FALSE(state->searching());
    ASSERT_EQ(state->rows().size(), 1u);
    EXPECT_EQ(state->customerAt(0).customerId, QStringLiteral("2"));
}

TEST_F(CustomerPickerStateTest, AReplyAfterThePickerClosedTouchesNothing) {
    state->setQuery(QStringLiteral("Võ Thị"));
    timer->fire();
    // Destroys the state while its lookup is still suspended. The reply then resumes a coroutine
    // whose picker is gone, and the test passes if that does no harm.
    state.reset();
    answer(0, {pickerCustomer("7", "Võ Thị Sáu", "0900000007")});
    SUCCEED();
}

TEST_F(CustomerPickerStateTest, GroupsNewNamesAndWalkIn) {
    test::LanguageScope english(QStringLiteral("en"));
    Customer c = pickerCustomer("3", "Hoa", "1");
    // A customer without a category name falls into the walk-in group; a name that is set is
    // trimmed before it is shown.
    EXPECT_EQ(state->groupOf(c), QStringLiteral("Walk-in group"));
    c.customerCategoryName = QStringLiteral("  VIP ");
    EXPECT_EQ(state->groupOf(c), QStringLiteral("VIP"));
    struct Case {
        const char* query;
        std::optional<QString> name;
    };
    // A query of digits, plus, space, dot and dash reads as a phone number and is not offered as a
    // name. Other text is trimmed and kept.
    for (const Case& k : {Case{"", std::nullopt}, Case{"+84 90.1-2", std::nullopt},
                          Case{"  Cô Ba ", QStringLiteral("Cô Ba")}}) {
        state->setQuery(QString::fromUtf8(k.query));
        EXPECT_EQ(state->newCustomerName(), k.name) << k.query;
    }
    const auto walkIn = CustomerPickerState::walkIn();
    EXPECT_TRUE(walkIn.customerId.isEmpty());
    EXPECT_FALSE(walkIn.isDefault);
}

}  // namespace
}  // namespace vyk
