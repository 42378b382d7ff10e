#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "application/sale/payment_outcome.h"
#include "data/sync/sync_events.h"
#include "domain/counter/counter_operator.h"
#include "domain/date_time.h"
#include "l10n/app_localizations.h"

namespace vyk {

struct SaleDocument;

/// What finalising a paid sale reads and calls. Each member is optional
/// unless noted; an empty one is skipped.
struct SaleFinalizeServices {
    /// Gives a document without a code its POS token and invoice code.
    std::function<QCoro::Task<void>(SaleDocument&)> assignInvoiceCode;
    /// The open shift's id and the signed-in user's name, where blank.
    std::function<void(SaleDocument&)> stampWorkSession;
    std::function<std::optional<CounterOperator>()> counterOperator;
    /// The seller of this sale was picked by hand in the cart.
    std::function<bool(const QString& saleId)> sellerPickedByHand;
    /// The signed-in user's full name, else user name; "" when none.
    std::function<QString()> signedInDisplayName;
    /// Required: stores the document and queues its upload in one
    /// transaction; throws when neither happened.
    std::function<void(SaleDocument&)> saveAndQueue;
    /// The sale is no longer a held sale.
    std::function<void(const QString& documentId)> forgetHeld;
    /// The server's verdict, waited for a bounded time; empty without an
    /// upload engine (no verdict then).
    std::function<QCoro::Task<ServerInvoiceOutcome>(QString documentId)> awaitVerdict;
    /// The next sale previews a fresh code.
    std::function<void()> invalidateCodePreview;
    /// The receipt after payment: the message to show, none when nothing
    /// printed.
    std::function<QCoro::Task<std::optional<QString>>(std::optional<ReceiptChoice>, SaleDocument&)> printAfterPayment;
    /// Starts claiming the document's paid QR intent, if any, without waiting.
    std::function<void(SaleDocument)> claimPaymentQr;
    /// The language of the texts, read when they are made (the screen may be gone).
    std::function<AppLanguage()> language;
    std::function<DateTime()> now;
};

/// The counter's operator becomes the seller, unless the seller was picked
/// by hand or no operator is at the counter.
void applyCounterSeller(const SaleFinalizeServices& services, SaleDocument& document);

/// Waits for the server's verdict on the new invoice: its refusal text, or
/// none when accepted (code, id and acceptance adopted into `document`), not
/// answered in time or the wait failed.
QCoro::Task<std::optional<QString>> adoptServerInvoiceCode(SaleFinalizeServices services, SaleDocument& document);

/// Stamps, stores and queues the paid sale, starts the next sale
/// (`newSale`), then waits for the verdict and prints unless the server
/// refused it (`rejected` gets the text). Answers the print messages (none or
/// one). Throws, with the cart untouched, when a step before `newSale` fails.
/// `document` must stay alive until the task ends.
QCoro::Task<QStringList> finalizeSale(SaleFinalizeServices services, SaleDocument& document,
                                      std::function<void()> newSale, std::function<void(QString)> rejected,
                                      std::optional<ReceiptChoice> printChoice);

/// "Receipt print error: <error>" in `language`.
QString receiptPrintErrorText(const QString& error, AppLanguage language);

}  // namespace vyk
