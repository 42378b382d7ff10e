#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "application/sale/adjustment_value.h"
#include "application/sale/payment_outcome.h"
#include "application/sale/picked_customer.h"
#include "core/current_sale.h"
#include "core/restaurant/restaurant_controller.h"
#include "application/sale_dialogs/line_edit_entry.h"
#include "domain/catalog/area.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/dining_table.h"
#include "domain/decimal.h"

namespace vyk {

struct SaleDocument;

/// A printed document's outcome.
struct RestaurantPrintReport {
    bool printed = false;
    QString message{};
    /// The print dialog was closed: nothing printed, nothing to say.
    bool cancelled = false;
};

/// The split method dialog's answer.
enum class SplitMethod { equal, byItem };

/// What the table picker dialog offers and answers.
struct TablePickRequest {
    QString title{};
    QString confirmLabel{};
    std::vector<DiningTable> tables{};  ///< the selectable ones, in list order
    std::vector<QString> occupiedIds{};
    std::vector<Area> areas{};  ///< the areas as they were when the picker opened, in list order
};

/// What the new ticket popup answers when a table is opened or its ticket edited.
struct NewTicketResult {
    CurrentSale::CustomerChoice customer{};
    std::int64_t numOfGuest = 0;
    std::optional<DateTime> bookedAt{};  ///< a booking for later
};

/// What the new ticket popup opens with.
struct NewTicketRequest {
    PickedCustomer customer{};
    QString tableName{};
    std::optional<DateTime> bookedAt{};  ///< opens in booking mode
    bool edit = false;                   ///< the ticket of an existing order: no tabs
    std::int64_t guests = 1;
};

/// Everything the restaurant state needs of its screen and of the shared
/// pay pipeline: shown and top route, the toast, the dialogs and the pay
/// steps. The restaurant screen binds it; tests script it.
class RestaurantHost {
public:
    virtual ~RestaurantHost() = default;

    /// The screen is still mounted.
    virtual bool isShown() const = 0;
    /// The screen's route is the top-most one (no dialog, nothing pushed).
    virtual bool isTopRoute() const = 0;
    virtual void toast(const QString& text) = 0;
    virtual void showMessage(const QString& title, const QString& text) = 0;

    /// The counter guard for a key; it explains a refusal itself.
    virtual QCoro::Task<bool> ensureCounterAction(QString key) = 0;
    virtual QCoro::Task<bool> confirm(QString title, QString noLabel, QString yesLabel) = 0;
    /// The unlock dialog; `check` judges the typed password.
    virtual QCoro::Task<bool> unlock(std::function<bool(const QString&)> check) = 0;

    // The pay pipeline's steps.
    virtual QCoro::Task<bool> ensureWorkSessionOpen() = 0;
    virtual QCoro::Task<bool> ensureStockForPay(SaleDocument order) = 0;
    /// The invoice rule gate: `changed` after it edited the document,
    /// `pickCustomer` when it wants a named customer (true when one was applied).
    virtual QCoro::Task<bool> runInvoiceRuleGate(SaleDocument& order, std::function<void()> changed,
                                                 std::function<QCoro::Task<bool>()> pickCustomer) = 0;
    virtual QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker() = 0;
    virtual QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleDocument order,
                                                                         std::optional<PaymentMethod> presetMethod) = 0;
    /// The transfer QR for `amount`; a paid dynamic QR sets
    /// `order.paidQrIntentId`, which the claim and the auto-print read.
    virtual QCoro::Task<bool> showBankQrDialog(SaleDocument& order, Decimal amount) = 0;
    /// The store's debt limit: a message when the debt is refused.
    virtual QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument order) = 0;
    /// Waits for the server's verdict on a new invoice and adopts its code, id
    /// and acceptance into `invoice` (the receipt's debt lines depend on it);
    /// a rejection text when refused.
    virtual QCoro::Task<std::optional<QString>> adoptServerInvoiceCode(SaleDocument& invoice) = 0;
    virtual QCoro::Task<RestaurantPrintReport> printReceipt(SaleDocument invoice) = 0;
    virtual QCoro::Task<RestaurantPrintReport> printProvisionalBill(SaleDocument order) = 0;
    virtual void claimPaymentQrIfAny(SaleDocument invoice) = 0;
    virtual void showInvoiceRejected(QString text, SaleDocument invoice) = 0;

    // The restaurant's own dialogs.
    virtual QCoro::Task<std::optional<SplitMethod>> showSplitMethodDialog() = 0;
    /// The equal split; true when "Pay" was pressed.
    virtual QCoro::Task<bool> showSplitEqualDialog(SaleDocument order, bool mayPay,
                                                   std::function<QCoro::Task<void>(SaleDocument)> printOne,
                                                   std::function<QCoro::Task<void>(SaleDocument, int)> printAll) = 0;
    virtual QCoro::Task<std::optional<std::vector<LinePick>>> pickSplitQuantities(SaleDocument order, QString title,
                                                                                  QString confirmLabel) = 0;
    virtual QCoro::Task<std::optional<DiningTable>> pickTable(TablePickRequest request) = 0;

    // The order's edit dialogs. Each answers none when closed; a host that
    // does not offer one keeps the default, which answers none at once.
    virtual QCoro::Task<std::optional<NewTicketResult>> showNewTicket(NewTicketRequest) { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<std::int64_t>> editGuests(std::int64_t) { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<QString>> editInvoiceNote(QString) { co_return std::nullopt; }
    /// The line editor (quantity, note with the product's tags, custom fields).
    virtual QCoro::Task<std::optional<LineEdit>> editLine(SaleLine, SaleDocument) { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<Decimal>> editLineQuantity(Decimal, QString) { co_return std::nullopt; }
    virtual QCoro::Task<std::optional<Decimal>> editLinePrice(Decimal, QString) { co_return std::nullopt; }
    /// A line's per-unit reduction, bounded by `unitPrice`.
    virtual QCoro::Task<std::optional<AdjustmentValue>> editLineDiscount(Decimal, Decimal, QString, Decimal) {
        co_return std::nullopt;
    }
    /// The line note alone, with the product's tags.
    virtual QCoro::Task<std::optional<QString>> editLineNote(SaleLine) { co_return std::nullopt; }
    /// The invoice reduction, an amount bounded by `maxAmount`.
    virtual QCoro::Task<std::optional<AdjustmentValue>> editOrderDiscount(Decimal, Decimal, Decimal) {
        co_return std::nullopt;
    }
    virtual QCoro::Task<std::optional<AdjustmentValue>> editOrderSurcharge(Decimal, Decimal) { co_return std::nullopt; }
    /// The customer editor for a new customer; none when closed. Off (false)
    /// until the screen is given an opener.
    virtual bool canCreateCustomer() const { return false; }
    virtual QCoro::Task<std::optional<Customer>> createCustomer() { co_return std::nullopt; }
};

}  // namespace vyk
