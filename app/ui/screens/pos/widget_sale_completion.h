/*
 * Declares the completion object a sale screen calls to pay, pause, print and edit a cart, and the
 * function that installs it as what the provider builds. Most steps are QCoro tasks that are
 * handed the screen as a SaleScreenHost at the call, so the object itself stores just the
 * container reference and a lifetime watch. An empty optional is an answer of its own, so callers
 * must test it before they read the value. Documents taken by value are the step's own copy, while
 * those taken by reference carry changes back and must outlive the task.
 */
#pragma once

#include <functional>
#include <memory>

#include "application/pay/sale_finalization.h"
#include "application/restaurant/restaurant_pay_steps.h"
#include "application/sale/sale_completion.h"

namespace vyk {

class ProviderContainer;

/// The sale-completion steps over the provider container: the pay road's
/// logic of application/pay with the dialogs opened over the host's anchor.
/// Steps whose dialog is not built yet answer as if cancelled.
class WidgetSaleCompletion : public SaleCompletion {
public:
    // The container is kept by reference, not owned, so it has to outlive the use of this object.
    explicit WidgetSaleCompletion(ProviderContainer& container);

    QCoro::Task<bool> ensureWorkSessionOpen(SaleScreenHost& host) override;
    // The document and the callback are passed by value and so live in the coroutine's frame
    // across its waits; host is a plain reference and must stay valid until the task ends.
    QCoro::Task<bool> ensurePausedStillOpen(SaleScreenHost& host, SaleDocument document,
                                            std::function<void()> onDropped) override;
    QCoro::Task<std::optional<SaleDocument>> passCartInvoiceRules(SaleScreenHost& host, SaleDocument document,
                                                                  CartCustomerPick pickCustomer,
                                                                  std::function<void()> onChanged) override;
    QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleScreenHost& host, SaleDocument document,
                                                                 std::optional<PaymentMethod> presetMethod) override;
    // There are three answers: empty, false and true. Testing the optional alone tells just that a
    // value is there, so a present false passes that test and the inner bool must be read as well.
    QCoro::Task<std::optional<bool>> showBankQrDialog(SaleScreenHost& host, SaleDocument& document, Decimal amount,
                                                      bool printOnOpen) override;
    QCoro::Task<QString> printBankQrSlip(SaleDocument document, Decimal amount) override;
    QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument document) override;
    // The document is the caller's own and must stay in place until the task ends, since a
    // coroutine keeps a reference and not a copy. An empty printChoice means no choice was handed
    // over.
    QCoro::Task<QStringList> finalizeSale(SaleDocument& document, std::function<void()> saved,
                                          std::function<void(QString)> rejected,
                                          std::optional<ReceiptChoice> printChoice) override;
    // Not a task, so the caller cannot await the dialog and gets no answer from it.
    void showInvoiceRejectedDialog(SaleScreenHost& host, QString text, SaleDocument document) override;

    QCoro::Task<bool> pauseSale(SaleScreenHost& host, SaleDocument document, std::function<void()> onStale) override;
    QCoro::Task<void> resumePausedSale(SaleScreenHost& host, SaleDocument document) override;
    QCoro::Task<void> deletePausedSale(SaleScreenHost& host, SaleDocument document,
                                       std::function<void()> onCartDeleted) override;

    QCoro::Task<void> placeOrder(SaleScreenHost& host) override;
    QCoro::Task<void> returnGoodsInline(SaleScreenHost& host) override;
    QCoro::Task<bool> saveEditedInvoice(SaleScreenHost& host) override;
    QCoro::Task<void> saveAndPrintEditedInvoice(SaleScreenHost& host) override;
    QCoro::Task<void> printPastInvoice(SaleScreenHost& host) override;
    void closePastInvoice() override;
    QCoro::Task<void> exitEditedInvoice(SaleScreenHost& host) override;
    // Inside this class the name hides the free vyk::printCartInvoice, so a member that wants that
    // function must call it qualified.
    QCoro::Task<PrintReport> printCartInvoice(SaleDocument& document) override;

    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker(SaleScreenHost& host) override;
    QCoro::Task<void> editCartLine(SaleScreenHost& host, SaleLine line) override;
    QCoro::Task<std::optional<Decimal>> showLineQuantityDialog(SaleScreenHost& host, Decimal quantity,
                                                               QString productName, bool negative) override;
    QCoro::Task<std::optional<AdjustmentValue>> showKeypadDiscountDialog(SaleScreenHost& host, QString title,
                                                                         Decimal currentAmount, Decimal currentPercent,
                                                                         Decimal maxAmount) override;
    QCoro::Task<std::optional<AdjustmentValue>> showLineDiscountDialog(SaleScreenHost& host, Decimal discountPerUnit,
                                                                       Decimal percent, QString productName,
                                                                       Decimal unitPrice) override;
    QCoro::Task<std::optional<AdjustmentValue>> showDiscountDialog(SaleScreenHost& host, Decimal currentAmount,
                                                                   Decimal currentPercent, Decimal maxAmount) override;
    // Unlike the discount dialogs for a whole amount, this one is given no maximum.
    QCoro::Task<std::optional<AdjustmentValue>> showSurchargeDialog(SaleScreenHost& host, Decimal currentAmount,
                                                                    Decimal currentPercent) override;
    QCoro::Task<std::optional<Decimal>> showPriceDialog(SaleScreenHost& host, Decimal currentPrice,
                                                        QString productName) override;
    QCoro::Task<std::optional<QString>> showLineNoteDialog(SaleScreenHost& host, SaleLine line) override;

    // A plain bool, so the answer has to come from what is known at once, without waiting.
    bool showFinishSessionButton() override;
    QCoro::Task<void> onFinishSessionPressed(SaleScreenHost& host) override;
    QCoro::Task<void> showUnlockDialog(SaleScreenHost& host) override;

    /// The restaurant screen's pay steps over `self` (this completion) with
    /// its dialogs at `host`.
    RestaurantPaySteps::Services restaurantPayServices(std::shared_ptr<SaleCompletion> self, SaleScreenHost& host);

private:
    /// What finalising reads: the store, the verdict, the receipt, the claim.
    SaleFinalizeServices finalizeServices(const QString& documentId);

    /// Navigation through the application's router (none before the root
    /// mounts it).
    std::function<void(const QString&)> routerNavigation() const;

    ProviderContainer& _container;
    // Owns nothing: it can tell whether the watched object still exists, but does not keep it
    // alive.
    std::weak_ptr<void> _alive;
};

/// Makes every container's sale-completion provider build a
/// WidgetSaleCompletion (the application installs it once at start).
void installWidgetSaleCompletion();

}  // namespace vyk
