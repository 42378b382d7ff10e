#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "application/payment_qr/payment_qr_poll_controller.h"
#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/qr/payment_qr_active_settings.h"
#include "domain/qr/payment_qr_intent.h"

namespace vyk {

class PaymentQrGateway;

/// How the status line of the dynamic QR looks.
enum class BankQrTone { grey, green, orange, red };

struct BankQrStatusLine {
    QString text;
    BankQrTone tone = BankQrTone::grey;
    bool bold = false;
    bool centred = false;
};

/// The dynamic QR dialog's actions, in the order they are shown.
enum class BankQrAction { cancel, newQr, accept, print, manualConfirm };

struct BankQrActionState {
    BankQrAction action;
    bool enabled = true;
    bool busy = false;  ///< a spinner instead of its icon
};

/// What the journal keeps of an intent the money came in by.
struct PaidQrIntent {
    QString intentId;
    QString documentId;
    QString reference;
    std::int64_t amount = 0;
};

/// Opens a payment intent for `reference`, waiting at most `limit`. An intent
/// the server makes after the limit is cancelled at once (nobody shows it).
/// Throws the gateway's error; none at the limit.
QCoro::Task<std::optional<PaymentQrIntent>> createQrIntentWithin(std::shared_ptr<PaymentQrGateway> gateway,
                                                                 std::int64_t amount, QString locationId,
                                                                 QString posToken, QString reference,
                                                                 std::chrono::milliseconds limit);
/// Cancels an intent nobody follows; a failure is only logged.
void cancelOrphanQrIntent(std::shared_ptr<PaymentQrGateway> gateway, QString intentId);

/// The amount of an intent: rounded to whole đồng, ties away from zero,
/// clamped to the 64-bit range.
std::int64_t qrIntentAmount(const Decimal& amount);
/// Minutes (not capped at 59) and seconds, both two digits at least.
QString bankQrMmss(std::chrono::milliseconds remaining);

/// The dynamic bank-transfer QR without its widgets: follows the intent,
/// counts down, renews it, and decides the answer. Every way out that is not
/// a payment (Cancel, the close button, manual confirmation, the dialog torn
/// down) asks the server to cancel the intent first and goes by its answer,
/// so a transfer paid since the last poll is never lost.
class BankQrFlow : public QObject {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<PaymentQrGateway> gateway;
        QString documentId;
        QString reference;
        QString locationId;
        QString posToken;
        Decimal amountDue;
        std::optional<PaymentQrActiveSettings> settings;
        /// Called at once when the money is in (paid, or a mismatch accepted).
        std::function<void(const PaidQrIntent&)> recordPaid;
        std::function<DateTime()> clock;  ///< now; DateTime::now when empty
        bool canPrint = false;            ///< a QR slip can be printed (Print is offered)
        std::chrono::milliseconds closeDelay{1000};
        std::chrono::milliseconds createLimit{8000};
        std::chrono::milliseconds cancelLimit{8000};
        std::chrono::milliseconds pollPeriod = PaymentQrPollController::kPeriod;
    };

    BankQrFlow(Setup setup, PaymentQrIntent first, QObject* parent = nullptr);
    ~BankQrFlow() override;

    /// Starts following the intent; an intent settled already is judged at once.
    void start();

    PaymentQrPollPhase phase() const { return _phase; }
    const PaymentQrIntent& intent() const { return _intent; }
    std::chrono::milliseconds remaining() const;
    BankQrStatusLine statusLine() const;
    QList<BankQrActionState> actions() const;
    /// The QR is dimmed once the intent is over (expired, cancelled, failed).
    bool dimmed() const;
    QString title() const;
    QString amountText() const;
    /// "name — number" of the receiving account; empty when none is known.
    QString accountLine() const;
    QString referenceLine() const;
    /// The receiving account, for the slip.
    std::optional<PaymentQrBank> receiveBank() const;

    bool closing() const { return _closing; }
    bool cancelling() const { return _cancelling; }
    bool renewing() const { return _renewing; }
    /// The answer once decided: true (paid, Accept, manual confirmation) or false.
    std::optional<bool> result() const { return _result; }
    /// The intent the document is paid by: set after paid and Accept.
    const std::optional<QString>& paidIntentId() const { return _paidIntentId; }

    /// Cancel, the close button and Escape (ignored when paid or closing).
    QCoro::Task<> cancel();
    /// "Payment received (manual)".
    QCoro::Task<> manualConfirm();
    /// Accept in the mismatch phase.
    void accept();
    /// "New QR" after the intent ended.
    QCoro::Task<> renew();
    /// The dialog went away without an answer: cancel as Cancel does, and
    /// still answer paid when the server says so. Completes with the answer.
    QCoro::Task<bool> abandon();

    /// The poll controller of the current intent (tests).
    PaymentQrPollController* controller() const { return _controller.get(); }

signals:
    /// Anything shown changed.
    void changed();
    /// The answer is decided; the dialog closes with it.
    void finished(bool result);
    /// A message for the snack bar.
    void notice(const QString& text);

private:
    enum class CancelAnswer { paid, mismatch, other };

    void attach(PaymentQrIntent intent);
    void detach();
    void onState(const PaymentQrPollState& state);
    void markPaid(const PaymentQrIntent& intent);
    void finish(bool result);
    QCoro::Task<CancelAnswer> cancelFirst();
    DateTime now() const;

    Setup _setup;
    PaymentQrIntent _intent;
    PaymentQrPollPhase _phase = PaymentQrPollPhase::waiting;
    std::chrono::milliseconds _pollRemaining{0};
    std::unique_ptr<PaymentQrPollController> _controller;
    bool _closing = false;
    bool _cancelling = false;
    bool _renewing = false;
    std::optional<bool> _result;
    std::optional<QString> _paidIntentId;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vyk
