/*
 * Drives one bank-transfer QR payment from the first intent to a single yes or no. start()
 * attaches a poll controller whose states arrive in onState(); a paid state is recorded and, after
 * a short delay, ends the flow through finish(). Cancel, manual confirmation and abandon first ask
 * the gateway to cancel, because the customer may have paid in the meantime, and the gateway's
 * answer decides what follows. renew() swaps in a new intent and controller. An intent that nobody
 * waits for any longer is cancelled in the background, and coroutines check that the flow still
 * exists before they touch it after a wait.
 */
#include "application/pay/dialogs/bank_qr_flow.h"

#include <QPointer>
#include <QTimer>

#include "core/error_handling.h"
#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/gateway/payment_qr_gateway.h"
#include "domain/log.h"
#include "domain/wait_at_most.h"
#include "l10n/app_localizations.h"

namespace vyk {

using namespace std::chrono_literals;

namespace {

const QString& bankQrLogTag() {
    static const QString tag = QStringLiteral("qr");
    return tag;
}

// Takes its arguments by value so that they live in the coroutine frame: nobody awaits this task,
// and the flow that started it may be gone. For the same reason a failure can only be logged.
QCoro::Task<> cancelOrphanQrIntentTask(std::shared_ptr<PaymentQrGateway> gateway, QString intentId) {
    try {
        auto work = gateway->cancel(intentId);
        co_await work;
    } catch (...) {
        log::warn(bankQrLogTag(), QStringLiteral("cancel orphan intent failed"),
                  exceptionText(std::current_exception()));
    }
}

// Creates the intent; when the waiter gave up meanwhile, cancels it at once.
QCoro::Task<PaymentQrIntent> createQrIntentWatched(std::shared_ptr<PaymentQrGateway> gateway, std::int64_t amount,
                                                   QString locationId, QString posToken, QString reference,
                                                   std::shared_ptr<bool> gaveUp) {
    auto work = gateway->createIntent(amount, locationId, posToken, reference, QStringLiteral("INVOICE"));
    PaymentQrIntent intent = co_await work;
    // The flag is shared because the waiting coroutine may have finished long before this answer
    // comes. Without this step a late intent would stay payable though no screen shows it.
    if (*gaveUp) cancelOrphanQrIntent(gateway, intent.intentId);
    co_return intent;
}

// The intent the server answered, keeping what the answer left out.
PaymentQrIntent mergedQrIntent(const PaymentQrIntent& known, PaymentQrIntent answer) {
    // Fills gaps only. The status and the paid amount are taken from the answer as they stand, so
    // an old payment state never hides a new one.
    if (answer.intentId.isEmpty()) answer.intentId = known.intentId;
    if (!answer.qrData) answer.qrData = known.qrData;
    if (!answer.billContent) answer.billContent = known.billContent;
    if (!answer.expiresAt) answer.expiresAt = known.expiresAt;
    if (!answer.receiveBank) answer.receiveBank = known.receiveBank;
    // The amount is not optional, so zero counts as left out.
    if (answer.amount == 0) answer.amount = known.amount;
    return answer;
}

}  // namespace

// An empty id means that no intent is known, so there is nothing to cancel.
void cancelOrphanQrIntent(std::shared_ptr<PaymentQrGateway> gateway, QString intentId) {
    if (!gateway || intentId.isEmpty()) return;
    startGuarded(cancelOrphanQrIntentTask(std::move(gateway), std::move(intentId)));
}

// Returns empty when the limit passes. The request itself is not taken back:
// createQrIntentWatched() still receives the late answer and cancels that intent, so the caller
// has nothing to clean up.
QCoro::Task<std::optional<PaymentQrIntent>> createQrIntentWithin(std::shared_ptr<PaymentQrGateway> gateway,
                                                                 std::int64_t amount, QString locationId,
                                                                 QString posToken, QString reference,
                                                                 std::chrono::milliseconds limit) {
    auto gaveUp = std::make_shared<bool>(false);
    auto work = createQrIntentWatched(gateway, amount, locationId, posToken, reference, gaveUp);
    std::optional<PaymentQrIntent> intent = co_await waitAtMost(limit, std::move(work));
    if (!intent) *gaveUp = true;
    co_return intent;
}

// The QR carries whole units only: 12.4 becomes 12.9 and is cut to 12, 12.5 becomes 13.0 and gives
// 13, and -2.5 becomes -3.0 and gives -3.
std::int64_t qrIntentAmount(const Decimal& amount) {
    const Decimal half = Decimal::parse(std::string_view("0.5"));
    const Decimal shifted = amount.isNegative() ? amount - half : amount + half;
    // Cut toward zero with the half added: ties go away from zero; the cut
    // saturates at the 64-bit limits.
    return shifted.toInt64();
}

// Whole seconds are cut, not rounded: 125900 ms gives 125 seconds and "02:05", and the last 900 ms
// show "00:00". Negative times are held at zero. Minutes are not wrapped into hours, so 6000
// seconds read "100:00".
QString bankQrMmss(std::chrono::milliseconds remaining) {
    const qint64 seconds = qMax<qint64>(0, remaining.count() / 1000);
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Sets the phase before any polling, so that the texts, the actions and the destructor are right
// even if start() is never called.
BankQrFlow::BankQrFlow(Setup setup, PaymentQrIntent first, QObject* parent)
    : QObject(parent), _setup(std::move(setup)), _intent(std::move(first)) {
    _phase = phaseOf(_intent.status);
}

BankQrFlow::~BankQrFlow() {
    // Torn down without an answer and without abandon(): nobody follows the
    // intent any more, so it must not stay payable.
    if (!_result && !_cancelling && isOpenPhase(_phase)) cancelOrphanQrIntent(_setup.gateway, _intent.intentId);
    detach();
}

// The poll controller and remaining() both use this clock, so they agree on when the QR expires.
DateTime BankQrFlow::now() const {
    return _setup.clock ? _setup.clock() : DateTime::now();
}

void BankQrFlow::start() {
    attach(_intent);
    // An intent settled already when it was made is judged at once.
    if (!isOpenPhase(_phase)) QTimer::singleShot(0, this, [this] {
            if (_controller) onState(_controller->state());
        });
}

// Serves both the first intent and a renewed one. The intent is moved into the controller, so the
// members are read back from its state. Polling starts last, when the signal is connected and the
// period is set.
void BankQrFlow::attach(PaymentQrIntent intent) {
    detach();
    _controller = std::make_unique<PaymentQrPollController>(_setup.gateway, std::move(intent),
                                                             [this] { return now(); });
    connect(_controller.get(), &PaymentQrPollController::changed, this,
            [this](const PaymentQrPollState& state) { onState(state); });
    _intent = _controller->state().intent;
    _phase = _controller->state().phase;
    _pollRemaining = _controller->state().remaining;
    _controller->setPeriod(_setup.pollPeriod);
    _controller->start();
}

void BankQrFlow::detach() {
    if (!_controller) return;
    // Disconnected before it is disposed of, so that nothing it emits while closing down reaches
    // onState().
    _controller->disconnect(this);
    _controller->dispose();
    _controller.reset();
}

void BankQrFlow::onState(const PaymentQrPollState& state) {
    // A late poll state must not alter what is shown once the flow has given its answer.
    if (_result) return;
    _intent = state.intent;
    _pollRemaining = state.remaining;
    // While a cancel is out, its answer decides; the poll only shows.
    _phase = state.phase;
    emit changed();
    // The closing flag lets this happen once, however many paid states arrive. The payment is
    // recorded at once and only the closing waits, so the record exists even if the flow is torn
    // down during the delay.
    if (_phase == PaymentQrPollPhase::paid && !_closing && !_cancelling) {
        _closing = true;
        markPaid(_intent);
        QPointer<BankQrFlow> self(this);
        QTimer::singleShot(_setup.closeDelay, this, [self] {
            if (self) self->finish(true);
        });
    }
}

// Records what the bank received where that is known, otherwise the intent's amount: 95000 paid on
// an intent for 100000 is recorded as 95000.
void BankQrFlow::markPaid(const PaymentQrIntent& intent) {
    _paidIntentId = intent.intentId;
    if (_setup.recordPaid)
        _setup.recordPaid(PaidQrIntent{intent.intentId, _setup.documentId, _setup.reference,
                                       intent.paidAmount.value_or(intent.amount)});
}

// The first answer stands and later calls do nothing. The result is set before the signals go out,
// so a slot that calls back into the flow finds it settled. Nothing touches the members after
// finished().
void BankQrFlow::finish(bool result) {
    if (_result) return;
    _result = result;
    _closing = true;
    if (_controller) _controller->stop();
    emit changed();
    emit finished(result);
}

// With an expiry the time is worked out at each call, so a countdown moves between polls: 90500 ms
// before the expiry, bankQrMmss() shows "01:30". Without one, the value of the last poll state is
// all there is.
std::chrono::milliseconds BankQrFlow::remaining() const {
    if (_intent.expiresAt) {
        const std::int64_t micros = _intent.expiresAt->microsecondsSince(now());
        return micros <= 0 ? 0ms : std::chrono::milliseconds(micros / 1000);
    }
    return _pollRemaining;
}

// Asks the gateway to cancel and reports what it says about the intent. A plain cancellation, an
// error and a timeout all come back as other; only paid and mismatch need different handling by
// the callers.
QCoro::Task<BankQrFlow::CancelAnswer> BankQrFlow::cancelFirst() {
    QPointer<BankQrFlow> self(this);
    _cancelling = true;
    if (_controller) _controller->stop();
    emit changed();
    // The gateway and the id are copied into the frame because the flow may be destroyed while the
    // answer is awaited.
    auto gateway = _setup.gateway;
    const QString intentId = _intent.intentId;
    std::optional<PaymentQrIntent> answer;
    try {
        auto work = gateway->cancel(intentId);
        answer = co_await waitAtMost(_setup.cancelLimit, std::move(work));
    } catch (...) {
        log::warn(bankQrLogTag(), QStringLiteral("QR intent cancel failed"), exceptionText(std::current_exception()));
    }
    // This check has to come before any member is touched, including the cancelling flag.
    if (!self) co_return CancelAnswer::other;
    _cancelling = false;
    if (!answer) co_return CancelAnswer::other;
    // The merge keeps the QR data, the bank and the amount on screen when the answer carries
    // little more than a status.
    _intent = mergedQrIntent(_intent, *answer);
    // The poll was stopped above, so the phase has to be set here; no poll state will bring it.
    switch (answer->status) {
        case PaymentQrStatus::paid:
            _phase = PaymentQrPollPhase::paid;
            co_return CancelAnswer::paid;
        case PaymentQrStatus::mismatch:
            _phase = PaymentQrPollPhase::mismatch;
            co_return CancelAnswer::mismatch;
        default:
            break;
    }
    co_return CancelAnswer::other;
}

// Does nothing once an answer is given, under way or certain. If the gateway reports that the
// payment had already arrived, the cancel turns into a success and the payment is recorded.
QCoro::Task<> BankQrFlow::cancel() {
    if (_closing || _cancelling || _result || _phase == PaymentQrPollPhase::paid) co_return;
    QPointer<BankQrFlow> self(this);
    const CancelAnswer answer = co_await cancelFirst();
    if (!self || _result) co_return;
    switch (answer) {
        case CancelAnswer::paid:
            markPaid(_intent);
            finish(true);
            break;
        case CancelAnswer::mismatch:
            emit changed();  // the cashier decides: Accept, manual confirmation or Cancel again
            break;
        case CancelAnswer::other:
            finish(false);
            break;
    }
}

// For a payment the cashier has seen by other means. The intent is cancelled first, so that the
// customer cannot pay it as well.
QCoro::Task<> BankQrFlow::manualConfirm() {
    if (_closing || _cancelling || _result || _phase == PaymentQrPollPhase::paid) co_return;
    QPointer<BankQrFlow> self(this);
    const CancelAnswer answer = co_await cancelFirst();
    if (!self || _result) co_return;
    switch (answer) {
        case CancelAnswer::paid:
            // The bank did report it: the sale keeps the intent.
            markPaid(_intent);
            finish(true);
            break;
        case CancelAnswer::mismatch:
            emit changed();
            break;
        case CancelAnswer::other:
            // The flow ends as paid but without an intent id, which sets a manual confirmation
            // apart from a payment reported by the bank.
            _paidIntentId.reset();
            finish(true);
            break;
    }
}

// Takes a differing amount as payment, which is possible only in the mismatch phase. The log keeps
// both figures, and markPaid() records the received one, not the amount due.
void BankQrFlow::accept() {
    if (_result || _closing || _phase != PaymentQrPollPhase::mismatch) return;
    log::warn(bankQrLogTag(), QStringLiteral("accept amount mismatch intent %1 due %2 paid %3")
                                  .arg(_intent.intentId, plainAmount(_setup.amountDue))
                                  .arg(_intent.paidAmount.value_or(0)));
    markPaid(_intent);
    finish(true);
}

// Closes the flow from outside and returns its answer, the existing one if there is any. Unlike
// cancel(), it does not stay open on a mismatch: whatever is not paid ends with false.
QCoro::Task<bool> BankQrFlow::abandon() {
    if (_result) co_return *_result;
    if (_phase == PaymentQrPollPhase::paid || _closing) {
        // Paid already: the close was only waiting for its delay.
        finish(true);
        co_return true;
    }
    const CancelAnswer answer = co_await cancelFirst();
    if (answer == CancelAnswer::paid) {
        markPaid(_intent);
        finish(true);
        co_return true;
    }
    finish(false);
    co_return false;
}

// Asks for a new intent for the same sale. The old intent and its controller stay in place until
// the new one has arrived, so a failed attempt leaves the screen as it was and adds a notice.
QCoro::Task<> BankQrFlow::renew() {
    if (_renewing || _result || _closing) co_return;
    QPointer<BankQrFlow> self(this);
    _renewing = true;
    emit changed();
    auto gateway = _setup.gateway;
    std::optional<PaymentQrIntent> fresh;
    QString failure;
    try {
        fresh = co_await createQrIntentWithin(gateway, qrIntentAmount(_setup.amountDue), _setup.locationId,
                                              _setup.posToken, _setup.reference, _setup.createLimit);
        // A timeout throws nothing, so it gets its failure text here; errors get theirs in the
        // catch below.
        if (!fresh) failure = QStringLiteral("timeout");
    } catch (...) {
        failure = exceptionText(std::current_exception());
        log::error(bankQrLogTag(), QStringLiteral("QR renew failed"), failure);
    }
    // The flow went or was answered while the intent was being made. Nobody will show the new QR,
    // so it is cancelled through the local copy of the gateway. Testing self first keeps a
    // destroyed flow's result from being read.
    if (!self || _result) {
        if (fresh) cancelOrphanQrIntent(gateway, fresh->intentId);
        co_return;
    }
    _renewing = false;
    if (!fresh) {
        emit changed();
        emit notice(pickText(QStringLiteral("Không tạo được QR mới: "), QStringLiteral("Could not create new QR: "),
                             QStringLiteral("Impossible de créer un nouveau QR : ")) +
                    failure);
        co_return;
    }
    attach(*fresh);
    emit changed();
}

// These phases replace printing with a new QR in actions(). Offline is not among them, because the
// connection is still being retried and the code may yet be paid.
bool BankQrFlow::dimmed() const {
    return _phase == PaymentQrPollPhase::expired || _phase == PaymentQrPollPhase::cancelled ||
           _phase == PaymentQrPollPhase::failed;
}

QString BankQrFlow::title() const {
    return pickText(QStringLiteral("Quét QR để thanh toán"), QStringLiteral("Scan QR to pay"),
                    QStringLiteral("Scannez le QR pour payer"));
}

// Shows the exact amount due, while the intent is created with the whole number from
// qrIntentAmount().
QString BankQrFlow::amountText() const {
    return fmtMoney(_setup.amountDue) + QStringLiteral(" đ");
}

// The bank named by the intent takes precedence, as it belongs to this very QR; the one in the
// settings only fills in when the intent names none.
std::optional<PaymentQrBank> BankQrFlow::receiveBank() const {
    if (_intent.receiveBank) return _intent.receiveBank;
    if (_setup.settings && _setup.settings->receiveBank) return _setup.settings->receiveBank;
    return std::nullopt;
}

QString BankQrFlow::accountLine() const {
    const auto bank = receiveBank();
    if (!bank) return {};
    return bank->accountName + QStringLiteral(" — ") + bank->accountNumber;
}

// Shows the text the gateway gave for the transfer, or the sale's own reference if it gave none.
QString BankQrFlow::referenceLine() const {
    return pickText(QStringLiteral("Nội dung: "), QStringLiteral("Reference: "), QStringLiteral("Motif : ")) +
           _intent.billContent.value_or(_setup.reference);
}

BankQrStatusLine BankQrFlow::statusLine() const {
    switch (_phase) {
        case PaymentQrPollPhase::waiting: {
            // Worked out when the line is asked for, so the caller has to ask again to move the
            // countdown.
            const QString left = bankQrMmss(remaining());
            return {pickText(QStringLiteral("Đang chờ khách thanh toán… còn ") + left,
                             QStringLiteral("Waiting for payment… ") + left + QStringLiteral(" left"),
                             QStringLiteral("En attente du paiement… ") + left),
                    BankQrTone::grey};
        }
        case PaymentQrPollPhase::paid: {
            const QString amount = fmtMoney(Decimal::fromInt64(_intent.paidAmount.value_or(_intent.amount)));
            QString text = pickText(QStringLiteral("Đã nhận "), QStringLiteral("Received "), QStringLiteral("Reçu ")) +
                           amount + QStringLiteral(" đ");
            // The bank's reference is optional and may also be empty; both cases leave out the
            // parentheses altogether.
            if (_intent.bankRef && !_intent.bankRef->isEmpty())
                text += u' ' +
                        pickText(QStringLiteral("(mã GD "), QStringLiteral("(txn "), QStringLiteral("(réf ")) +
                        *_intent.bankRef + u')';
            return {text, BankQrTone::green, true};
        }
        case PaymentQrPollPhase::mismatch: {
            const QString paid = fmtMoney(Decimal::fromInt64(_intent.paidAmount.value_or(0)));
            const QString due = fmtMoney(_setup.amountDue);
            return {pickText(QStringLiteral("Số tiền nhận %1 đ khác số tiền hoá đơn %2 đ"),
                             QStringLiteral("Received %1 đ differs from invoice %2 đ"),
                             QStringLiteral("Montant reçu %1 đ différent de la facture %2 đ"))
                        .arg(paid, due),
                    BankQrTone::orange, true, true};
        }
        case PaymentQrPollPhase::expired:
            return {pickText(QStringLiteral("QR đã hết hạn"), QStringLiteral("QR expired"), QStringLiteral("QR expiré")),
                    BankQrTone::red};
        case PaymentQrPollPhase::cancelled:
            return {pickText(QStringLiteral("QR đã huỷ"), QStringLiteral("QR cancelled"), QStringLiteral("QR annulé")),
                    BankQrTone::red};
        case PaymentQrPollPhase::failed:
            return {pickText(QStringLiteral("Cổng thanh toán lỗi"), QStringLiteral("Payment gateway error"),
                             QStringLiteral("Erreur de la passerelle")),
                    BankQrTone::red};
        case PaymentQrPollPhase::offline:
            return {pickText(QStringLiteral("Mất kết nối, đang thử lại…"), QStringLiteral("Connection lost, retrying…"),
                             QStringLiteral("Connexion perdue, nouvel essai…")),
                    BankQrTone::orange};
    }
    return {};
}

// Cancel comes first, then at most one action that depends on the phase, then manual confirmation.
// While waiting on a terminal that can print, the list is cancel, print, manualConfirm; on a
// mismatch accept takes the middle place, and on a dimmed QR newQr does. Once paid, only a
// disabled cancel is left. While a cancel or the closing delay runs, the actions stay listed but
// disabled, so the buttons do not jump.
QList<BankQrActionState> BankQrFlow::actions() const {
    const bool paid = _phase == PaymentQrPollPhase::paid;
    const bool busy = _closing || _cancelling;
    QList<BankQrActionState> list;
    list << BankQrActionState{BankQrAction::cancel, !paid && !busy, _cancelling};
    if (dimmed())
        list << BankQrActionState{BankQrAction::newQr, !_renewing && !busy, _renewing};
    else if (_phase == PaymentQrPollPhase::mismatch)
        list << BankQrActionState{BankQrAction::accept, !busy};
    else if (!paid && _setup.canPrint)
        list << BankQrActionState{BankQrAction::print, !busy};
    if (!paid) list << BankQrActionState{BankQrAction::manualConfirm, !busy};
    return list;
}

}  // namespace vyk
