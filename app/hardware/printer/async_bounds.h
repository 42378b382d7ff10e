#pragma once

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

namespace vyk {

/// Awaits `task` for at most `timeout`: true when it finished (its failure is
/// rethrown), false when time ran out. The task itself is not stopped: it
/// runs on and its result is dropped.
QCoro::Task<bool> finishesWithin(QCoro::Task<> task, std::chrono::milliseconds timeout);

/// Runs blocking `work` on a thread of its own and resumes the caller on the
/// UI thread when it ends; its exception is rethrown there. The work must
/// own everything it touches: it may outlive the caller.
QCoro::Task<> runOnWorkerThread(std::function<void()> work);

/// Blocks until every thread runOnWorkerThread started has ended, for at most
/// `timeout`; true when none is left. For the end of the process: work still
/// running while static objects are destroyed can crash it.
bool waitForWorkerThreads(std::chrono::milliseconds timeout);

}  // namespace vyk
