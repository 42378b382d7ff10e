#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "application/sale/payment_outcome.h"
#include "application/sale/sale_completion.h"
#include "domain/payment/payment_assembler.h"
#include "l10n/app_localizations.h"

namespace vyk {

class CurrentSale;
class GuardHost;
class ProviderContainer;
class SaleScreenHost;
class SettlingSaleIds;
struct SaleDocument;

/// What the pay flow reads and calls, read at the moment of use.
struct SalePayServices {
    /// The cart, or null once it is gone.
    std::function<CurrentSale*()> cart;
    std::shared_ptr<SettlingSaleIds> settling;
    std::shared_ptr<SaleCompletion> completion;
    /// The counter guard; answers at once and explains a refusal itself.
    std::function<bool(GuardHost& host, const QString& key)> counterAction;
    std::function<QCoro::Task<bool>(GuardHost& host, SaleDocument document)> stockForPay;
    /// Gives a document without a code its invoice code.
    std::function<QCoro::Task<void>(SaleDocument& document)> assignInvoiceCode;
    /// Dynamic (polled) QR payments are offered.
    std::function<bool()> dynamicQrEnabled;
    /// The assembler's options; its refusal texts in the current language.
    std::function<PaymentOptions()> paymentOptions;
};

/// The services of the provider container.
SalePayServices salePayServicesOf(ProviderContainer& container);

/// What a sale screen changes in the flow. Empty members keep the cart
/// panel's behaviour.
struct SalePayFlowVariant {
    /// The success message from the assembled document; the panel's payment
    /// message by default.
    std::function<QString(const SaleDocument& paid)> paidText;
    /// The invoice-rule gate's way to pick a customer, and its change action.
    CartCustomerPick pickCustomer;
    std::function<void()> onRulesChanged;
    /// Starts the next sale once the paid (or dropped) document is gone; the
    /// flow calls it only while the cart still holds that document. Clears
    /// the cart by default.
    std::function<void()> beginNewSale;
};

/// Turns the cart into a paid, saved invoice, step by step through the
/// sale-completion services: one settlement per document at a time, the
/// counter key, shift, stock and paused-invoice checks, the rule gate, the
/// payment dialog, assembly and the debt limit (both before any bank QR),
/// the QR, and finalisation. Each flow works on a copy of the cart's document
/// taken at its start; what an early end must leave in the cart (a code given
/// before the QR, points, the prepaid balance, a paid QR intent) is written
/// back only while the cart still holds that document. After every wait the
/// flow stops quietly when its screen is gone, except after a paid transfer:
/// then only a failed save stops the sale.
class SalePayFlow {
public:
    explicit SalePayFlow(SalePayServices services, SalePayFlowVariant variant = {});

    /// The keys' entry: an edited saved invoice is saved instead; an empty
    /// cart is refused with a message; else `payFlow`.
    QCoro::Task<void> payCurrentSale(SaleScreenHost& host, std::optional<PaymentMethod> presetMethod = std::nullopt);
    /// The "Pay" button's flow on the cart's document.
    QCoro::Task<void> payFlow(SaleScreenHost& host, std::optional<PaymentMethod> presetMethod = std::nullopt);
    /// "Print QR": the whole amount due by bank transfer.
    QCoro::Task<void> printQr(SaleScreenHost& host);
    /// "Print": the cart's bill; the code and time it was given stay in the cart.
    QCoro::Task<void> printBill(SaleScreenHost& host);

    /// The cart panel's payment message for an assembled document.
    static QString paymentMessage(const SaleDocument& paid, AppLanguage language);
    /// The normal sale screen's: "Paid " and the paid amount.
    static QString paidAmountMessage(const SaleDocument& paid, AppLanguage language);

    struct Shared;

private:
    std::shared_ptr<const Shared> _shared;
};

}  // namespace vyk
