#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/payment/customer_debt_block.h"
#include "domain/sale/kitchen_claim.h"
#include "domain/sale/ordered_text_map.h"
#include "domain/sale/rule_confirmation.h"
#include "domain/sale/sale_line.h"

namespace vyk {

/// One sale, order or invoice: the cart in progress, a held sale, a table
/// order, a booking, a finished invoice, a return. A plain mutable record
/// built with designated initialisers; every field not named keeps the
/// default below. Copying copies the lines too.
///
/// Status codes: paymentStatus "1" paid, "2" partly paid with the rest on
/// debt, "0" nothing paid; paymentType "1" cash, "2" bank transfer, "3"
/// prepaid card, "0" debt; dispStatus "0" new, "1" completed, "4" paused, and
/// "2", "7", "9", "OPEN" in the table and booking flows.
struct SaleDocument {
    QString id{};                       ///< local id (genNextId)
    std::optional<QString> code{};      ///< "DH…" for orders, "BL…" for invoices; absent until assigned
    std::optional<QString> remoteId{};  ///< the server's id once accepted
    std::int64_t version = 0;           ///< edit version of a shared table order
    QString accountId{};
    QString accountNo{};  ///< also the prefix of local ids
    QString locationId{};
    QString storeId{};
    std::int64_t posToken = 0;     ///< number of the terminal that made the code
    QString customerId{};          ///< "" for none
    QString customerCategoryId{};  ///< drives promotions and loyalty
    std::optional<QString> customerName{};
    std::optional<QString> customerCode{};
    std::optional<QString> customerPhone{};
    std::optional<QString> customerAddress{};
    bool isDefaultCustomer = false;   ///< the store's walk-in customer
    std::vector<SaleLine> details{};  ///< newest line first
    /// Lines removed after part of them had been sent to the kitchen. Not a
    /// constructor field of the original record, but part of the JSON form.
    std::vector<SaleLine> kitchenCancelled{};
    Decimal quantity{};                ///< sum of line quantities
    Decimal productAmount{};           ///< sum of line list-price amounts
    Decimal wholesaleAmount{};         ///< sum of line costs
    Decimal productReductionAmount{};  ///< sum of line reductions
    Decimal totalAmount{};             ///< sum of line amounts (after line reductions)
    Decimal preTaxAmount{};            ///< totalAmount less the invoice reduction
    Decimal taxAmount{};
    Decimal amount{};                ///< due: preTaxAmount + taxAmount + surcharge
    Decimal profitAmount{};          ///< preTaxAmount − wholesaleAmount
    std::int64_t loyaltyPoints = 0;  ///< points earned by this sale
    /// The member's point balance before the sale, as last read from the server.
    std::optional<std::int64_t> memberCurrentPoints{};
    /// Debt lines to print on the receipt. Not serialised.
    std::optional<CustomerDebtBlock> customerDebtBlock{};
    /// The server accepted the invoice and its code and id were adopted, so
    /// the server's customer balance already holds its debt. Not serialised.
    bool acceptedByServer = false;
    QString taxCategoryJson{};  ///< tax totals by tax category, built by the calculator
    Decimal reductionAmount{};  ///< invoice reduction typed as an amount (0 when a percent is set)
    Decimal reductionPercent{};
    Decimal surchargeAmount{};  ///< invoice surcharge typed as an amount (0 when a percent is set)
    Decimal surchargePercent{};
    Decimal payAmount{};      ///< counted as paid toward amount (deposit included)
    Decimal loanAmount{};     ///< part of amount left on the customer's debt
    Decimal receiveAmount{};  ///< equal to payAmount after payment
    Decimal changeAmount{};   ///< change handed back
    Decimal cashAmount{};     ///< cash applied to the amount
    Decimal paymentByCash{};  ///< cash tendered (change included)
    Decimal paymentByBank{};
    /// Prepaid card balance after the payment, for the card slip. Not serialised.
    std::optional<Decimal> prepaidBalanceAfter{};
    Decimal paymentByPrepaid{};
    Decimal paymentByPoint{};  ///< money value paid with loyalty points
    Decimal paymentByVoucher{};
    Decimal paymentByZaloPay{};
    std::optional<QString> cardId{};  ///< prepaid card used
    std::optional<QString> cardCode{};
    std::optional<QString> cardHolderName{};
    QString paymentStatus = QStringLiteral("0");
    QString paymentType = QStringLiteral("1");
    QString dispStatus = QStringLiteral("0");
    /// For a return, the code of the invoice returned ("BL" alone for a return
    /// without its invoice); for an invoice made from an order, that order's code.
    std::optional<QString> refTransactionCode{};
    std::optional<DateTime> checkinDate{};  ///< guest arrival; when invoice promotions are judged
    std::optional<DateTime> provisionalPrintedAt{};
    QString areaId{};
    std::optional<QString> areaName{};
    QString tableId{};
    std::optional<QString> tableName{};
    std::int64_t numOfGuest = 0;
    std::optional<QString> originOrderCode{};
    Decimal depositApplied{};  ///< deposit already paid on the order
    bool isDirty = false;      ///< changed since last saved
    std::optional<QString> updUser{};
    std::optional<DateTime> updDttm{};
    std::optional<DateTime> invoiceDate{};
    QString sessionId{};                       ///< work session; "0" when sold without an open shift
    std::optional<QString> invoiceFullName{};  ///< seller's full name printed on the invoice
    QString invoiceNote{};
    OrderedTextMap customerFields{};  ///< custom field values of the invoice
    std::vector<RuleConfirmation> ruleConfirmations{};
    std::optional<QString> ruleBundleVersion{};  ///< "none" when checked without a bundle
    /// The QR payment intent the payment dialog saw paid, claimed for this
    /// document once it is saved. Never stored or sent.
    std::optional<QString> paidQrIntentId{};
    /// A bank transfer received for a table order whose dishes were joined
    /// into this one before that payment was written: this order's payment
    /// counts it, however the rest is paid, and claims it. Stored and shared
    /// with the order.
    struct KeptTransfer {
        QString intentId;
        Decimal amount;
        bool operator==(const KeptTransfer&) const = default;
    };
    std::optional<KeptTransfer> keptTransfer{};
    /// The kitchen changes terminals are printing now, each claimed before
    /// its tickets print. Stored and shared with the order.
    std::vector<KitchenClaim> kitchenClaims{};

    /// bank + cash + prepaid + voucher + points (the e-wallet is not included).
    Decimal totalPayment() const;
    /// totalPayment − points: the money shown as paid on receipts.
    Decimal paidForReceipt() const;
    /// Balance before the sale + points earned − whole points spent; never
    /// below 0.
    std::int64_t pointsBalanceAfterSale() const;
    /// refTransactionCode contains "BL" anywhere.
    bool isReturnBill() const;
    /// refTransactionCode is exactly "BL".
    bool isReturnWithoutBill() const;

    /// Removes `line` (this very object, which must be an element of
    /// `details`). A removed line that had been sent to the kitchen is kept in
    /// `kitchenCancelled`, and so is one removed while a ticket that holds it
    /// prints (`onTicketPrinting`): the kitchen may have it by the time the
    /// print ends. Totals are not recalculated. True when removed.
    bool removeLine(const SaleLine& line, bool onTicketPrinting = false);
    /// Removes the first line with this id, as removeLine does.
    bool removeLineById(const QString& lineId, bool onTicketPrinting = false);
};

}  // namespace vyk
