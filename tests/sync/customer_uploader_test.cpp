/*
 * Pushes locally changed customers in batches, with a scripted gateway in place of the service. A
 * test stores dirty rows, pushes, and compares the batches that the gateway recorded with the
 * flags and error counts left in the database. The uploaders share the fixture's identity and
 * util, so changing those between pushes signs out, goes offline or holds a push midway. Recorded
 * batches pile up during a test until it clears them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/local/customer_upload_store.h"
#include "data/remote/http_error.h"
#include "data/repositories/local_customer_repository.h"
#include "engine_fixture.h"

namespace vyk::test {
namespace {

/// Answers each batch from a script: created for every customer by default.
class MemoryCustomerUploadGateway : public CustomerUploadGateway {
public:
    // Customer ids of each call in the order sent. A batch is noted before the scripted failure,
    // so a failed one is counted too.
    std::vector<std::vector<QString>> batches;
    std::map<QString, CustomerUploadStatus> statuses;  ///< answers other than created
    std::set<QString> unanswered;
    int failOnBatch = 0;  ///< 1-based; 0 never

    QCoro::Task<std::map<QString, CustomerUploadResult>> createCustomers(PosIdentity,
                                                                         std::vector<Customer> customers) override {
        std::vector<QString> ids;
        for (const auto& c : customers) ids.push_back(c.customerId);
        batches.push_back(ids);
        // The batch is already in the list, so the size is at least 1 and a value of 0 can never
        // match. The throw happens inside a coroutine and reaches the caller as the error of the
        // awaited task.
        if (static_cast<int>(batches.size()) == failOnBatch)
            throw HttpError(HttpErrorKind::connectionError, QStringLiteral("down"), HttpRequest{});
        std::map<QString, CustomerUploadResult> answers;
        for (const QString& id : ids) {
            // Leaves the customer out of the reply altogether, which differs from an answer that
            // says invalid.
            if (unanswered.contains(id)) continue;
            const auto status = statuses.find(id);
            answers[id] = {id, status == statuses.end() ? CustomerUploadStatus::created : status->second};
        }
        co_return answers;
    }
    Json customerJson(const Customer&) const override { return Json(); }
    std::map<QString, CustomerUploadResult> parseResults(const Json&) const override { return {}; }
};

class CustomerUploaderTest : public EngineFixture {
protected:
    // Stores customers numbered from `first`: addDirty(100, 251) writes C251 to C350. Padding to
    // three digits keeps text order equal to number order up to 999.
    void addDirty(int count, int first = 1) {
        LocalCustomerRepository repository(*database);
        for (int i = first; i < first + count; ++i) {
            repository.upsert({.customerId = QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')),
                               .customerName = QStringLiteral("Khách %1").arg(i)});
        }
    }
    // Gives a new uploader each time, so whatever has to last from one push to the next, such as
    // the error count, cannot live in the uploader object.
    std::shared_ptr<CustomerUploader> uploader() {
        return std::make_shared<CustomerUploader>(CustomerUploader::Dependencies{
            .database = database,
            .gateway = gateway,
            .util = util,
            .identityOf = [this] { return identity; },
            .genId = [](const QString& prefix) { return prefix + QStringLiteral("-NEW"); }});
    }
    CustomerPushResult pushDirty(int batches = 1) {
        auto done = awaitTask(uploader()->pushDirty(batches));
        EXPECT_TRUE(done.finished);
        return done.value.value_or(CustomerPushResult{});
    }
    std::int64_t dirtyCount() { return db::CustomerUploadStore(*database).countDirtyCustomers(); }

    std::shared_ptr<MemoryCustomerUploadGateway> gateway = std::make_shared<MemoryCustomerUploadGateway>();
};

TEST_F(CustomerUploaderTest, BatchesOfAHundredNewestFirst) {
    addDirty(250);
    EXPECT_EQ(pushDirty(1), CustomerPushResult::doneResult());
    ASSERT_EQ(gateway->batches.size(), 1u);
    EXPECT_EQ(gateway->batches[0].size(), 100u);
    // The highest number was stored last and goes out first. One batch of 100 out of 250 leaves
    // 150 dirty.
    EXPECT_EQ(gateway->batches[0].front(), QStringLiteral("C250"));
    EXPECT_EQ(dirtyCount(), 150);

    gateway->batches.clear();
    addDirty(100, 251);  // 250 dirty in all
    // The 150 left over and the 100 new ones fill two whole batches and a rest of 50.
    pushDirty(3);
    std::vector<std::size_t> sizes;
    for (const auto& batch : gateway->batches) sizes.push_back(batch.size());
    EXPECT_THAT(sizes, ::testing::ElementsAre(100u, 100u, 50u));
    EXPECT_EQ(dirtyCount(), 0);
}

TEST_F(CustomerUploaderTest, OutcomesPerCustomer) {
    addDirty(4);
    gateway->statuses[QStringLiteral("C002")] = CustomerUploadStatus::idConflict;
    gateway->statuses[QStringLiteral("C003")] = CustomerUploadStatus::invalid;
    gateway->unanswered.insert(QStringLiteral("C004"));
    pushDirty();
    const auto rows = database->rawSelect(
        QStringLiteral("SELECT customer_id, is_dirty, sync_error_count FROM customers ORDER BY customer_id"));
    QStringList seen;
    for (const auto& row : rows) {
        seen << QStringLiteral("%1 %2 %3")
                    .arg(*row.text(u"customer_id"))
                    .arg(*row.integer(u"is_dirty"))
                    .arg(*row.integer(u"sync_error_count"));
    }
    // The created C001 becomes clean. The conflicting C002 gets a new id and stays dirty without
    // an error, ready for the next push. The refused C003 and the unanswered C004 stay dirty with
    // one error each. The new id sorts first because digits come before letters.
    EXPECT_THAT(seen, ::testing::ElementsAre(QStringLiteral("7-NEW 1 0"), QStringLiteral("C001 0 0"),
                                             QStringLiteral("C003 1 1"), QStringLiteral("C004 1 1")));
}

TEST_F(CustomerUploaderTest, FailedSecondBatchLeavesItAndTheThirdUntouched) {
    addDirty(250);
    // The first hundred stay sent, so 250 - 100 = 150 remain dirty, and the third batch is not
    // tried after the failure.
    gateway->failOnBatch = 2;
    EXPECT_TRUE(pushDirty(3).offline);
    EXPECT_EQ(gateway->batches.size(), 2u);
    EXPECT_EQ(dirtyCount(), 150);
}

TEST_F(CustomerUploaderTest, SignedOutOrOfflineSendsNothing) {
    addDirty(3);
    identity.accountId.clear();
    EXPECT_TRUE(pushDirty().idle);
    // Signed in again, so that the next push gets past the identity check and stops at being
    // offline.
    identity.accountId = QStringLiteral("X");
    util->online = false;
    EXPECT_TRUE(pushDirty().offline);
    EXPECT_TRUE(gateway->batches.empty());
}

TEST_F(CustomerUploaderTest, RefusedFiveTimesRestsUntilAManualRetry) {
    addDirty(1);
    gateway->statuses[QStringLiteral("C001")] = CustomerUploadStatus::invalid;
    // Every refusal raises the stored error count by one. After five the customer is passed over,
    // so six pushes make five batches.
    for (int i = 0; i < 6; ++i) pushDirty();
    EXPECT_EQ(gateway->batches.size(), 5u);
    gateway->statuses.clear();
    // The uploader is set before the engine is made. The gateway now answers created, so the
    // manual retry sends a sixth batch and the row becomes clean.
    customers = uploader();
    engine = makeEngine();
    push(true, true);
    EXPECT_EQ(gateway->batches.size(), 6u);
    EXPECT_EQ(dirtyCount(), 0);
}

TEST_F(CustomerUploaderTest, SecondUploadWhileOneRunsIsBusy) {
    addDirty(1);
    // A QCoro task starts running when it is called, so the closed gate holds the first push
    // midway while the second is refused as busy. The two use different uploader objects.
    util->gate.close();
    auto first = uploader()->pushDirty();
    EXPECT_TRUE(awaitTask(uploader()->pushDirty()).value->busy);
    util->gate.open();
    EXPECT_EQ(*awaitTask(std::move(first)).value, CustomerPushResult::doneResult());
}

}  // namespace
}  // namespace vyk::test
