/*
 * Holds the state behind a prepaid card payment: a swipe buffer that becomes a card number, the
 * card the lookup brings back, and the typed points with the member's balance. The class sends no
 * request itself. The caller takes the number from submitSwipe, runs the lookup and reports back
 * through lookupDone or lookupFailed; loading the points follows the same pattern. confirm then
 * checks the typed points against that state and builds the result without changing the card or
 * its balance.
 */
#include "application/pay/dialogs/prepaid_card_state.h"

#include "application/pay/dialogs/method_payment_state.h"
#include "domain/payment/payment_assembler.h"
#include "domain/payment/prepaid_calculator.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

PrepaidCardState::PrepaidCardState(Options options) : _options(std::move(options)) {}

QString PrepaidCardState::title() const {
    return pickText(QStringLiteral("Thanh toán thẻ trả trước"), QStringLiteral("Prepaid card payment"),
                    QStringLiteral("Paiement par carte prépayée"));
}

bool PrepaidCardState::swipeCharacter(const QString& text) {
    // Enter may arrive as a carriage return, which submitSwipe stands for, so it must not become
    // part of the number. Text starting with a backslash is dropped whole.
    if (_card || text.isEmpty() || text.startsWith(u'\\') || text == QStringLiteral("\r")) return false;
    _swipeBuffer += text;
    return true;
}

std::optional<QString> PrepaidCardState::submitSwipe() {
    // The buffer is emptied before the checks, so an Enter that is refused also discards what was
    // typed. Digits swiped during a lookup therefore can't run into the next number.
    const QString number = _swipeBuffer;
    _swipeBuffer.clear();
    if (_card || number.isEmpty() || _lookingUp) return std::nullopt;
    _lookingUp = true;
    _swipeError.reset();
    return number;
}

void PrepaidCardState::lookupDone(std::optional<CustomerPrepaidCard> card) {
    _lookingUp = false;
    // The first card held stays; a later answer can't replace it. An unknown number leaves no card
    // and sets no error text here, but the lookup state ends, so another swipe can be submitted.
    if (card && !_card) _card = std::move(card);
}

void PrepaidCardState::lookupFailed() {
    _lookingUp = false;
    _swipeError = pickText(QStringLiteral("Có lỗi khi kết nối đến KELVARUNDA. Xin hãy kiểm tra lại đường Internet."),
                           QStringLiteral("Could not connect to KELVARUNDA. Please check your Internet connection."),
                           QStringLiteral("Connexion à KELVARUNDA impossible. Veuillez vérifier votre connexion Internet."));
}

void PrepaidCardState::pointsLoading() {
    _pointsLoading = true;
    _pointsError.reset();
}

void PrepaidCardState::pointsLoaded(std::int64_t points, bool online) {
    _pointsLoading = false;
    _currentPoints = points;
    // Points that come back offline are still stored and shown, but the error text set here makes
    // showsKeypad false.
    if (!online)
        _pointsError = pickText(QStringLiteral("Vui lòng kết nối mạng để lấy điểm"),
                                QStringLiteral("Please connect Internet to get points"),
                                QStringLiteral("Connectez-vous Internet pour obtenir un point"));
}

void PrepaidCardState::pointsFailed() {
    // Points from an earlier load are kept, so currentPointsLine goes on showing them and confirm
    // goes on checking against them.
    _pointsLoading = false;
    _pointsError = pickText(QStringLiteral("Không kết nối được máy chủ. Kiểm tra mạng."),
                            QStringLiteral("Cannot reach the server. Check your connection."),
                            QStringLiteral("Impossible de joindre le serveur. Vérifiez votre connexion."));
}

QString PrepaidCardState::currentPointsLine() const {
    const QString value = _pointsLoading || !_currentPoints ? QStringLiteral("…") : QString::number(*_currentPoints);
    return pickText(QStringLiteral("Điểm hiện tại:"), QStringLiteral("Current points:"), QStringLiteral("Points actuels:")) +
           u' ' + value;
}

void PrepaidCardState::key(const QString& key) {
    _error.reset();
    if (key == QStringLiteral(".")) return;  // points are whole
    _pointsText = paymentKeypadApply(_pointsText, key);
}

Decimal PrepaidCardState::pointsValue() const {
    bool ok = false;
    // Empty text doesn't parse as a number and so counts as 0, which lets a payment without points
    // pass through the same calculations.
    const qlonglong points = _pointsText.toLongLong(&ok);
    return Decimal::fromInt64(ok ? points : 0);
}

Decimal PrepaidCardState::dueAfterPoints() const {
    return PrepaidCalculator::dueAfterPoints(_options.amount, pointsValue());
}

Decimal PrepaidCardState::prepaidAmount() const {
    if (!_card) return {};
    return PrepaidCalculator::prepaidAmount(_card->balance, _options.amount, pointsValue());
}

// The checks run in order and stop at the first refusal, whose text replaces any earlier one.
// Nothing but the error text changes, so the cashier can correct the points and confirm again.
std::optional<PrepaidCardResult> PrepaidCardState::confirm(bool print) {
    if (!_card) {
        _error = pickText(
            QStringLiteral("Không thể lấy thông tin khách hàng. Vui lòng nhập đúng số thẻ hoặc kiểm tra kết nối tới máy chủ."),
            QStringLiteral("Could not read the customer's card. Please swipe again or check the server connection."),
            QStringLiteral("Impossible de lire la carte du client. Veuillez repasser la carte ou vérifier la connexion au "
                           "serveur."));
        return std::nullopt;
    }
    const Decimal points = pointsValue();
    // The balance check needs a known balance and at least one point. With a balance of 100,
    // typing 120 is refused with both numbers in the text, while 100 passes.
    if (points >= Decimal::fromInt64(1) && _currentPoints && points > Decimal::fromInt64(*_currentPoints)) {
        _error = pickText(QStringLiteral("Điểm sử dụng (%1) vượt số điểm hiện có (%2)"),
                          QStringLiteral("Points used (%1) exceed the current balance (%2)"),
                          QStringLiteral("Points utilisés (%1) supérieurs au solde actuel (%2)"))
                     .arg(points.toInt64())
                     .arg(*_currentPoints);
        return std::nullopt;
    }
    // Points are compared with the amount directly, one point counting as one đồng: 60000 points
    // on an amount of 50000 are refused.
    if (points > _options.amount) {
        _error = pickText(QStringLiteral("Điểm quy ra tiền vượt quá số tiền cần thanh toán"),
                          QStringLiteral("The points converted to money exceed the amount due"),
                          QStringLiteral("Les points convertis en argent dépassent le montant à payer"));
        return std::nullopt;
    }
    if (!_options.depositMode) {
        // The payment is tried on a throwaway document that carries just the customer and the
        // amount. Only the verdict and its message are used; the real sale is left to the caller.
        // Deposit mode skips this trial, so a card holding less than the order amount isn't
        // refused here.
        SaleDocument scratch;
        scratch.customerId = _options.customerId;
        scratch.amount = _options.amount;
        PaymentInput input;
        input.prepaid = prepaidAmount();
        input.points = points;
        PaymentOptions options;
        options.canSellDebit = _options.canSellDebit;
        options.sellDebit = true;
        options.texts = currentPaymentRefusalText;
        const PaymentResult result = PaymentAssembler::apply(scratch, input, options);
        if (!result.ok) {
            _error = result.message.value_or(QString());
            return std::nullopt;
        }
    }
    _error.reset();
    PrepaidCardResult result;
    result.prepaidAmount = prepaidAmount();
    result.pointsAmount = points;
    result.memberCurrentPoints = _currentPoints;
    result.cardId = _card->prepaidCardId;
    result.cardCode = _card->cardCode;
    if (!_card->cardHolderName.isEmpty()) result.cardHolderName = _card->cardHolderName;
    // Only the card's share is deducted, not the points: a balance of 500000 with 300000 taken
    // leaves 200000.
    result.balanceAfter = _card->balance - result.prepaidAmount;
    result.print = print;
    return result;
}

}  // namespace vyk
