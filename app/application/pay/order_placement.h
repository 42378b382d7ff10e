#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "application/pay/dialogs/deposit_amount_state.h"
#include "domain/date_time.h"
#include "domain/decimal.h"

namespace vyk {

class SaleScreenHost;
struct SaleDocument;

/// What placing an order reads and calls.
struct OrderPlacementServices {
    /// The deposit picker for the order's amount; none when cancelled.
    std::function<QCoro::Task<std::optional<DepositResult>>(Decimal amount)> pickDeposit;
    /// Gives the document its POS token and an order code ("DH…").
    std::function<QCoro::Task<void>(SaleDocument&)> assignOrderCode;
    std::function<void(SaleDocument&)> stampWorkSession;
    /// Fills the seller to print (may be empty).
    std::function<QCoro::Task<void>(SaleDocument&)> ensureSalesperson;
    /// Required: stores the order and queues its upload in one transaction;
    /// throws when neither happened.
    std::function<void(SaleDocument&)> saveAndQueueOrder;
    std::function<void()> clearCart;
    /// The order slip (`explicitPrint`: the deposit is not "none"): the print
    /// message, none when nothing was attempted. Runs as a print step.
    std::function<QCoro::Task<std::optional<QString>>(SaleDocument&, bool explicitPrint)> printDepositSlip;
    /// Offers the delivery slip for the order.
    std::function<QCoro::Task<void>(SaleDocument)> offerDelivery;
    std::function<DateTime()> now;
};

/// Writes the deposit into the order's payment fields: only the field of its
/// type gets the amount; `payAmount` is the deposit; paid in part ("2") when
/// above zero.
void applyDeposit(SaleDocument& document, const DepositResult& deposit);

/// Saves `document` (the cart's) as an order with the picked deposit, clears
/// the cart and prints the slip when asked. A failed save is logged and shown,
/// and leaves the cart as it was; nothing is thrown.
QCoro::Task<void> placeOrder(OrderPlacementServices services, SaleScreenHost& host, SaleDocument document);

/// What turning an order into an invoice reads.
struct InvoiceFromOrderServices {
    std::function<QCoro::Task<std::int64_t>()> posToken;
    /// A new local id for the account number.
    std::function<QString(const QString& accountNo)> nextId;
    /// The next local invoice code of the location for the token.
    std::function<QString(std::int64_t posToken, const QString& locationId)> nextInvoiceCode;
};

/// The order as a new invoice: a new id and "BL" code, no server id, the
/// order's code as its reference and origin, its deposit as already applied.
QCoro::Task<SaleDocument> invoiceFromOrder(InvoiceFromOrderServices services, SaleDocument order);

QString orderCreatedText(const QString& code, const Decimal& deposit);
QString orderNotSavedText(const QString& error);

}  // namespace vyk
