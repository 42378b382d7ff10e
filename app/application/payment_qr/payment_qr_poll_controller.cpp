/*
 * Polls the gateway for one payment intent and publishes each new state through changed(). A timer
 * runs tick(), which first tests the deadline, then sends a request if none is running, and
 * finally turns the answer or failure into a phase. A final phase stops the timer. Two flags keep
 * requests from overlapping: one covers the tick's own wait, the other the request itself, which
 * may outlast that wait. After each wait the controller may be gone or disposed, so this is tested
 * before any member is used.
 */
#include "application/payment_qr/payment_qr_poll_controller.h"

#include <QPointer>
#include <QTimer>

#include "core/error_handling.h"
#include "domain/exception_text.h"
#include "domain/gateway/payment_qr_gateway.h"
#include "domain/log.h"
#include "domain/wait_at_most.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kDefaultLifetimeSeconds = 900;
constexpr int kOfflineAfter = 5;

/// Runs one request to its end, keeping the gateway alive, and says so.
QCoro::Task<PaymentQrIntent> runPoll(std::shared_ptr<PaymentQrGateway> gateway, QString intentId,
                                     std::chrono::milliseconds limit, std::shared_ptr<bool> running) {
    *running = true;
    // The destructor clears the flag when the request returns and also when it throws; a flag left
    // set would block every later poll. The shared pointer keeps the flag valid even if the
    // controller is destroyed first.
    struct Done {
        std::shared_ptr<bool> flag;
        ~Done() { *flag = false; }
    } done{running};
    co_return co_await gateway->pollIntent(std::move(intentId), limit);
}

}  // namespace

bool isOpenPhase(PaymentQrPollPhase phase) {
    return phase == PaymentQrPollPhase::waiting || phase == PaymentQrPollPhase::offline;
}

// An unknown status counts as waiting, so a value the client does not recognise keeps the polling
// going instead of ending it.
PaymentQrPollPhase phaseOf(PaymentQrStatus status) {
    switch (status) {
        case PaymentQrStatus::paid:
            return PaymentQrPollPhase::paid;
        case PaymentQrStatus::expired:
            return PaymentQrPollPhase::expired;
        case PaymentQrStatus::cancelled:
            return PaymentQrPollPhase::cancelled;
        case PaymentQrStatus::mismatch:
            return PaymentQrPollPhase::mismatch;
        case PaymentQrStatus::failed:
            return PaymentQrPollPhase::failed;
        case PaymentQrStatus::pending:
        case PaymentQrStatus::unknown:
            break;
    }
    return PaymentQrPollPhase::waiting;
}

// The remaining time is always replaced, while an omitted phase or error count keeps its present
// value.
PaymentQrPollState PaymentQrPollState::copyWith(std::chrono::milliseconds remainingTime,
                                                std::optional<PaymentQrPollPhase> newPhase,
                                                std::optional<int> errors) const {
    PaymentQrPollState copy = *this;
    copy.remaining = remainingTime;
    if (newPhase) copy.phase = *newPhase;
    if (errors) copy.consecutiveErrors = *errors;
    return copy;
}

PaymentQrPollController::PaymentQrPollController(std::shared_ptr<PaymentQrGateway> gateway, PaymentQrIntent intent,
                                                 Clock clock, QObject* parent)
    : QObject(parent), _gateway(std::move(gateway)), _clock(clock ? std::move(clock) : Clock(&DateTime::now)) {
    _state = PaymentQrPollState{phaseOf(intent.status), intent, 0, 0ms};
    // The deadline must be set before _remaining() reads it. With no expiry and a clock at
    // 12:00:00, it becomes 12:15:00. The state is assigned directly here, so construction emits no
    // signal.
    _deadline = intent.expiresAt ? *intent.expiresAt : _clock().addSeconds(kDefaultLifetimeSeconds);
    _state = _state.copyWith(_remaining(intent));
}

PaymentQrPollController::~PaymentQrPollController() {
    _disposed = true;
}

std::chrono::milliseconds PaymentQrPollController::_remaining(const PaymentQrIntent& intent) {
    if (intent.expiresAt) _deadline = *intent.expiresAt;
    // For example, 1500 microseconds left gives (1500 + 999) / 1000 = 2 ms, and 1 microsecond
    // gives 1 ms.
    const std::int64_t micros = _deadline.microsecondsSince(_clock());
    // Rounded up, so a deadline not yet reached never reads as zero.
    return micros <= 0 ? 0ms : std::chrono::milliseconds((micros + 999) / 1000);
}

void PaymentQrPollController::start() {
    if (_disposed || !isOpenPhase(_state.phase)) return;
    // Dropping the old timer first keeps a second start() from polling twice, and lets a changed
    // period take effect.
    stop();
    _timer = new QTimer(this);
    _timer->setInterval(_period);
    connect(_timer, &QTimer::timeout, this, [this] { startGuarded(tick()); });
    _timer->start();
}

QCoro::Task<void> PaymentQrPollController::tick() {
    if (_disposed) co_return;
    // Tested before the in-flight guard, so the deadline is noticed even while a request is
    // pending. With a 2 s period and a 4 s limit, ticks during a slow request do just this test.
    if (isOpenPhase(_state.phase)) {
        const auto left = _remaining(_state.intent);
        if (left == 0ms) {
            setState(_state.copyWith(left, PaymentQrPollPhase::expired));
            stop();
            co_return;
        }
    }
    if (_inFlight || *_requestRunning || !isOpenPhase(_state.phase)) co_return;

    _inFlight = true;
    QPointer<PaymentQrPollController> self(this);
    auto running = _requestRunning;
    std::optional<PaymentQrIntent> answer;
    std::exception_ptr failure;
    try {
        auto poll = runPoll(_gateway, _state.intent.intentId, _pollLimit, running);
        // The request itself is aborted at the limit; the wait is only a net
        // for a gateway that cannot abort.
        answer = co_await waitAtMost(_pollLimit + 500ms, std::move(poll));
        if (!answer) {
            throw std::runtime_error(
                QStringLiteral("no answer within %1 s").arg(double(_pollLimit.count()) / 1000.0).toStdString());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first because reading _disposed needs a living object.
    if (!self || _disposed) {
        if (self) _inFlight = false;
        co_return;
    }
    if (answer) {
        auto phase = phaseOf(answer->status);
        const auto left = _remaining(*answer);
        // Only a waiting answer can turn into expired; a paid one stays paid even when no time is
        // left. An answer arriving after the deadline test has already set expired is still
        // applied, so a late payment is shown.
        if (phase == PaymentQrPollPhase::waiting && left == 0ms) phase = PaymentQrPollPhase::expired;
        setState(PaymentQrPollState{phase, *answer, 0, left});
    } else {
        const int count = _state.consecutiveErrors + 1;
        if (count == 1) {
            log::warn(QStringLiteral("qr"), QStringLiteral("payment intent poll failed"), exceptionText(failure));
        }
        const auto left = _remaining(_state.intent);
        // Failures 1 to 4 in a row stay waiting and the fifth turns offline, which is still open,
        // so polling goes on. The next answer resets the count to 0. A passed deadline wins over
        // both.
        const auto phase = left == 0ms             ? PaymentQrPollPhase::expired
                           : count < kOfflineAfter ? PaymentQrPollPhase::waiting
                                                   : PaymentQrPollPhase::offline;
        setState(_state.copyWith(left, phase, count));
    }
    _inFlight = false;
    if (!isOpenPhase(_state.phase)) stop();
}

void PaymentQrPollController::stop() {
    if (!_timer) return;
    _timer->stop();
    // stop() can run inside the timer's own timeout signal, by way of tick(), so the timer must
    // not be deleted on the spot.
    _timer->deleteLater();
    _timer = nullptr;
}

void PaymentQrPollController::dispose() {
    // Permanent, unlike stop(): start() and tick() return at once from now on. A running request
    // is not cancelled, but its result is dropped.
    _disposed = true;
    stop();
    disconnect(this, &PaymentQrPollController::changed, nullptr, nullptr);
}

void PaymentQrPollController::setState(PaymentQrPollState state) {
    _state = std::move(state);
    emit changed(_state);
}

}  // namespace vyk
