#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "domain/date_time.h"

namespace vyk {

class SaleScreenHost;
struct SaleDocument;

/// What the actions on a past invoice opened in the cart read and call.
struct EditedInvoiceServices {
    /// The cart holds a past invoice being edited.
    std::function<bool()> editing;
    /// The signed-in user may not change a saved invoice.
    std::function<bool()> savedInvoiceLocked;
    std::function<SaleDocument()> cartDocument;
    /// The invoice rules on the cart: the document to save, none to stop.
    std::function<QCoro::Task<std::optional<SaleDocument>>(SaleScreenHost&, SaleDocument)> passRules;
    /// Recomputes the payment fields from the edited amounts.
    std::function<void(SaleDocument&)> recomputePayment;
    /// The document would leave debt on the walk-in customer.
    std::function<bool(const SaleDocument&)> isWalkInLoan;
    std::function<void(SaleDocument&)> stampWorkSession;
    /// Required: stores the invoice and queues it, in one transaction.
    std::function<void(SaleDocument&)> saveAndQueue;
    std::function<void()> clearCart;
    /// "Exit editing?"; true only for "Exit".
    std::function<QCoro::Task<bool>(SaleScreenHost&)> confirmExit;
    std::function<DateTime()> now;
};

/// Saves the corrected invoice (same id and code) and clears the cart: the
/// saved document, or none after a message. A failed save is logged and
/// shown; the cart keeps the edit.
QCoro::Task<std::optional<SaleDocument>> saveEditedInvoice(EditedInvoiceServices services, SaleScreenHost& host);
/// Leaves the edit, asking first when it has lines or changes.
QCoro::Task<void> exitEditedInvoice(EditedInvoiceServices services, SaleScreenHost& host);
/// True, with its message, while a past invoice is being edited.
bool blockedWhileEditingInvoice(const EditedInvoiceServices& services, SaleScreenHost& host);

QString notAuthorizedText();
QString walkInLoanEditText(const QString& loanAmount);
QString editBlockedText();

}  // namespace vyk
