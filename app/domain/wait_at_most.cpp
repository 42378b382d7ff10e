/*
 * Holds the timer side of a bounded wait, and the variant for work without a value. Timer and work
 * both end in settle, where the first call resumes the waiter.
 */
#include "domain/wait_at_most.h"

#include <QTimer>

#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {
namespace detail {

WaitRace::WaitRace() = default;

WaitRace::~WaitRace() {
    delete _timer;
}

void WaitRace::startLimit(std::chrono::milliseconds limit) {
    if (_settled || _timer != nullptr) return;
    _timer = new QTimer();
    _timer->setSingleShot(true);
    QObject::connect(_timer, &QTimer::timeout, _timer, [this] { settle(); });
    _timer->start(limit);
}

void WaitRace::settle() {
    if (_settled) return;
    _settled = true;
    if (_timer != nullptr) _timer->stop();
    // The handle is cleared before the resume, because the waiter runs on inside this call.
    if (auto waiter = std::exchange(_waiter, nullptr)) waiter.resume();
}

void reportLateFailure(std::exception_ptr error) {
    log::warn(QStringLiteral("core"), QStringLiteral("work failed after its wait had ended"), exceptionText(error));
}

}  // namespace detail

QCoro::Task<bool> waitAtMost(std::chrono::milliseconds limit, QCoro::Task<void> work) {
    // The wrapper gives void work a value to return. The task is a parameter, not a capture, so it
    // lives in the coroutine's frame after the lambda is gone.
    auto finished = co_await waitAtMost<bool>(limit, [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    }(std::move(work)));
    co_return finished.has_value();
}

}  // namespace vyk
