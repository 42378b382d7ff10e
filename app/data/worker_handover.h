#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

namespace vyk {

/// Runs `work` on the global thread pool and hands its result over whole.
/// A future keeps a copy of its result as long as it lives, so a result that
/// shares its data (a shared pointer, an implicitly shared list) would keep a
/// second holder, and the first write to it would copy it all. The result
/// travels in a box the future keeps and is moved out of it.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> handedOverFromWorker(Work work) {
    using Result = std::invoke_result_t<Work&>;
    QFuture<std::shared_ptr<Result>> running =
        QtConcurrent::run([work = std::move(work)]() mutable { return std::make_shared<Result>(work()); });
    const std::shared_ptr<Result> box = co_await running;
    Result result = std::move(*box);
    co_return result;
}

}  // namespace vyk
