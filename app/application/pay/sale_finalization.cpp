/*
 * Carries a paid sale from its last stamps to its receipt. The document is completed, stored and
 * queued, and the cart is freed for the next sale before the server's verdict is awaited. That
 * verdict then decides between printing and reporting a refusal, and the claim of a paid QR intent
 * is started on either path. Errors before the save reach the caller; failures of the verdict wait
 * or the print are logged instead, since the invoice is already stored. One document is changed by
 * reference throughout, so the order of the steps matters.
 */
#include "application/pay/sale_finalization.h"

#include <exception>

#include "core/sync_error_message.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

// Asked each time a text is made, with the application's language as the fallback.
AppLanguage finalizeLanguage(const SaleFinalizeServices& services) {
    return services.language ? services.language() : appL10n().language();
}

/// The code for log lines: the id stands in for a missing one.
QString finalizeLogCode(const SaleDocument& document) {
    return document.code && !document.code->isEmpty() ? *document.code : document.id;
}

void finalizeInvalidatePreview(const SaleFinalizeServices& services) {
    if (!services.invalidateCodePreview) return;
    try {
        services.invalidateCodePreview();
    } catch (...) {
        // Only a preview: the next sale asks again.
    }
}

// Does nothing for a sale without a paid intent. The callback takes the document by value, so its
// work does not depend on the caller's document staying alive.
void finalizeStartClaim(const SaleFinalizeServices& services, const SaleDocument& document) {
    if (!services.claimPaymentQr || !document.paidQrIntentId) return;
    try {
        services.claimPaymentQr(document);
    } catch (const std::exception& error) {
        log::warn(log::tag::sale, QStringLiteral("payment qr claim failed to start"), describeError(error));
    }
}

}  // namespace

QString receiptPrintErrorText(const QString& error, AppLanguage language) {
    return lookupAppLocalizations(language)
        .pick(QStringLiteral("Lỗi in hóa đơn: %1"), QStringLiteral("Receipt print error: %1"),
              QStringLiteral("Erreur d'impression du reçu : %1"))
        .arg(error);
}

void applyCounterSeller(const SaleFinalizeServices& services, SaleDocument& document) {
    const std::optional<CounterOperator> op = services.counterOperator ? services.counterOperator() : std::nullopt;
    if (!op) return;
    if (services.sellerPickedByHand && services.sellerPickedByHand(document.id)) return;
    // Id and name each fall back to the user name: an operator with only the user name "till1"
    // gives "till1" for both fields.
    document.updUser = op->userId.isEmpty() ? op->userName : op->userId;
    document.invoiceFullName = op->fullName.isEmpty() ? op->userName : op->fullName;
}

QCoro::Task<std::optional<QString>> adoptServerInvoiceCode(SaleFinalizeServices services, SaleDocument& document) {
    std::optional<QString> result;
    if (services.awaitVerdict) {
        try {
            const ServerInvoiceOutcome outcome = co_await services.awaitVerdict(document.id);
            // A refusal is looked at before an adoption, so a refused invoice never gets the
            // acceptance mark or a server id here.
            if (outcome.failure) {
                log::warn(log::tag::sale, QStringLiteral("invoice rejected by server code=%1 reason=%2")
                                              .arg(finalizeLogCode(document), *outcome.failure));
                result = syncErrorMessage(outcome.failure, &lookupAppLocalizations(finalizeLanguage(services)));
            } else if (outcome.adopted) {
                document.acceptedByServer = true;
                document.remoteId = outcome.adopted->remoteId;
                // An empty code from the server does not overwrite the one the document already
                // has.
                if (outcome.adopted->code && !outcome.adopted->code->isEmpty()) document.code = outcome.adopted->code;
            }
        } catch (const std::exception& error) {
            log::warn(log::tag::sale, QStringLiteral("adopt server invoice code failed"), describeError(error));
            // A failed wait is treated like no answer: with no refusal text, finalizeSale goes on
            // to print.
            result.reset();
        } catch (...) {
            log::warn(log::tag::sale, QStringLiteral("adopt server invoice code failed"),
                      exceptionText(std::current_exception()));
            result.reset();
        }
    }
    // Reached after a refusal, an acceptance, a failed wait, or no wait at all.
    finalizeInvalidatePreview(services);
    co_return result;
}

QCoro::Task<QStringList> finalizeSale(SaleFinalizeServices services, SaleDocument& document,
                                      std::function<void()> newSale, std::function<void(QString)> rejected,
                                      std::optional<ReceiptChoice> printChoice) {
    if (services.assignInvoiceCode) co_await services.assignInvoiceCode(document);
    document.dispStatus = QStringLiteral("1");
    document.updDttm = services.now ? services.now() : DateTime::now();
    if (services.stampWorkSession) services.stampWorkSession(document);
    // Runs after the work session stamp, so the counter's operator replaces a seller name set
    // there. The signed-in user's name below only fills one that is still blank.
    applyCounterSeller(services, document);
    if (!document.invoiceFullName || document.invoiceFullName->trimmed().isEmpty()) {
        const QString name = services.signedInDisplayName ? services.signedInDisplayName().trimmed() : QString();
        if (!name.isEmpty()) document.invoiceFullName = name;
    }
    // The point of no return: once this returns the invoice is stored and
    // queued, and nothing after it undoes that.
    services.saveAndQueue(document);
    log::info(log::tag::sale, QStringLiteral("invoice saved code=%1 total=%2 pay=%3")
                                  .arg(finalizeLogCode(document), document.amount.toString(), document.paymentType));
    if (services.forgetHeld) services.forgetHeld(document.id);
    // Called before the wait, so the next sale can begin while the server decides. The document
    // must therefore not belong to the cart that is being replaced.
    if (newSale) newSale();

    const std::optional<QString> rejection = co_await adoptServerInvoiceCode(services, document);
    if (rejection) {
        // The claim starts for a refused invoice too, but no receipt prints. The refusal goes out
        // through the callback, which is why the returned list is empty.
        finalizeStartClaim(services, document);
        if (rejected) rejected(*rejection);
        co_return QStringList();
    }
    std::optional<QString> message;
    if (services.printAfterPayment) {
        try {
            message = co_await services.printAfterPayment(printChoice, document);
        } catch (const std::exception& error) {
            log::error(log::tag::print, QStringLiteral("print after payment failed"), describeError(error));
            // The stored sale stands, so a print error becomes a message for the user and the
            // claim below still starts.
            message = receiptPrintErrorText(exceptionText(std::current_exception()), finalizeLanguage(services));
        } catch (...) {
            const QString text = exceptionText(std::current_exception());
            log::error(log::tag::print, QStringLiteral("print after payment failed"), text);
            message = receiptPrintErrorText(text, finalizeLanguage(services));
        }
    }
    // Started after the verdict and the print, so the copy handed over carries any code and id
    // adopted from the server.
    finalizeStartClaim(services, document);
    QStringList messages;
    if (message && !message->isEmpty()) messages << *message;
    co_return messages;
}

}  // namespace vyk
