/*
 * Carries out, over one screen widget, what the restaurant state and the pay pipeline ask for.
 * Calls go one of three ways: dialogs and the snack bar go straight to the widget, permission and
 * stock questions go to shared guards with services from the container, and payment, printing and
 * customer picking go to a RestaurantPaySteps made on first use. The widget is held by a QPointer
 * that turns null when it is destroyed, so the dialogs opened here test it first and answer false
 * or do nothing. The container is held by reference and must outlive the host.
 */
#include "ui/screens/restaurant/restaurant_screen_host.h"

#include "application/access/permission_guards.h"
#include "application/catalog_extras/stock_checks.h"
#include "application/container/provider_container.h"
#include "application/providers/sale_completion_providers.h"
#include "application/restaurant/restaurant_pay_steps.h"
#include "application/sale/sale_completion.h"
#include "application/sale/sale_screen_neighbours.h"
#include "domain/catalog/customer.h"
#include "core/stock_guard.h"
#include "l10n/app_localizations.h"
#include "ui/app_router.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/widgets/invoice_rules/rule_gate_dialog.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/unlock_dialogs.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {

RestaurantScreenHost::RestaurantScreenHost(ProviderContainer& container, QWidget* screen)
    : RestaurantDialogHost(&container), _container(container), _screen(screen) {
    // Adding customers is the restaurant's binding of the sale screens' table.
    if (const SaleScreenServices bound = services(); bound.createCustomer.bound()) {
        // The lambda copies the create function, because `bound` is gone once the constructor
        // ends. With no creator bound, customerEditor is not touched here.
        customerEditor = [create = bound.createCustomer.run](QWidget* context, std::optional<QString> initialName) {
            return create(context, std::move(initialName));
        };
    }
}

// Defined here because the header only forward-declares RestaurantPaySteps, and unique_ptr needs
// the full type to delete it.
RestaurantScreenHost::~RestaurantScreenHost() = default;

// Built on the first call and then kept, so the completion provider is read once and a completion
// bound later is not picked up by this host.
RestaurantPaySteps& RestaurantScreenHost::paySteps() {
    if (!_paySteps) {
        auto completion = _container.read(saleCompletionProvider);
        RestaurantPaySteps::Services services;
        if (auto widget = std::dynamic_pointer_cast<WidgetSaleCompletion>(completion)) {
            services = widget->restaurantPayServices(completion, *this);
        } else {
            // A completion that is not widget-based supplies no screen services of its own: only
            // the completion and this host are set, the other fields keep their defaults.
            services.completion = completion;
            services.host = this;
        }
        _paySteps = std::make_unique<RestaurantPaySteps>(std::move(services));
    }
    return *_paySteps;
}

bool RestaurantScreenHost::isShown() const { return _screen && _screen->isVisible(); }

// The screen must be visible, not covered and without an open dialog. A screen with no overlay
// stack passes the last test.
bool RestaurantScreenHost::isTopRoute() const {
    if (!isShown()) return false;
    if (V1OverlayStack::isCovered(_screen)) return false;
    if (auto* stack = V1OverlayStack::of(_screen, false); stack && stack->isDialogOpen()) return false;
    return true;
}

// Dropped while the screen is hidden, whereas showMessage() only needs the screen to exist.
void RestaurantScreenHost::toast(const QString& text) {
    if (isShown()) PosSnackBar::show(_screen, text);
}

void RestaurantScreenHost::showMessage(const QString& title, const QString& text) {
    if (_screen) showV1Message(_screen, text, title);
}

// The vyk:: prefix picks the free function; the bare name would find this method again.
QCoro::Task<bool> RestaurantScreenHost::ensureCounterAction(QString key) {
    co_return vyk::ensureCounterAction(*this, _container, key);
}

// The strings come by value so that the coroutine holds its own copies while the dialog is open. A
// destroyed screen counts as "no".
QCoro::Task<bool> RestaurantScreenHost::confirm(QString title, QString noLabel, QString yesLabel) {
    if (!_screen) co_return false;
    V1ConfirmLabels labels;
    labels.noLabel = noLabel;
    labels.yesLabel = yesLabel;
    co_return co_await showV1Confirm(_screen, title, QString(), labels);
}

QCoro::Task<bool> RestaurantScreenHost::unlock(std::function<bool(const QString&)> check) {
    if (!_screen) co_return false;
    co_return co_await showUnlockToEditDialog(_screen, std::move(check));
}

QCoro::Task<bool> RestaurantScreenHost::ensureWorkSessionOpen() {
    co_return co_await paySteps().ensureWorkSessionOpen();
}

// With no stock check service in the container, payment goes on without the check.
QCoro::Task<bool> RestaurantScreenHost::ensureStockForPay(SaleDocument order) {
    auto checks = _container.read(stockChecksProvider);
    if (!checks) co_return true;
    co_return co_await vyk::ensureStockForPay(*this, *checks, std::move(order));
}

// The order is the caller's object, not a copy, so it must stay alive until the task ends.
QCoro::Task<bool> RestaurantScreenHost::runInvoiceRuleGate(SaleDocument& order, std::function<void()> changed,
                                                           std::function<QCoro::Task<bool>()> pickCustomer) {
    if (!_screen) co_return false;
    co_return co_await runScreenInvoiceRuleGate(_screen, _container, order, std::move(changed),
                                                std::move(pickCustomer));
}

QCoro::Task<std::optional<PickedCustomer>> RestaurantScreenHost::showCustomerPicker() {
    co_return co_await paySteps().showCustomerPicker();
}

QCoro::Task<std::optional<PaymentOutcome>> RestaurantScreenHost::showPaymentDialog(
    SaleDocument order, std::optional<PaymentMethod> presetMethod) {
    co_return co_await paySteps().showPaymentDialog(std::move(order), presetMethod);
}

QCoro::Task<bool> RestaurantScreenHost::showBankQrDialog(SaleDocument& order, Decimal amount) {
    co_return co_await paySteps().showBankQrDialog(order, amount);
}

QCoro::Task<std::optional<QString>> RestaurantScreenHost::loanLimitError(SaleDocument order) {
    co_return co_await paySteps().loanLimitError(std::move(order));
}

QCoro::Task<std::optional<QString>> RestaurantScreenHost::adoptServerInvoiceCode(SaleDocument& invoice) {
    co_return co_await paySteps().adoptServerInvoiceCode(invoice);
}

QCoro::Task<RestaurantPrintReport> RestaurantScreenHost::printReceipt(SaleDocument invoice) {
    co_return co_await paySteps().printReceipt(std::move(invoice));
}

QCoro::Task<RestaurantPrintReport> RestaurantScreenHost::printProvisionalBill(SaleDocument order) {
    co_return co_await paySteps().printProvisionalBill(std::move(order));
}

// Not a coroutine, unlike the pay calls above, so there is no task to await.
void RestaurantScreenHost::claimPaymentQrIfAny(SaleDocument invoice) { paySteps().claimPaymentQrIfAny(std::move(invoice)); }

void RestaurantScreenHost::showInvoiceRejected(QString text, SaleDocument invoice) {
    paySteps().showInvoiceRejected(std::move(text), std::move(invoice));
}

}  // namespace vyk
