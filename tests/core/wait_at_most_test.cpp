/*
 * Checks the time limit put around an asynchronous task: work that ends in time hands on its value
 * or its exception, while late work yields an empty answer and is not cancelled. Small coroutines
 * built on timers play the work, and the test event loop drives them.
 */
#include "domain/wait_at_most.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <memory>
#include <stdexcept>

#include "support/fake_event_loop.h"

namespace vyk {
namespace {

QCoro::Task<> sleepMs(int ms) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

/// Lets the event loop run for `ms` (the harness awaits tasks with a value).
void pumpEvents(int ms) {
    // The time is passed as a parameter, not captured, because parameters are copied into the
    // coroutine frame and do not depend on the lambda object staying alive.
    test::awaitTask([](int ms) -> QCoro::Task<int> {
        co_await sleepMs(ms);
        co_return 0;
    }(ms));
}

// Shares ownership of the flag, so the work can still set it after the wait has given up.
QCoro::Task<int> slowValue(int value, int ms, std::shared_ptr<bool> finished) {
    co_await sleepMs(ms);
    *finished = true;
    co_return value;
}

QCoro::Task<int> slowFailure(int ms) {
    co_await sleepMs(ms);
    throw std::runtime_error("refused");
}

TEST(WaitAtMost, GivesTheValueWhenTheWorkEndsInTime) {
    auto finished = std::make_shared<bool>(false);
    auto result = test::awaitTask(waitAtMost(std::chrono::seconds(5), slowValue(7, 5, finished)));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.value, std::optional<int>(7));
}

TEST(WaitAtMost, GivesNoneAtTheLimitAndLeavesTheWorkRunning) {
    auto finished = std::make_shared<bool>(false);
    auto result = test::awaitTask(waitAtMost(std::chrono::milliseconds(5), slowValue(7, 200, finished)));
    ASSERT_TRUE(result.finished);
    // The outer optional says that the wait itself finished, the inner empty one that the limit
    // came first.
    EXPECT_EQ(result.value, std::optional<std::optional<int>>(std::optional<int>()));
    EXPECT_FALSE(*finished);
    // Pumps 400 ms, well past the 200 ms the work needs.
    pumpEvents(400);
    EXPECT_TRUE(*finished);  // the work went on to its end
}

TEST(WaitAtMost, RethrowsAFailureInTime) {
    auto result = test::awaitTask(waitAtMost(std::chrono::seconds(5), slowFailure(5)));
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.errorAs<std::runtime_error>());
}

TEST(WaitAtMost, WorkThatIsAlreadyDoneNeedsNoTimer) {
    // QCoro tasks start when called, so this one is complete before the wait begins, and even a
    // limit of zero must deliver its value.
    auto ready = []() -> QCoro::Task<int> { co_return 3; };
    auto result = test::awaitTask(waitAtMost(std::chrono::milliseconds(0), ready()));
    EXPECT_EQ(result.value, std::optional<int>(3));
}

TEST(WaitAtMost, VoidWorkAnswersWhetherItEndedInTime) {
    EXPECT_EQ(test::awaitTask(waitAtMost(std::chrono::seconds(5), sleepMs(5))).value, true);
    EXPECT_EQ(test::awaitTask(waitAtMost(std::chrono::milliseconds(5), sleepMs(200))).value, false);
    // Lets the abandoned 200 ms sleep end within this test instead of running on into a later one.
    pumpEvents(300);
}

}  // namespace
}  // namespace vyk
