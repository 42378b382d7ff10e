#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <stdexcept>

#include "application/sale/settlement_guard.h"
#include "core/settling_sale_ids.h"
#include "domain/sale/sale_document.h"
#include "support/fake_event_loop.h"

namespace vyk::test {
namespace {

TEST(SettlementGuard, HoldsTheIdWhileTheBodyRunsAndReleasesItAfter) {
    SettlingSaleIds ids;
    SaleDocument document;
    document.id = QStringLiteral("S1");
    bool seenSettling = false;
    const std::function<QCoro::Task<void>()> body = [&]() -> QCoro::Task<void> {
        seenSettling = isSettling(ids, document);
        co_return;
    };
    ASSERT_TRUE(awaitTask(runSettlementOnce(ids, document.id, body)).finished);
    EXPECT_TRUE(seenSettling);
    EXPECT_FALSE(isSettling(ids, document));
}

TEST(SettlementGuard, AThrowingBodyStillReleasesTheIdAndPassesTheErrorOn) {
    SettlingSaleIds ids;
    const std::function<QCoro::Task<void>()> body = []() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        throw std::runtime_error("save failed");
    };
    const auto result = awaitTask(runSettlementOnce(ids, QStringLiteral("S1"), body));
    ASSERT_TRUE(result.finished);
    ASSERT_TRUE(result.errorAs<std::runtime_error>());
    EXPECT_STREQ(result.errorAs<std::runtime_error>()->what(), "save failed");
    EXPECT_FALSE(ids.contains(QStringLiteral("S1")));
}

TEST(SettlementGuard, ASecondCallForTheSameIdCompletesAtOnceWithoutItsBody) {
    SettlingSaleIds ids;
    bool release = false;
    int firstRuns = 0;
    int secondRuns = 0;
    const std::function<QCoro::Task<void>()> first = [&]() -> QCoro::Task<void> {
        ++firstRuns;
        while (!release) co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    };
    const std::function<QCoro::Task<void>()> second = [&]() -> QCoro::Task<void> {
        ++secondRuns;
        co_return;
    };
    auto running = runSettlementOnce(ids, QStringLiteral("S1"), first);
    EXPECT_TRUE(awaitTask(runSettlementOnce(ids, QStringLiteral("S1"), second)).finished);
    EXPECT_EQ(secondRuns, 0);
    // Another document is not held up.
    EXPECT_TRUE(awaitTask(runSettlementOnce(ids, QStringLiteral("S2"), second)).finished);
    EXPECT_EQ(secondRuns, 1);
    release = true;
    EXPECT_TRUE(awaitTask(std::move(running)).finished);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_FALSE(ids.contains(QStringLiteral("S1")));
    // Released: the same id runs again.
    EXPECT_TRUE(awaitTask(runSettlementOnce(ids, QStringLiteral("S1"), second)).finished);
    EXPECT_EQ(secondRuns, 2);
}

}  // namespace
}  // namespace vyk::test
