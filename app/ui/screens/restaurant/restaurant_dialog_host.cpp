/*
 * Answers each question the restaurant logic puts to its host by opening a dialog over
 * dialogContext() and handing back the awaited result. Most methods are thin coroutines that take
 * their arguments by value, so the coroutine frame owns them while the dialog is open, and then
 * move them into the matching show function. The new ticket, the line edit, the line note and the
 * equal split first gather extras through the container. Without a container those lookups are
 * skipped and the dialog opens with default-constructed extras.
 */
#include "ui/screens/restaurant/restaurant_dialog_host.h"

#include "application/access/permission_guards.h"
#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/restaurant/restaurant_edit_texts.h"
#include "application/sale/sale_screen_services.h"
#include "core/guard_host.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/repository/product_repository.h"
#include "domain/sale/sale_document.h"
#include "ui/screens/restaurant/guests_dialog.h"
#include "ui/screens/restaurant/new_ticket_dialog.h"
#include "ui/screens/restaurant/split_bill_dialogs.h"
#include "ui/screens/restaurant/table_picker_dialog.h"
#include "ui/widgets/cart/invoice_note_dialog.h"
#include "ui/widgets/sale_dialogs/line_dialogs.h"
#include "ui/widgets/sale_dialogs/money_dialogs.h"

namespace vyk {

namespace {

// The permission guard's snack bar is the restaurant screen's toast.
class RestaurantDialogGuardHost : public GuardHost {
public:
    // Keeps only a reference, so a guard must not outlive its host; the one user below holds it in
    // a coroutine frame for a single permission check.
    explicit RestaurantDialogGuardHost(RestaurantHost& host) : _host(host) {}
    bool isShown() const override { return _host.isShown(); }
    void showSnackBar(const QString& text) override { _host.toast(text); }

private:
    RestaurantHost& _host;
};

}  // namespace

// Looked up again at each call rather than kept. Without a container the row is
// default-constructed, which is why callers test bound() on an entry before they run it.
SaleScreenServices RestaurantDialogHost::services() const {
    return _container ? saleScreenServices(*_container, SaleScreenKind::restaurant) : SaleScreenServices{};
}

// An unbound entry gives an empty list. editLine() does not go through here, because it needs
// lineFields from the same row and so fetches the row once for both.
QStringList RestaurantDialogHost::noteTagsOf(const QString& productId) const {
    const SaleScreenServices bound = services();
    return bound.noteTags.bound() ? bound.noteTags.run(productId) : QStringList();
}

QCoro::Task<std::optional<NewTicketResult>> RestaurantDialogHost::showNewTicket(NewTicketRequest request) {
    // The openers stay empty without a container. The customer picker needs only the container,
    // while adding a customer also needs customerEditor.
    NewTicketOpeners openers;
    if (_container) {
        openers.pickCustomer = customerPickerOf(*_container, customerEditor);
        if (customerEditor) {
            // Copied into locals so that the closure owns its editor and later changes to
            // customerEditor do not reach an open dialog. A coroutine lambda reads its captures
            // from the closure object, not from its frame, so the closure must live until the
            // started task ends.
            ProviderContainer* container = _container;
            CustomerEditorOpener editor = customerEditor;
            openers.addCustomer = [this, container, editor](QWidget* context) -> QCoro::Task<std::optional<Customer>> {
                RestaurantDialogGuardHost guard(*this);
                if (!ensurePermission(guard, *container, Permission::manageCustomers,
                                      restaurant_edit_texts::notAuthorizedToAddCustomer())) {
                    // A refusal comes back as no customer, the same answer as an editor that
                    // yields none, so the ticket dialog has a single empty case to handle.
                    co_return std::nullopt;
                }
                co_return co_await editor(context, std::nullopt);
            };
        }
    }
    co_return co_await showNewTicketPopup(dialogContext(), std::move(request), std::move(openers));
}

QCoro::Task<std::optional<std::int64_t>> RestaurantDialogHost::editGuests(std::int64_t current) {
    co_return co_await showGuestsDialog(dialogContext(), current);
}

QCoro::Task<std::optional<QString>> RestaurantDialogHost::editInvoiceNote(QString current) {
    co_return co_await showInvoiceNoteDialog(dialogContext(), std::move(current));
}

QCoro::Task<std::optional<LineEdit>> RestaurantDialogHost::editLine(SaleLine line, SaleDocument order) {
    LineEditFieldSetup setup;
    const SaleScreenServices bound = services();
    // Both lookups read the line, so they must come before it is moved into the dialog below. An
    // unbound entry leaves its part of the setup at the default.
    if (bound.noteTags.bound()) setup.noteTags = bound.noteTags.run(line.productId);
    if (bound.lineFields.bound()) {
        LineFieldRequirements fields = bound.lineFields.run(order, line);
        setup.fields = std::move(fields.fields);
        setup.isRequired = std::move(fields.isRequired);
    }
    co_return co_await showLineEditDialog(dialogContext(), std::move(line), std::move(setup));
}

QCoro::Task<std::optional<Decimal>> RestaurantDialogHost::editLineQuantity(Decimal quantity, QString productName) {
    co_return co_await showLineQuantityDialog(dialogContext(), std::move(quantity), std::move(productName));
}

QCoro::Task<std::optional<Decimal>> RestaurantDialogHost::editLinePrice(Decimal price, QString productName) {
    co_return co_await showPriceDialog(dialogContext(), std::move(price), std::move(productName));
}

QCoro::Task<std::optional<AdjustmentValue>> RestaurantDialogHost::editLineDiscount(Decimal amount, Decimal percent,
                                                                                   QString productName,
                                                                                   Decimal unitPrice) {
    co_return co_await showLineDiscountDialog(dialogContext(), std::move(amount), std::move(percent),
                                              std::move(productName), std::move(unitPrice));
}

QCoro::Task<std::optional<QString>> RestaurantDialogHost::editLineNote(SaleLine line) {
    // Fetched in a statement of its own: the order in which a call's arguments are initialised is
    // not fixed, so reading line.productId beside std::move(line) could find it already emptied.
    QStringList tags = noteTagsOf(line.productId);
    co_return co_await showLineNoteDialog(dialogContext(), std::move(line), std::move(tags));
}

QCoro::Task<std::optional<AdjustmentValue>> RestaurantDialogHost::editOrderDiscount(Decimal amount, Decimal percent,
                                                                                    Decimal maxAmount) {
    co_return co_await showDiscountDialog(dialogContext(), std::move(amount), std::move(percent), std::move(maxAmount));
}

QCoro::Task<std::optional<AdjustmentValue>> RestaurantDialogHost::editOrderSurcharge(Decimal amount, Decimal percent) {
    co_return co_await showSurchargeDialog(dialogContext(), std::move(amount), std::move(percent));
}

QCoro::Task<std::optional<Customer>> RestaurantDialogHost::createCustomer() {
    // The same test as canCreateCustomer(), so a caller that skips that question gets no customer
    // instead of a call through an empty function.
    if (!customerEditor) co_return std::nullopt;
    co_return co_await customerEditor(dialogContext(), std::nullopt);
}

QCoro::Task<std::optional<SplitMethod>> RestaurantDialogHost::showSplitMethodDialog() {
    // The qualifier reaches the free function. Inside the class the bare name finds this member,
    // which takes no arguments, and the call would not compile.
    co_return co_await vyk::showSplitMethodDialog(dialogContext());
}

QCoro::Task<bool> RestaurantDialogHost::showSplitEqualDialog(
    SaleDocument order, bool mayPay, std::function<QCoro::Task<void>(SaleDocument)> printOne,
    std::function<QCoro::Task<void>(SaleDocument, int)> printAll) {
    // Stays empty when there is no container or the controller reads as null; the dialog is opened
    // either way and receives the empty builder.
    SplitEqualState::ShareBuilder buildShare;
    if (_container) {
        if (auto controller = _container->read(restaurantControllerProvider)) {
            buildShare = [controller](const SaleDocument& whole, int ways) { return controller->buildShare(whole, ways); };
        }
    }
    co_return co_await vyk::showSplitEqualDialog(dialogContext(), std::move(order), std::move(buildShare), mayPay,
                                                 std::move(printOne), std::move(printAll));
}

QCoro::Task<std::optional<std::vector<LinePick>>> RestaurantDialogHost::pickSplitQuantities(SaleDocument order,
                                                                                            QString title,
                                                                                            QString confirmLabel) {
    co_return co_await showItemPickDialog(dialogContext(), std::move(order), std::move(title), std::move(confirmLabel));
}

QCoro::Task<std::optional<DiningTable>> RestaurantDialogHost::pickTable(TablePickRequest request) {
    co_return co_await showTablePickerDialog(dialogContext(), std::move(request));
}

}  // namespace vyk
