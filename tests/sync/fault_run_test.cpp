/*
 * Runs the engine over real HTTP against a fake service whose faults follow a seeded random
 * sequence. Each round drains what is due, signs in again if the engine asks for it, and moves the
 * clock on so that waiting rows fall due. The loop ends when no row is unsettled or after 300
 * rounds, and the store's counters then show whether resending created duplicates.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine_fixture.h"
#include "http_upload_stack.h"
#include "support/fake_invoice_store.h"
#include "support/fake_web_service.h"

namespace vyk::test {
namespace {

using Fault = FakeInvoiceStore::Fault;

/// A few thousand invoices drained while the service fails in every way it
/// can, some failures after it stored the invoice: in the end each invoice is
/// on the server exactly once and every queue row is settled.
class FaultRunTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The short time-out turns a stalled reply into a failure soon enough for a long run.
        stack = std::make_unique<HttpUploadStack>(service.url(), std::chrono::milliseconds(300));
    }

    FakeWebService service;
    FakeInvoiceStore store{service};
    std::unique_ptr<HttpUploadStack> stack;
};

TEST_F(FaultRunTest, EveryInvoiceReachesTheServerExactlyOnce) {
    constexpr int kInvoices = 2000;
    std::mt19937 random(17);
    store.faults = [&random](int number) {
        // Hits 200 to 214, 600 to 614 and so on, without drawing a random number.
        if (number % 400 >= 200 && number % 400 < 215) return Fault::unauthorized;  // a storm of 401s
        // Of the rolls 0 to 99, 0 to 2 give a server error, 3 a stall, 4 and 5 a drop, 6 and 7 a
        // malformed reply; the other 92 pass.
        const int roll = static_cast<int>(random() % 100);
        if (roll < 3) return Fault::serverError;
        if (roll < 4) return Fault::stallAfterStore;
        if (roll < 6) return Fault::dropAfterStore;
        if (roll < 8) return Fault::malformedAfterStore;
        return Fault::none;
    };
    store.refreshes = [](int number) { return number % 3 != 0; };

    // The engine of this run speaks HTTP for invoices.
    engine.reset();
    SyncEngine::Dependencies deps;
    deps.database = database;
    deps.orders = orders;
    deps.invoices = stack->invoices;
    deps.util = stack->ping;
    deps.sessions = sessions;
    deps.identityOf = [this] { return identity; };
    deps.userNameOf = [this] { return user; };
    deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
    deps.interval = std::chrono::hours(1);
    deps.genId = [this] { return QStringLiteral("NEW%1").arg(++ids); };
    deps.clock = [this] { return clock; };
    std::mt19937 spreadRandom(5);
    // Refers to a local of this test, so the engine must not drain once the body has returned.
    deps.spread = [&spreadRandom] { return std::uniform_real_distribution<double>(-1, 1)(spreadRandom); };
    engine = SyncEngine::create(std::move(deps));

    for (int i = 0; i < kInvoices; ++i) {
        queue(SyncType::kInvoice, document(QStringLiteral("I%1").arg(i, 5, 10, QLatin1Char('0')),
                                           QStringLiteral("BL.250131.7.%1").arg(i + 1, 5, 10, QLatin1Char('0'))));
    }

    int unsettled = kInvoices;
    for (int round = 0; round < 300 && unsettled > 0; ++round) {
        // From round 150 on, rows already marked as failed are retried too.
        const bool manual = round >= 150;
        const SyncPushResult result = push(true, manual);
        if (result.authRequired) *stack->token = QStringLiteral("signed-in-again-%1").arg(round);
        clock = clock.addSeconds(1000);  // past every back-off
        // A missing count becomes -1, which ends the loop but still fails the check for 0.
        unsettled = static_cast<int>(
            database->rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM sync_queue WHERE sync_status <> 'SUCCESS'"))
                .front()
                .integer(u"n")
                .value_or(-1));
    }

    EXPECT_EQ(unsettled, 0);
    EXPECT_EQ(store.size(), kInvoices);
    // Invoices stored before a fault are sent again, so saves may exceed 2000 but creations may
    // not.
    EXPECT_EQ(store.creations(), kInvoices);
    EXPECT_GT(store.saves(), kInvoices);  // the faults made it send again
    // Samples 21 invoices: 0, 97, 194 and on to 1940.
    for (int i = 0; i < kInvoices; i += 97) {
        const QString id = QStringLiteral("I%1").arg(i, 5, 10, QLatin1Char('0'));
        EXPECT_TRUE(store.holds(id)) << id.toStdString();
        EXPECT_TRUE(stored(id)->remoteId.has_value()) << id.toStdString();
    }
    service.closeConnections();
}

}  // namespace
}  // namespace vyk::test
