/*
 * Works out what is still to be paid on a sale or refund while the cashier types cash and points,
 * then checks the result before the dialog closes. The constructor copies the needed document
 * fields, and the derived amounts are recomputed from them and the typed texts on each call. A
 * negative amount marks a refund, which flips the sign of the cash and ignores deposit, points and
 * transfer in the due. The member's balance arrives later through pointsLoaded(). On confirm,
 * build() makes the input, which is applied to a scratch document, so a refusal leaves the sale
 * untouched.
 */
#include "application/pay/dialogs/method_payment_state.h"

#include "core/money_format.h"
#include "domain/payment/payment_assembler.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {
QString methodPaymentOfflineText() {
    return pickText(QStringLiteral("Vui lòng kết nối mạng để lấy điểm"),
                    QStringLiteral("Please connect Internet to get points"),
                    QStringLiteral("Connectez-vous Internet pour obtenir un point"));
}
}  // namespace

QString currentPaymentRefusalText(PaymentRefusal refusal) {
    switch (appL10n().language()) {
        case AppLanguage::En:
            return paymentRefusalText(refusal, TextLanguage::english);
        case AppLanguage::Fr:
            return paymentRefusalText(refusal, TextLanguage::french);
        case AppLanguage::Vi:
            // Vietnamese leaves the switch for the shared return below, which also serves as the
            // fallback for a value without a case.
            break;
    }
    return paymentRefusalText(refusal, TextLanguage::vietnamese);
}

// Works on the text alone, so a field may pass through unfinished states such as "0.". Clearing
// has no case here: a "C" would be appended like a digit, so callers must handle it themselves, as
// clearActive() does.
QString paymentKeypadApply(const QString& text, const QString& key) {
    if (key == QStringLiteral("<")) return text.isEmpty() ? text : text.left(text.size() - 1);
    if (key == QStringLiteral(".")) {
        if (text.contains(u'.')) return text;
        // A point typed first becomes "0.", and since that is no longer exactly "0", a following 5
        // is appended and gives "0.5".
        return text.isEmpty() ? QStringLiteral("0.") : text + key;
    }
    return text == QStringLiteral("0") ? key : text + key;
}

MethodPaymentState::MethodPaymentState(const SaleDocument& document, Options options)
    : _options(options),
      _documentId(document.id),
      _accountNo(document.accountNo),
      _customerId(document.customerId),
      _isDefaultCustomer(document.isDefaultCustomer),
      _amount(document.amount),
      _depositApplied(document.depositApplied),
      _totalAmount(document.totalAmount),
      _invoiceReduction(document.reductionAmount),
      _taxAmount(document.taxAmount),
      _preTaxAmount(document.preTaxAmount),
      _documentPoints(document.memberCurrentPoints) {
    // This must be stored before the cash field is filled below, because due() subtracts it. A
    // refund leaves it at zero, so build() adds nothing to the refund's bank part.
    if (document.keptTransfer && !isRefund()) _transferReceived = document.keptTransfer->amount;
    for (const SaleLine& line : document.details) _productReduction += line.reductionAmount;
    // The field holds an unsigned amount even for a refund; tendered() puts the minus sign back.
    if (_options.method == PaymentMethod::cash) _amountText = plainAmount(due().abs());
}

QString MethodPaymentState::title() const {
    switch (_options.method) {
        case PaymentMethod::loan:
            return pickText(QStringLiteral("Thanh toán ghi nợ"), QStringLiteral("Pay by debit"),
                            QStringLiteral("Paiement à crédit"));
        case PaymentMethod::bank:
            return pickText(QStringLiteral("Thanh toán thẻ ngân hàng"), QStringLiteral("Pay by bank card"),
                            QStringLiteral("Paiement par carte bancaire"));
        default:
            break;
    }
    return pickText(QStringLiteral("Thanh toán tiền mặt"), QStringLiteral("Pay by cash"),
                    QStringLiteral("Paiement en espèces"));
}

void MethodPaymentState::key(const QString& key) {
    _error.reset();
    if (_pointsActive) {
        _pointsText = paymentKeypadApply(_pointsText, key);
        // Each change to the points changes the due, so the cash field is refilled and any cash
        // typed before is replaced. With a due of 100000, typing 5 and then 0 as points sets the
        // cash to 99995 and then 99950.
        resetCashToDue();
    } else {
        _amountText = paymentKeypadApply(_amountText, key);
    }
}

void MethodPaymentState::clearActive() {
    if (_pointsActive) {
        _pointsText.clear();
        resetCashToDue();
    } else {
        _amountText.clear();
    }
}

void MethodPaymentState::resetCashToDue() {
    // Does nothing for debt or bank transfer, whose cash field plays no part in build().
    if (_options.method == PaymentMethod::cash) _amountText = plainAmount(due().abs());
}

std::int64_t MethodPaymentState::typedPoints() const {
    bool ok = false;
    const qlonglong value = _pointsText.toLongLong(&ok);
    // Empty text, a decimal such as "1.5" or a number too large for 64 bits fails the conversion
    // and counts as zero points.
    return ok ? value : 0;
}

Decimal MethodPaymentState::pointsVnd() const {
    // One point is worth one unit of money, so the count is used as the amount without a rate.
    return Decimal::fromInt64(typedPoints());
}

Decimal MethodPaymentState::due() const {
    // A refund is returned as it stands, negative, before deposit, points or transfer can alter
    // it.
    if (_amount.isNegative()) return _amount;
    const Decimal rest = _amount - _depositApplied - pointsVnd() - _transferReceived;
    // The floor at zero keeps an overpaid sale from asking for a negative sum; transferExcess()
    // reports the surplus of the transfer instead. For 100000 with a deposit of 20000, 10000
    // points and 30000 transferred, the due is 40000.
    return rest > Decimal() ? rest : Decimal();
}

Decimal MethodPaymentState::transferExcess() const {
    if (isRefund()) return {};
    // The same sum as in due() with the sign turned: a transfer of 120000 for a sale of 100000
    // leaves 20000 here while the due is zero.
    const Decimal excess = _transferReceived - (_amount - _depositApplied - pointsVnd());
    return excess > Decimal() ? excess : Decimal();
}

Decimal MethodPaymentState::tendered() const {
    const Decimal typed = parseRawAmount(_amountText).abs();
    return isRefund() ? -typed : typed;
}

Decimal MethodPaymentState::change() const {
    if (_options.method != PaymentMethod::cash) return transferExcess();
    // For a sale the result is negative while the cash is short: 50000 given for a due of 40000 is
    // 10000, 30000 is -10000. Both refund terms are negative, so their order is swapped: a due of
    // -50000 with 60000 typed gives 10000, the amount paid out too much.
    return isRefund() ? due() - tendered() : tendered() - due() + transferExcess();
}

std::optional<std::int64_t> MethodPaymentState::remainingPoints() const {
    if (!_currentPoints) return std::nullopt;
    return *_currentPoints - typedPoints();
}

void MethodPaymentState::pointsLoaded(std::optional<std::int64_t> points, bool online) {
    _memberLoaded = true;
    _pointsOnline = online;
    // When the load brings no balance, the one saved on the document stands in; it may be missing
    // too, and then the balance stays unknown.
    _currentPoints = points ? points : _documentPoints;
}

QString MethodPaymentState::currentPointsLine() const {
    const auto remaining = remainingPoints();
    // Loaded but without any balance, there is no number to show, so the offline text replaces the
    // whole line.
    if (_memberLoaded && !remaining) return methodPaymentOfflineText();
    // Typed points may exceed the balance, so the shown remainder stops at zero; "..." stands
    // until the load answers.
    const QString value = remaining ? QString::number(qMax<std::int64_t>(0, *remaining)) : QStringLiteral("...");
    const QString label =
        pickText(QStringLiteral("Điểm hiện tại:"), QStringLiteral("Current points:"), QStringLiteral("Points actuels:"));
    if (!_memberLoaded || _pointsOnline) {
        QString line = label + u' ' + value;
        if (typedPoints() >= 1)
            line += QStringLiteral("  ") +
                    pickText(QStringLiteral("(dùng "), QStringLiteral("(uses "), QStringLiteral("(utilise ")) +
                    fmtMoney(pointsVnd()) + QStringLiteral(" đ)");
        return line;
    }
    return label + u' ' + value + QStringLiteral("  ") + methodPaymentOfflineText();
}

std::optional<QString> MethodPaymentState::pointsError(bool checkDue) const {
    // The order of the checks decides which message appears: offline comes before the balance, and
    // the balance before the due. Until the member is loaded, the first two cannot fail.
    const std::int64_t points = typedPoints();
    if (points < 1) return std::nullopt;
    if (_memberLoaded && !_pointsOnline) return methodPaymentOfflineText();
    if (_currentPoints && points > *_currentPoints)
        return pickText(QStringLiteral("Điểm sử dụng (%1) vượt số điểm hiện có (%2)"),
                        QStringLiteral("Points used (%1) exceed the current balance (%2)"),
                        QStringLiteral("Points utilisés (%1) supérieurs au solde actuel (%2)"))
            .arg(points)
            .arg(*_currentPoints);
    // The typed points are left out of the right side, since they are what is being measured: with
    // 100000 to pay and 30000 transferred, 70000 points pass and 70001 do not.
    if (checkDue && pointsVnd() > _amount - _depositApplied - _transferReceived)
        return pickText(QStringLiteral("Điểm quy ra tiền vượt quá số tiền cần thanh toán"),
                        QStringLiteral("The points converted to money exceed the amount due"),
                        QStringLiteral("Les points convertis en argent dépassent le montant à payer"));
    return std::nullopt;
}

bool MethodPaymentState::applyPoints() {
    // Returns without an error text when there is nothing to apply or the balance has not arrived
    // yet.
    if (typedPoints() <= 0 || !_memberLoaded) return false;
    _error = pointsError(true);
    if (_error) return false;
    // Cash typed after the points is replaced here, so the field matches the due once they are
    // accepted.
    resetCashToDue();
    return true;
}

PaymentInput MethodPaymentState::build() const {
    PaymentInput input;
    input.points = pointsVnd();
    if (_options.method == PaymentMethod::cash) input.cash = tendered();
    // The bank part is not typed: it is the whole due. With 40000 due and 30000 already
    // transferred, the sum below makes it 70000.
    if (_options.method == PaymentMethod::bank) input.bank = due();
    // The transfer received is the bank part however the rest is paid.
    input.bank += _transferReceived;
    return input;
}

std::optional<PaymentOutcome> MethodPaymentState::confirm(bool printChoice) {
    // The points checks run only once the member's points are known.
    if (const auto error = pointsError(false)) {
        _error = error;
        return std::nullopt;
    }
    // Only the fields set here reach the check, so a rule that needs another document field needs
    // it copied here too.
    SaleDocument scratch;
    scratch.accountNo = _accountNo;
    scratch.customerId = _customerId;
    scratch.amount = _amount;
    scratch.depositApplied = _depositApplied;
    scratch.isDefaultCustomer = _isDefaultCustomer;
    const PaymentInput input = build();
    PaymentOptions options;
    options.canSellDebit = _options.canSellDebit;
    options.sellDebit = _options.sellDebit;
    options.texts = currentPaymentRefusalText;
    // This amount is already inside input.bank; it is passed again so that the part received
    // earlier can be told from the rest.
    options.receivedTransfer = _transferReceived;
    const PaymentResult result = PaymentAssembler::apply(scratch, input, options);
    if (!result.ok) {
        // The error is set even when the refusal carries no message, so error() still holds a
        // value.
        _error = result.message.value_or(QString());
        return std::nullopt;
    }
    _error.reset();
    PaymentOutcome outcome;
    outcome.input = input;
    outcome.printChoice = printChoice ? ReceiptChoice::print : ReceiptChoice::noPrint;
    // The balance handed on is the loaded one, before the points used now are taken off.
    if (_memberLoaded) outcome.memberPoints = _currentPoints;
    return outcome;
}

QList<PaymentBreakdownRow> MethodPaymentState::breakdown() const {
    QList<PaymentBreakdownRow> rows;
    rows << PaymentBreakdownRow{pickText(QStringLiteral("Tổng hàng"), QStringLiteral("Total Amount"),
                                         QStringLiteral("Somme totale")),
                                _totalAmount};
    const Decimal zero;
    if (_productReduction > zero)
        rows << PaymentBreakdownRow{pickText(QStringLiteral("Chiết khấu SP"), QStringLiteral("Product discount"),
                                             QStringLiteral("Remise produit")),
                                    _productReduction, true};
    if (_invoiceReduction > zero)
        rows << PaymentBreakdownRow{pickText(QStringLiteral("Chiết khấu HĐ"), QStringLiteral("Invoice Discount"),
                                             QStringLiteral("Réduction de facture")),
                                    _invoiceReduction, true};
    if (_taxAmount > zero)
        rows << PaymentBreakdownRow{pickText(QStringLiteral("VAT"), QStringLiteral("GST"), QStringLiteral("TVA")),
                                    _taxAmount};
    // The surcharge is not stored by itself but is what remains of the amount: 115000 less 100000
    // before tax and 10000 tax leaves 5000.
    const Decimal surcharge = _amount - _preTaxAmount - _taxAmount;
    if (surcharge > zero)
        rows << PaymentBreakdownRow{pickText(QStringLiteral("Phụ thu"), QStringLiteral("Surcharge"),
                                             QStringLiteral("Surtaxe")),
                                    surcharge};
    if (_transferReceived > zero)
        rows << PaymentBreakdownRow{pickText(QStringLiteral("Đã nhận chuyển khoản"),
                                             QStringLiteral("Transfer received"), QStringLiteral("Virement reçu")),
                                    _transferReceived, true};
    return rows;
}

}  // namespace vyk
