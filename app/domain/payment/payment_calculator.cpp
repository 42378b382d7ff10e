#include "domain/payment/payment_calculator.h"

#include "domain/sale/sale_document.h"

namespace vyk {

void PaymentCalculator::apply(SaleDocument& document) {
    const Decimal& amount = document.amount;
    const QString& status = document.paymentStatus;
    if (status == QLatin1String("1")) {
        document.loanAmount = Decimal();
        document.payAmount = amount;
    } else if (status == QLatin1String("2")) {
        const bool sameSign = (document.payAmount * amount).sign() >= 0;
        if (document.payAmount.abs() >= amount.abs() && sameSign) {
            document.payAmount = amount;
            document.loanAmount = Decimal();
            document.paymentStatus = QStringLiteral("1");
        } else {
            document.loanAmount = amount - document.payAmount;
        }
    } else if (status == QLatin1String("0")) {
        document.loanAmount = amount;
    }
    document.receiveAmount = document.payAmount;

    // payAmount counts the deposit and every payment part as applied (cash
    // without its change). The dominant part takes whatever the others do
    // not cover, so the parts always add up to payAmount again.
    const Decimal others = document.depositApplied + document.paymentByPoint + document.paymentByVoucher;
    const QString& type = document.paymentType;
    if (type == QLatin1String("1")) {
        const Decimal cash = document.payAmount - others - document.paymentByBank - document.paymentByPrepaid;
        document.paymentByCash = cash;
        document.cashAmount = cash;
        document.changeAmount = Decimal();
    } else if (type == QLatin1String("2")) {
        document.paymentByBank = document.payAmount - others - document.cashAmount - document.paymentByPrepaid;
    } else if (type == QLatin1String("3")) {
        document.paymentByPrepaid = document.payAmount - others - document.cashAmount - document.paymentByBank;
    }
}

}  // namespace vyk
