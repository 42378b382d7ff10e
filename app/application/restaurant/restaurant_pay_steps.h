#pragma once

// The restaurant screen's pay steps over the pay logic the sale screens use:
// the dialogs of the shared sale completion at the screen's anchor, and the
// verdict, receipt and QR claim of finalising a sale. A RestaurantHost
// forwards its pay steps here.
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "application/pay/sale_finalization.h"
#include "application/sale/print_report.h"
#include "application/restaurant/restaurant_host.h"

namespace vyk {

class SaleCompletion;
class SaleScreenHost;

class RestaurantPaySteps {
public:
    struct Services {
        /// The shared dialogs and gates; `host` is the restaurant screen's.
        std::shared_ptr<SaleCompletion> completion;
        SaleScreenHost* host = nullptr;
        /// The verdict, code preview, claim and language, as finalising a
        /// sale reads them.
        SaleFinalizeServices finalize;
        /// Prints the receipt on the receipt printer, or the A4/A5 PDF.
        std::function<QCoro::Task<PrintReport>(SaleDocument)> printReceipt;
        /// The provisional bill, on the receipt printer or as the A4/A5 PDF.
        std::function<QCoro::Task<PrintReport>(SaleDocument)> printProvisionalBill;
    };

    explicit RestaurantPaySteps(Services services);

    QCoro::Task<bool> ensureWorkSessionOpen();
    QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleDocument order,
                                                                 std::optional<PaymentMethod> presetMethod);
    /// A paid dynamic QR sets `order.paidQrIntentId`; an order already paid by
    /// QR is accepted without a second intent.
    QCoro::Task<bool> showBankQrDialog(SaleDocument& order, Decimal amount);
    QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument order);
    /// Adopts the server's code, remote id and acceptance into `invoice`.
    QCoro::Task<std::optional<QString>> adoptServerInvoiceCode(SaleDocument& invoice);
    QCoro::Task<RestaurantPrintReport> printReceipt(SaleDocument invoice);
    QCoro::Task<RestaurantPrintReport> printProvisionalBill(SaleDocument order);
    /// Starts the claim of the invoice's paid intent without waiting.
    void claimPaymentQrIfAny(SaleDocument invoice);
    void showInvoiceRejected(QString text, SaleDocument invoice);
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker();

private:
    std::shared_ptr<Services> _services;
};

}  // namespace vyk
