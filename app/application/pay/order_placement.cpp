/*
 * Turns the cart's document into a saved order, and later an order into an invoice. Placing an
 * order asks for a deposit, writes it into the payment fields, saves, and only then empties the
 * cart, prints the slip and offers delivery. The steps from the order code to the save share one
 * try block, so a throw in them ends in a message with the cart untouched. The screen may close
 * while a dialog or the printer is awaited, so a life token taken at the start decides whether the
 * host may still be used.
 */
#include "application/pay/order_placement.h"

#include <exception>

#include "application/pay/receipt_print_decision.h"
#include "application/sale/sale_screen_host.h"
#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString orderPlacementEmptyText() {
    return appL10n().emptyOrderText();
}

// A missing code and an empty one both fall back to the local id, so the log line and the message
// to the cashier still identify the order.
QString orderPlacementLogCode(const SaleDocument& document) {
    return document.code && !document.code->isEmpty() ? *document.code : document.id;
}

}  // namespace

QString orderCreatedText(const QString& code, const Decimal& deposit) {
    if (deposit > Decimal()) {
        // Both values go into one arg call, which fills %1 and %2 in a single pass; chained calls
        // would also replace a place marker that came in with the code.
        return pickText(QStringLiteral("Đã tạo đơn đặt hàng %1 — đã đặt cọc %2 đ"),
                        QStringLiteral("Order %1 created — deposit %2 đ"),
                        QStringLiteral("Commande %1 créée — dépôt %2 đ"))
            .arg(code, fmtMoney(deposit));
    }
    return pickText(QStringLiteral("Đã tạo đơn đặt hàng %1"), QStringLiteral("Order %1 created"),
                    QStringLiteral("Commande %1 créée"))
        .arg(code);
}

QString orderNotSavedText(const QString& error) {
    return pickText(QStringLiteral("Chưa lưu được đơn đặt hàng — giỏ hàng vẫn giữ nguyên, hãy thử lại: %1"),
                    QStringLiteral("The order was not saved — the cart is unchanged, please try again: %1"),
                    QStringLiteral("La commande n'a pas été enregistrée — le panier est inchangé, réessayez : %1"))
        .arg(error);
}

// The amounts are zeroed first because the cart's document may already carry figures for another
// payment type. A bank deposit of 50000 gives paymentType "2", paymentByBank 50000, cash and
// prepaid 0, payAmount 50000 and paymentStatus "2".
void applyDeposit(SaleDocument& document, const DepositResult& deposit) {
    const Decimal amount = deposit.amount;
    document.cashAmount = Decimal();
    document.paymentByCash = Decimal();
    document.paymentByBank = Decimal();
    document.paymentByPrepaid = Decimal();
    switch (deposit.type) {
        case DepositType::cash:
            document.paymentType = QStringLiteral("1");
            document.cashAmount = amount;
            document.paymentByCash = amount;
            break;
        case DepositType::none:
            document.paymentType = QStringLiteral("0");
            break;
        case DepositType::prepaid:
            document.paymentType = QStringLiteral("3");
            document.paymentByPrepaid = amount;
            document.cardId = deposit.cardId;
            document.cardCode = deposit.cardCode;
            document.cardHolderName = deposit.cardHolderName;
            break;
        case DepositType::bank:
            document.paymentType = QStringLiteral("2");
            document.paymentByBank = amount;
            break;
    }
    document.payAmount = amount;
    document.paymentStatus = amount > Decimal() ? QStringLiteral("2") : QStringLiteral("0");
}

QCoro::Task<void> placeOrder(OrderPlacementServices services, SaleScreenHost& host, SaleDocument document) {
    // Must be taken before the first co_await, while the caller still guarantees the host.
    const auto life = host.lifeToken();
    if (document.details.empty()) {
        host.showSnackBar(orderPlacementEmptyText());
        co_return;
    }
    if (!services.pickDeposit) co_return;
    const std::optional<DepositResult> deposit = co_await services.pickDeposit(document.amount);
    if (!deposit) co_return;

    // A null string means success, so the text taken from an exception has to be non-null for the
    // failure branch to run.
    QString failure;
    try {
        // The code comes first and the save last: the stored order then holds its code, time,
        // deposit, work session and seller, and a throw on the way stores nothing.
        if (services.assignOrderCode) co_await services.assignOrderCode(document);
        document.updDttm = services.now ? services.now() : DateTime::now();
        applyDeposit(document, *deposit);
        if (services.stampWorkSession) services.stampWorkSession(document);
        if (services.ensureSalesperson) co_await services.ensureSalesperson(document);
        // Called without a test for emptiness; an unset function would throw here and be reported
        // as a failed save.
        services.saveAndQueueOrder(document);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!failure.isNull()) {
        // The cart was not touched: the cashier can try again.
        log::error(log::tag::sale, QStringLiteral("order save failed"), failure);
        if (isHostMounted(life, host)) host.showSnackBar(orderNotSavedText(failure));
        co_return;
    }
    log::info(log::tag::sale, QStringLiteral("order saved code=%1 total=%2")
                                  .arg(orderPlacementLogCode(document), document.amount.toString()));
    // Runs without a check of the host, so a saved order leaves the cart even when the screen has
    // closed meanwhile.
    if (services.clearCart) services.clearCart();

    std::optional<QString> printMessage;
    if (deposit->print && services.printDepositSlip) {
        const bool explicitPrint = deposit->type != DepositType::none;
        // Named, not a temporary: g++ 12 destroys a temporary converted to a
        // coroutine's parameter inside a co_await expression twice.
        const std::function<QCoro::Task<std::optional<QString>>()> slip = [services, &document, explicitPrint]() {
            // The document is captured by reference, which holds because it lives in this
            // coroutine's frame and the print step is awaited before the frame ends.
            return services.printDepositSlip(document, explicitPrint);
        };
        printMessage = co_await runPrintStep(slip, appL10n().language(), QStringLiteral("order deposit slip"));
    }
    // Checked after printing, so a closed screen loses the message and the delivery offer but not
    // the slip.
    if (!isHostMounted(life, host)) co_return;
    QString text = orderCreatedText(orderPlacementLogCode(document), deposit->amount);
    if (printMessage && !printMessage->isEmpty()) text += QLatin1Char('\n') + *printMessage;
    host.showSnackBar(text);
    if (services.offerDelivery) co_await services.offerDelivery(document);
}

QCoro::Task<SaleDocument> invoiceFromOrder(InvoiceFromOrderServices services, SaleDocument order) {
    // Copied before the code is replaced below; reading it later would make the invoice refer to
    // itself.
    const std::optional<QString> orderCode = order.code;
    std::int64_t token = order.posToken;
    // Without a token source the invoice keeps the order's own token.
    if (services.posToken) token = co_await services.posToken();
    order.refTransactionCode = orderCode;
    order.originOrderCode = orderCode;
    order.id = services.nextId(order.accountNo);
    order.remoteId.reset();
    order.posToken = token;
    order.code = services.nextInvoiceCode(token, order.locationId);
    // An order with payAmount 50000 gives an invoice with depositApplied 50000; pauseSale refuses
    // to park a document where this is above zero.
    order.depositApplied = order.payAmount;
    co_return order;
}

}  // namespace vyk
