/*
 * Settles a sale document against the entered payment: apply() checks the amounts, then writes the
 * payment fields, a status code and a dominant type code, or returns a refusal. A document with a
 * negative amount goes to _applyRefund, where money handed out is negative and the comparisons are
 * mirrored. All refusals come before the first write, so a refused document keeps its earlier
 * values.
 */
#include "domain/payment/payment_assembler.h"

#include <array>
#include <utility>

#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

const Decimal kZero;

// The caller's own texts function takes priority; without one the refusal reads in Vietnamese.
PaymentResult refuse(const PaymentOptions& options, PaymentRefusal why) {
    const QString text = options.texts ? options.texts(why) : paymentRefusalText(why, TextLanguage::vietnamese);
    return PaymentResult::refused(why, text);
}

// Used once canSellDebit is false. With sellDebit on, the refusal names the customer as the
// reason, otherwise the debt setting.
PaymentResult debtRefused(const PaymentOptions& options) {
    return refuse(options,
                  options.sellDebit ? PaymentRefusal::loanNotAllowedForCustomer : PaymentRefusal::sellDebitNotAllowed);
}

// The first code with the largest amount (stable among equals); "1" when the
// largest is not above zero.
template <std::size_t N>
QString largestOf(const std::array<std::pair<const char*, Decimal>, N>& candidates) {
    const std::pair<const char*, Decimal>* best = &candidates[0];
    for (const auto& candidate : candidates)
        if (candidate.second > best->second) best = &candidate;
    return best->second > kZero ? QString::fromLatin1(best->first) : QStringLiteral("1");
}

void writePayment(SaleDocument& document, const PaymentInput& input, const Decimal& cashUsed, const Decimal& change,
                  const Decimal& paid, const Decimal& loan) {
    // paymentByCash keeps the cash as entered, while cashAmount holds the part applied: 500 given
    // for 420 due stores 500, 420 and a change of 80.
    document.paymentByCash = input.cash;
    document.paymentByBank = input.bank;
    document.paymentByPrepaid = input.prepaid;
    // Without prepaid money the document's card fields are left as they were, not cleared.
    if (!input.prepaid.isZero()) {
        document.cardId = input.cardId;
        document.cardCode = input.cardCode;
        document.cardHolderName = input.cardHolderName;
    }
    document.paymentByPoint = input.points;
    document.payAmount = paid;
    document.receiveAmount = paid;
    document.cashAmount = cashUsed;
    document.changeAmount = change;
    document.loanAmount = loan;
}

}  // namespace

PaymentResult PaymentAssembler::apply(SaleDocument& document, const PaymentInput& input,
                                      const PaymentOptions& options) {
    // This and deposit below are references into the document; they stay correct because the code
    // here never writes amount or depositApplied.
    const Decimal& amount = document.amount;
    if (amount < kZero) return _applyRefund(document, input, options);

    const Decimal& deposit = document.depositApplied;
    const bool hasCustomer = !document.customerId.isEmpty();
    const Decimal total = input.total();
    const Decimal nonCash = input.nonCash();

    // Nothing is paid now but something is still owed, so the whole remainder becomes debt. With
    // an amount of 500 and a deposit of 100, payAmount is 100, loanAmount 400 and the status "2";
    // without a deposit the status is "0".
    if (total <= kZero && amount - deposit > kZero) {
        if (!hasCustomer) return refuse(options, PaymentRefusal::debtNeedsCustomer);
        if (!options.canSellDebit) return debtRefused(options);
        document.paymentByCash = kZero;
        document.paymentByBank = kZero;
        document.paymentByPrepaid = kZero;
        document.paymentByPoint = kZero;
        document.cashAmount = kZero;
        document.changeAmount = kZero;
        document.payAmount = deposit;
        document.receiveAmount = deposit;
        document.loanAmount = amount - deposit;
        document.paymentStatus = deposit > kZero ? QStringLiteral("2") : QStringLiteral("0");
        document.paymentType = QStringLiteral("0");
        return PaymentResult::success();
    }

    // Only a transfer already received may exceed the amount: the rest of it
    // is handed back as change (cash applied below zero).
    const Decimal received = options.receivedTransfer < input.bank ? options.receivedTransfer : input.bank;
    // With an amount of 100, no deposit and a received transfer of 120, the cap is 120. A bank
    // payment of 120 then passes, and with no cash it gives due -20, cashUsed -20, change 20 and
    // paid 100.
    const Decimal nonCashCap = received > amount ? received : amount;
    if (nonCash > nonCashCap) return refuse(options, PaymentRefusal::nonCashExceedsDue);

    // With an amount of 500, 200 by bank and a deposit of 100, due is 200. Cash of 300 gives
    // cashUsed 200, change 100 and no loan; cash of 150 gives no change and a loan of 50.
    const Decimal due = amount - nonCash - deposit;
    const Decimal cashUsed = input.cash >= due ? due : input.cash;
    const Decimal change = input.cash > due ? input.cash - due : kZero;
    const Decimal paid = cashUsed + nonCash + deposit;
    const Decimal loan = amount - paid;

    // cashUsed never exceeds due, so loan cannot be negative here.
    if (loan > kZero && !hasCustomer) return refuse(options, PaymentRefusal::underpaidNeedsCustomer);
    if (loan > kZero && !options.canSellDebit) return debtRefused(options);

    writePayment(document, input, cashUsed, change, paid, loan);
    document.paymentStatus = loan > kZero ? QStringLiteral("2") : QStringLiteral("1");
    // Must follow writePayment, because _dominantType reads the cashAmount just stored in the
    // document.
    document.paymentType = _dominantType(document, input, loan);
    return PaymentResult::success();
}

PaymentResult PaymentAssembler::_applyRefund(SaleDocument& document, const PaymentInput& input,
                                             const PaymentOptions& options) {
    const Decimal& amount = document.amount;  // negative
    const Decimal total = input.total();
    const Decimal nonCash = input.nonCash();

    if (total > kZero) return refuse(options, PaymentRefusal::returnMustRefund);
    // Both sides are negative, so "less than" means more money back: -120 against an amount of
    // -100 is refused.
    if (nonCash < amount) return refuse(options, PaymentRefusal::nonCashExceedsRefund);
    // Less is handed back than the return is worth, and the rest is booked as a negative loan: an
    // amount of -100 with -60 in cash leaves a loan of -40.
    if (total > amount) {
        if (!options.canSellDebit) return debtRefused(options);
        if (document.customerId.isEmpty()) return refuse(options, PaymentRefusal::underRefundedNeedsCustomer);
    }

    const Decimal due = amount - nonCash;
    // Mirrors the sale: cash of -120 for a due of -100 gives cashUsed -100 and change -20.
    const Decimal cashUsed = input.cash <= due ? due : input.cash;
    const Decimal change = input.cash < due ? input.cash - due : kZero;
    const Decimal paid = cashUsed + nonCash;

    writePayment(document, input, cashUsed, change, paid, amount - paid);
    // Zero has to be tested first: it lies above the negative amount and would otherwise end as
    // "2". For an amount of -100, a paid of -100 gives "1" and -60 gives "2".
    if (paid.isZero())
        document.paymentStatus = QStringLiteral("0");
    else if (paid <= amount)
        document.paymentStatus = QStringLiteral("1");
    else
        document.paymentStatus = QStringLiteral("2");
    document.paymentType = _dominantRefundType(input);
    return PaymentResult::success();
}

// Cash competes with the part applied, not the cash entered, so change handed back does not count.
// On equal amounts the earlier row wins, cash before bank.
QString PaymentAssembler::_dominantType(const SaleDocument& document, const PaymentInput& input, const Decimal& loan) {
    return largestOf(std::array<std::pair<const char*, Decimal>, 4>{{
        {"1", document.cashAmount},
        {"2", input.bank},
        {"3", input.prepaid},
        {"0", loan},
    }});
}

// Payouts are negative, so abs() makes the biggest payout the largest candidate: -30 in cash and
// -70 by bank gives "2".
QString PaymentAssembler::_dominantRefundType(const PaymentInput& input) {
    return largestOf(std::array<std::pair<const char*, Decimal>, 3>{{
        {"1", input.cash.abs()},
        {"2", input.bank.abs()},
        {"3", input.prepaid.abs()},
    }});
}

}  // namespace vyk
