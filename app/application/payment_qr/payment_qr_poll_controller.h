#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

#include "domain/date_time.h"
#include "domain/qr/payment_qr_intent.h"

class QTimer;

namespace vyk {

class PaymentQrGateway;

/// Where a followed payment intent stands. `waiting` and `offline` are open
/// (polling goes on); the others are final.
enum class PaymentQrPollPhase { waiting, offline, paid, expired, cancelled, mismatch, failed };

bool isOpenPhase(PaymentQrPollPhase phase);
/// pending and unknown wait; every other status has its own phase.
PaymentQrPollPhase phaseOf(PaymentQrStatus status);

struct PaymentQrPollState {
    PaymentQrPollPhase phase = PaymentQrPollPhase::waiting;
    PaymentQrIntent intent{};
    int consecutiveErrors = 0;               ///< failed polls in a row; 0 after an answer
    std::chrono::milliseconds remaining{0};  ///< until the deadline; never negative

    PaymentQrPollState copyWith(std::chrono::milliseconds remainingTime,
                                std::optional<PaymentQrPollPhase> newPhase = {}, std::optional<int> errors = {}) const;
};

/// Follows one payment intent until it settles: polls the server every 2 s
/// (each poll's request aborted after 4 s, one at a time), expires it at its
/// deadline (the intent's, else 900 s after construction) and stops on a final
/// phase. An answer that arrives after dispose changes nothing.
class PaymentQrPollController : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<DateTime()>;
    static constexpr std::chrono::milliseconds kPeriod{2000};
    static constexpr std::chrono::milliseconds kPollLimit{4000};

    PaymentQrPollController(std::shared_ptr<PaymentQrGateway> gateway, PaymentQrIntent intent, Clock clock = {},
                            QObject* parent = nullptr);
    ~PaymentQrPollController() override;

    const PaymentQrPollState& state() const { return _state; }
    bool isPolling() const { return _timer != nullptr; }

    /// Starts polling every period (2 s unless set) while the phase is open;
    /// no poll at once.
    void start();
    /// The time between polls; takes effect at the next start.
    void setPeriod(std::chrono::milliseconds period) { _period = period; }
    std::chrono::milliseconds period() const { return _period; }
    /// How long one poll's request may take (4 s unless set); takes effect
    /// at the next poll.
    void setPollLimit(std::chrono::milliseconds limit) { _pollLimit = limit; }
    /// One poll (and the deadline test); the timer runs it.
    QCoro::Task<void> tick();
    /// Stops the timer; the state stays.
    void stop();
    /// Stops for good: later answers are dropped and no one is told anymore.
    void dispose();

    /// The time left until the deadline, which an intent's expiry moves.
    std::chrono::milliseconds _remaining(const PaymentQrIntent& intent);

signals:
    void changed(const vyk::PaymentQrPollState& state);

private:
    void setState(PaymentQrPollState state);

    std::shared_ptr<PaymentQrGateway> _gateway;
    Clock _clock;
    PaymentQrPollState _state;
    DateTime _deadline;
    QTimer* _timer = nullptr;
    std::chrono::milliseconds _period = kPeriod;
    std::chrono::milliseconds _pollLimit = kPollLimit;
    bool _inFlight = false;
    bool _disposed = false;
    /// True while a poll's request has not ended (also after its tick gave up).
    std::shared_ptr<bool> _requestRunning = std::make_shared<bool>(false);
};

}  // namespace vyk
