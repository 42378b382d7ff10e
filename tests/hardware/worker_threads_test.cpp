#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>

#include "hardware/printer/async_bounds.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

// Work a superseded caller no longer waits for still runs; the end of the
// process waits for it rather than tearing fonts down under it.
TEST(WorkerThreads, TheEndOfTheProcessWaitsForRunningWorkUpToItsLimit) {
    auto finished = std::make_shared<std::atomic<bool>>(false);
    QCoro::Task<> running = runOnWorkerThread([finished] {
        QThread::msleep(300);
        finished->store(true);
    });
    EXPECT_FALSE(waitForWorkerThreads(20ms)) << "the work is still running";
    EXPECT_TRUE(waitForWorkerThreads(5s));
    EXPECT_TRUE(finished->load());
    testing::waitForTask(std::move(running));
}

}  // namespace
}  // namespace vyk
