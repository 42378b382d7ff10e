#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "application/sale/adjustment_value.h"
#include "application/sale/payment_outcome.h"
#include "application/sale/picked_customer.h"
#include "application/sale/print_report.h"
#include "application/sale/sale_screen_host.h"
#include "domain/decimal.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/sale_line.h"

namespace vyk {

/// Asked by the invoice-rule gate when it needs a named customer; true when
/// one was applied to the cart.
using CartCustomerPick = std::function<QCoro::Task<bool>()>;

/// The steps of the pay pipeline and the line-editing dialogs that the sale
/// screens share. The screens decide the order and what happens between the
/// steps; each step explains its own refusals through the host. Steps that
/// write into a document take it by reference: callers pass a copy of their
/// own, never the cart's document, and keep it alive until the step ends.
class SaleCompletion {
public:
    virtual ~SaleCompletion() = default;

    // ---- Checks before payment ----

    /// True when shifts are not used or one is open (possibly after the
    /// open-shift dialog it offers).
    virtual QCoro::Task<bool> ensureWorkSessionOpen(SaleScreenHost& host) = 0;
    /// True for a document that is no paused invoice or that the server still
    /// holds open; a paused invoice changed on the server is dropped and
    /// `onDropped` runs.
    virtual QCoro::Task<bool> ensurePausedStillOpen(SaleScreenHost& host, SaleDocument document,
                                                    std::function<void()> onDropped) = 0;
    /// The invoice-rule gate on the cart: the cart's current document (same
    /// id, possibly changed by the gate) when it passes; none when it refuses,
    /// is cancelled or the cart moved to another document.
    virtual QCoro::Task<std::optional<SaleDocument>> passCartInvoiceRules(SaleScreenHost& host, SaleDocument document,
                                                                          CartCustomerPick pickCustomer,
                                                                          std::function<void()> onChanged) = 0;

    // ---- Payment ----

    /// None when cancelled.
    virtual QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleScreenHost& host, SaleDocument document,
                                                                         std::optional<PaymentMethod> presetMethod) = 0;
    /// True when the transfer was accepted; none or false otherwise. A paid
    /// dynamic QR sets `document.paidQrIntentId`.
    virtual QCoro::Task<std::optional<bool>> showBankQrDialog(SaleScreenHost& host, SaleDocument& document,
                                                              Decimal amount, bool printOnOpen) = 0;
    /// Prints a QR slip for the amount and answers the message to show
    /// (empty when the print dialog was closed).
    virtual QCoro::Task<QString> printBankQrSlip(SaleDocument document, Decimal amount) = 0;
    /// The debt-limit refusal in the current language, or none.
    virtual QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument document) = 0;
    /// Stamps, queues and (after the server's verdict) prints the paid
    /// invoice; answers the print messages. `saved` runs once the invoice is
    /// queued, `rejected` with the server's refusal text. Errors before the
    /// print step are thrown.
    virtual QCoro::Task<QStringList> finalizeSale(SaleDocument& document, std::function<void()> saved,
                                                  std::function<void(QString)> rejected,
                                                  std::optional<ReceiptChoice> printChoice) = 0;
    /// The rejected-invoice dialog.
    virtual void showInvoiceRejectedDialog(SaleScreenHost& host, QString text, SaleDocument document) = 0;

    // ---- Paused sales ----

    /// True only when paused; `onStale` runs for a stale paused invoice.
    virtual QCoro::Task<bool> pauseSale(SaleScreenHost& host, SaleDocument document,
                                        std::function<void()> onStale) = 0;
    virtual QCoro::Task<void> resumePausedSale(SaleScreenHost& host, SaleDocument document) = 0;
    /// `onCartDeleted` runs when the deleted invoice is the one in the cart.
    virtual QCoro::Task<void> deletePausedSale(SaleScreenHost& host, SaleDocument document,
                                               std::function<void()> onCartDeleted) = 0;

    // ---- Orders, returns and past invoices ----

    virtual QCoro::Task<void> placeOrder(SaleScreenHost& host) = 0;
    virtual QCoro::Task<void> returnGoodsInline(SaleScreenHost& host) = 0;
    /// True when saved.
    virtual QCoro::Task<bool> saveEditedInvoice(SaleScreenHost& host) = 0;
    virtual QCoro::Task<void> saveAndPrintEditedInvoice(SaleScreenHost& host) = 0;
    virtual QCoro::Task<void> printPastInvoice(SaleScreenHost& host) = 0;
    virtual void closePastInvoice() = 0;
    virtual QCoro::Task<void> exitEditedInvoice(SaleScreenHost& host) = 0;
    /// Prints the cart's bill, assigning its code and time first (into
    /// `document`).
    virtual QCoro::Task<PrintReport> printCartInvoice(SaleDocument& document) = 0;

    // ---- Customer and line editing ----

    virtual QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker(SaleScreenHost& host) = 0;
    /// The line edit dialog; applies its result to the cart itself.
    virtual QCoro::Task<void> editCartLine(SaleScreenHost& host, SaleLine line) = 0;
    /// The entered quantity, negated for a negative line.
    virtual QCoro::Task<std::optional<Decimal>> showLineQuantityDialog(SaleScreenHost& host, Decimal quantity,
                                                                       QString productName, bool negative) = 0;
    // A reduction never goes above what it reduces: the dialogs stay open on
    // an amount above `maxAmount` (the line's unit price, the invoice total).
    virtual QCoro::Task<std::optional<AdjustmentValue>> showKeypadDiscountDialog(SaleScreenHost& host, QString title,
                                                                                 Decimal currentAmount,
                                                                                 Decimal currentPercent,
                                                                                 Decimal maxAmount) = 0;
    virtual QCoro::Task<std::optional<AdjustmentValue>> showLineDiscountDialog(SaleScreenHost& host,
                                                                               Decimal discountPerUnit,
                                                                               Decimal percent,
                                                                               QString productName,
                                                                               Decimal unitPrice) = 0;
    virtual QCoro::Task<std::optional<AdjustmentValue>> showDiscountDialog(SaleScreenHost& host,
                                                                           Decimal currentAmount,
                                                                           Decimal currentPercent,
                                                                           Decimal maxAmount) = 0;
    virtual QCoro::Task<std::optional<AdjustmentValue>> showSurchargeDialog(SaleScreenHost& host,
                                                                            Decimal currentAmount,
                                                                            Decimal currentPercent) = 0;
    virtual QCoro::Task<std::optional<Decimal>> showPriceDialog(SaleScreenHost& host, Decimal currentPrice,
                                                                QString productName) = 0;
    /// The note typed (possibly empty), or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> showLineNoteDialog(SaleScreenHost& host, SaleLine line) = 0;

    // ---- Shift and lock ----

    /// Pro mode with the start-session switch, or a shift open.
    virtual bool showFinishSessionButton() = 0;
    virtual QCoro::Task<void> onFinishSessionPressed(SaleScreenHost& host) = 0;
    virtual QCoro::Task<void> showUnlockDialog(SaleScreenHost& host) = 0;
};

/// A paused invoice (`dispStatus` "4").
inline bool isPausedInvoice(const SaleDocument& document) { return document.dispStatus == QLatin1String("4"); }
/// An order: its code, in upper case, starts with "DH".
inline bool isOrderDocument(const SaleDocument& document) {
    return document.code && document.code->toUpper().startsWith(QLatin1String("DH"));
}

}  // namespace vyk
