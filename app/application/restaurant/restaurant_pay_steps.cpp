/*
 * Carries out the restaurant screen's pay steps by passing them to the shared sale completion, the
 * finalising services and the two print functions. The coroutines first copy the shared pointer to
 * the services, so a dialog or print still running keeps them even if this object is destroyed
 * meanwhile. The host inside them is a raw pointer and must outlive such a step. Both print steps
 * turn an exception into a report with a text, while exceptions from the dialog steps reach the
 * caller.
 */
#include "application/restaurant/restaurant_pay_steps.h"

#include "application/sale/sale_completion.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

/// A closed print dialog printed nothing and says nothing.
RestaurantPrintReport restaurantStepsReport(const std::optional<PrintReport>& report, const QString& failure,
                                            const QString& printedText) {
    // No report means that the print call threw, and `failure` then holds the text made from that
    // exception.
    if (!report) return RestaurantPrintReport{false, failure};
    switch (report->outcome) {
        case PrintOutcome::printed:
            return RestaurantPrintReport{true, printedText};
        case PrintOutcome::cancelled:
            // The third field marks the cancel, which sets it apart from a failure whose message
            // happens to be empty.
            return RestaurantPrintReport{false, QString(), true};
        case PrintOutcome::notReady:
        case PrintOutcome::nothingToPrint:
        case PrintOutcome::failed:
            // These outcomes leave the switch and share the return below, which hands on the
            // report's own message.
            break;
    }
    return RestaurantPrintReport{false, report->message};
}

QString restaurantStepsCode(const SaleDocument& document) {
    // An empty code counts as no code, so the text always names the document by something, at
    // worst its id.
    return document.code && !document.code->isEmpty() ? *document.code : document.id;
}

}  // namespace

RestaurantPaySteps::RestaurantPaySteps(Services services)
    : _services(std::make_shared<Services>(std::move(services))) {}

QCoro::Task<bool> RestaurantPaySteps::ensureWorkSessionOpen() {
    const auto s = _services;
    co_return co_await s->completion->ensureWorkSessionOpen(*s->host);
}

QCoro::Task<std::optional<PaymentOutcome>> RestaurantPaySteps::showPaymentDialog(
    SaleDocument order, std::optional<PaymentMethod> presetMethod) {
    const auto s = _services;
    co_return co_await s->completion->showPaymentDialog(*s->host, order, presetMethod);
}

QCoro::Task<bool> RestaurantPaySteps::showBankQrDialog(SaleDocument& order, Decimal amount) {
    const auto s = _services;
    // `order` is the caller's object, used across the suspension, so the caller must keep it alive
    // until the task ends.
    const std::optional<bool> accepted = co_await s->completion->showBankQrDialog(*s->host, order, amount, false);
    // A dialog that gives no answer counts as not accepted, the same as an explicit false.
    co_return accepted == true;
}

QCoro::Task<std::optional<QString>> RestaurantPaySteps::loanLimitError(SaleDocument order) {
    const auto s = _services;
    co_return co_await s->completion->loanLimitError(order);
}

QCoro::Task<std::optional<QString>> RestaurantPaySteps::adoptServerInvoiceCode(SaleDocument& invoice) {
    const auto s = _services;
    // The `::vyk::` is needed because inside this class the plain name finds the member function,
    // which takes other arguments.
    co_return co_await ::vyk::adoptServerInvoiceCode(s->finalize, invoice);
}

QCoro::Task<RestaurantPrintReport> RestaurantPaySteps::printReceipt(SaleDocument invoice) {
    const auto s = _services;
    // Without a print function the step ends with a default report, and nothing is logged.
    if (!s->printReceipt) co_return RestaurantPrintReport{};
    // Read once before printing, so the failure and success texts use the same language even if
    // the setting changes meanwhile. The app's current language serves when the services supply
    // none.
    const AppLanguage language = s->finalize.language ? s->finalize.language() : appL10n().language();
    std::optional<PrintReport> report;
    QString failure;
    try {
        report = co_await s->printReceipt(invoice);
    } catch (...) {
        // `report` stays empty on this path, which makes restaurantStepsReport return the failure
        // text.
        const QString text = exceptionText(std::current_exception());
        log::error(log::tag::print, QStringLiteral("print after payment failed"), text);
        failure = receiptPrintErrorText(text, language);
    }
    // Built whatever the outcome, but used only for a printed one. An invoice with code HD12 gives
    // "Invoice HD12 printed"; one without a code shows its id.
    const QString printed = lookupAppLocalizations(language)
                                .pick(QStringLiteral("Đã in hóa đơn %1"), QStringLiteral("Invoice %1 printed"),
                                      QStringLiteral("Facture %1 imprimée"))
                                .arg(restaurantStepsCode(invoice));
    co_return restaurantStepsReport(report, failure, printed);
}

QCoro::Task<RestaurantPrintReport> RestaurantPaySteps::printProvisionalBill(SaleDocument order) {
    const auto s = _services;
    if (!s->printProvisionalBill) co_return RestaurantPrintReport{};
    const AppLanguage language = s->finalize.language ? s->finalize.language() : appL10n().language();
    std::optional<PrintReport> report;
    QString failure;
    try {
        report = co_await s->printProvisionalBill(order);
    } catch (...) {
        // Unlike the receipt step, this shows the exception's text as it is, without
        // receiptPrintErrorText.
        failure = exceptionText(std::current_exception());
        log::error(log::tag::print, QStringLiteral("provisional bill print failed"), failure);
    }
    const QString printed = lookupAppLocalizations(language).pick(QStringLiteral("Đã in tạm tính"),
                                                                  QStringLiteral("Provisional bill printed"),
                                                                  QStringLiteral("Addition provisoire imprimée"));
    co_return restaurantStepsReport(report, failure, printed);
}

void RestaurantPaySteps::claimPaymentQrIfAny(SaleDocument invoice) {
    // An invoice without a paid intent has nothing to claim, and calling an empty std::function
    // would throw.
    if (!invoice.paidQrIntentId || !_services->finalize.claimPaymentQr) return;
    try {
        _services->finalize.claimPaymentQr(std::move(invoice));
    } catch (...) {
        // Catches only what the call itself throws; the problem is logged and the caller carries
        // on as if the claim had started.
        log::warn(log::tag::sale, QStringLiteral("payment qr claim failed to start"),
                  exceptionText(std::current_exception()));
    }
}

void RestaurantPaySteps::showInvoiceRejected(QString text, SaleDocument invoice) {
    // Not a coroutine, so `_services` is used directly, without the local copy that the suspending
    // steps take.
    _services->completion->showInvoiceRejectedDialog(*_services->host, text, std::move(invoice));
}

QCoro::Task<std::optional<PickedCustomer>> RestaurantPaySteps::showCustomerPicker() {
    const auto s = _services;
    co_return co_await s->completion->showCustomerPicker(*s->host);
}

}  // namespace vyk
