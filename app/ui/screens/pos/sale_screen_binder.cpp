/*
 * Builds the table of functions that a sale screen calls for customers, line details and returns,
 * and opens the screen's gear menu and quick access. bindSaleScreen fills one SaleScreenServices
 * for a container and screen kind from the small bind functions above it. The bound functions keep
 * the container's address and read it when they run, so they must not be called after it is gone.
 * The menu functions are coroutines that wait for a choice and act on it only if the screen widget
 * still exists.
 */
#include "ui/screens/pos/sale_screen_binder.h"

#include <QPointer>
#include <QWidget>

#include "application/access/permission_guards.h"
#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/restaurant/restaurant_edit_texts.h"
#include "application/sale/sale_completion.h"
#include "application/sale/sale_screen_host.h"
#include "application/sale/sale_screen_services.h"
#include "core/current_sale.h"
#include "core/guard_host.h"
#include "domain/kept_closure.h"
#include "domain/sale/sale_document.h"
#include "ui/screens/manage/customer_edit_dialog.h"
#include "ui/screens/pos/gear_menu_popup.h"
#include "ui/screens/pos/quick_access_dialog.h"
#include "ui/widgets/customer_picker_dialog.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/show_v1_dialog.h"

namespace vyk {

namespace {

using Services = SaleScreenServices;

/// A refusal explained in the snack bar of the window the action came from.
class AddCustomerGuardHost : public GuardHost {
public:
    explicit AddCustomerGuardHost(QWidget* anchor) : _anchor(anchor) {}
    bool isShown() const override { return _anchor && _anchor->isVisible(); }
    void showSnackBar(const QString& text) override { PosSnackBar::show(_anchor, text); }

private:
    // Not owned. The guard is used only for the permission check, which finishes before the
    // customer dialog is awaited.
    QWidget* _anchor;
};

/// A new customer, saved on the terminal, from the customer dialog. Only a
/// user who may manage customers gets the dialog: the picker's "Add new" and
/// the restaurant's ticket popup both come through here.
Services::CreateCustomer bindCreateCustomer(ProviderContainer& container) {
    ProviderContainer* c = &container;
    return [c](QObject* anchor, std::optional<QString> initialName) -> QCoro::Task<std::optional<Customer>> {
        // The cast gives null both for a null anchor and for an object that is not a widget;
        // either way the call ends without a customer.
        QWidget* context = qobject_cast<QWidget*>(anchor);
        if (!context) co_return std::nullopt;
        AddCustomerGuardHost guard(context);
        if (!ensurePermission(guard, *c, Permission::manageCustomers,
                              restaurant_edit_texts::notAuthorizedToAddCustomer()))
            co_return std::nullopt;
        // The second empty value is the starting group, which the customerEditor hook of the
        // neighbour dialogs fills in; here only a starting name is passed.
        co_return co_await showCustomerEditDialog(context, *c, std::nullopt, std::nullopt, initialName);
    };
}

/// The customer picker over the terminal's customers, "Add new" included.
Services::PickCustomer bindPickCustomer(ProviderContainer& container, Services::CreateCustomer create) {
    ProviderContainer* c = &container;
    // Adapts `create`, which takes a QObject, to the picker's QWidget signature. It holds its own
    // copy, so a customer added from the picker passes the same permission check.
    CustomerEditorOpener addNew = [create](QWidget* context, std::optional<QString> initialName) {
        return create(context, std::move(initialName));
    };
    return [c, addNew](QObject* anchor) -> QCoro::Task<std::optional<PickedCustomer>> {
        QWidget* context = qobject_cast<QWidget*>(anchor);
        if (!context) co_return std::nullopt;
        co_return co_await showCustomerPicker(context, CustomerPickerServices::fromContainer(*c, addNew));
    };
}

/// Return on the normal and tile screens: the opened invoice's return, or a
/// return bill without one.
Services::ReturnGoods bindInlineReturn(ProviderContainer& container) {
    ProviderContainer* c = &container;
    // The navigation callback stays unnamed because this return changes the cart of the screen
    // already open.
    return [c](SaleScreenHost& host, std::function<void(const QString&)>) -> QCoro::Task<void> {
        // The local shared pointer keeps the completion alive across the await, whatever happens
        // to the provider's own reference. Without a completion nothing happens.
        const std::shared_ptr<SaleCompletion> completion = c->read(saleCompletionProvider);
        if (completion) co_await completion->returnGoodsInline(host);
    };
}

/// Return on the restaurant screen: a return bill without an invoice,
/// continued on the tile screen.
Services::ReturnGoods bindReturnWithoutInvoice(ProviderContainer& container) {
    ProviderContainer* c = &container;
    // The body uses `c` again after waiting for the user's answer. A lambda's captures live in the
    // closure object, not in the coroutine's frame, so the closure has to last until the body
    // ends.
    return keepClosureAlive([c](SaleScreenHost& host, std::function<void(const QString&)> go) -> QCoro::Task<void> {
        if (!ensureCounterAction(host, *c, QStringLiteral("counter.return"))) co_return;
        // The quick sale's cart is not in sight here: its lines go only when the user says so.
        if (!c->read(currentSaleProvider).state().details.empty()) {
            // Taken before the question is shown: afterwards `host` may be gone, and only the
            // token can tell whether it may still be used.
            const auto life = host.lifeToken();
            V1ConfirmLabels labels;
            labels.yesLabel = restaurant_edit_texts::replaceCart();
            labels.noLabel = restaurant_edit_texts::keepCart();
            const bool replace = co_await showV1Confirm(qobject_cast<QWidget*>(host.dialogAnchor()),
                                                        restaurant_edit_texts::returnReplacesCartQuestion(), QString(),
                                                        labels);
            if (!replace || !isHostMounted(life, host)) co_return;
        }
        // The cart becomes a return bill before the navigation, so the tile screen opens on it.
        // `go` may be empty; the cart is switched all the same.
        c->read(currentSaleProvider).beginReturnWithoutInvoice();
        if (go) go(QStringLiteral("/pos"));
    });
}

// The customer, line field and note tag entries are the same for all kinds; the switch settles the
// two that concern returns. It has no default case, so a kind added to the enum needs its own, or
// both entries keep their initial state.
Services bindSaleScreen(ProviderContainer& container, SaleScreenKind kind) {
    ProviderContainer* c = &container;
    Services s;
    const Services::CreateCustomer create = bindCreateCustomer(container);
    s.createCustomer = SaleBinding<Services::CreateCustomer>::offered(create);
    s.pickCustomer = SaleBinding<Services::PickCustomer>::offered(bindPickCustomer(container, create));
    s.lineFields = SaleBinding<Services::LineFields>::offered(
        [c](const SaleDocument& document, const SaleLine& line) { return lineFieldRequirementsOf(*c, document, line); });
    s.noteTags = SaleBinding<Services::NoteTags>::offered(
        [c](const QString& productId) { return productNoteTagsOf(*c, productId); });
    switch (kind) {
        case SaleScreenKind::normal:
        case SaleScreenKind::tile:
            s.customerInactive = SaleBinding<Services::CustomerInactive>::offered(
                [c](const QString& customerId) { return storedCustomerInactive(*c, customerId); });
            s.returnGoods = SaleBinding<Services::ReturnGoods>::offered(bindInlineReturn(container));
            break;
        case SaleScreenKind::restaurant:
            // An entry bound with `without` carries its reason instead of a function, so a caller
            // has to test bound() before taking `run`, as returnGoodsInline does.
            s.customerInactive = SaleBinding<Services::CustomerInactive>::without(
                QStringLiteral("its Return starts a bill without an invoice: there is no invoice customer to check"));
            s.returnGoods = SaleBinding<Services::ReturnGoods>::offered(bindReturnWithoutInvoice(container));
            break;
    }
    return s;
}

}  // namespace

// Only the function's address is handed over; nothing is bound yet. bindSaleScreen keeps no state,
// so each call builds a fresh table.
void installSaleScreenBindings() { installSaleScreenServicesBinder(&bindSaleScreen); }

QCoro::Task<void> openSaleGearMenu(QWidget* screen, QWidget* anchor, std::vector<GearMenuEntry> entries,
                                   std::function<QCoro::Task<void>(QString)> run) {
    // A QPointer turns null when its widget is destroyed, which the raw `screen` cannot show after
    // the wait.
    QPointer<QWidget> self(screen);
    const auto value = co_await showGearMenu(anchor, std::move(entries));
    if (!value || !self) co_return;
    // `run` is a by-value parameter, so it sits in this coroutine's frame and lasts until the
    // chosen action has finished.
    co_await run(*value);
}

QCoro::Task<void> openSaleQuickAccess(QWidget* screen, std::vector<QuickAccessGroup> groups,
                                      std::function<QCoro::Task<void>(QuickAccessAction)> run) {
    QPointer<QWidget> self(screen);
    const auto action = co_await showQuickAccessDialog(screen, std::move(groups));
    // An empty action means nothing was chosen. A choice is dropped as well when the screen has
    // gone, since the action would work on it.
    if (!action || !self) co_return;
    co_await run(*action);
}

}  // namespace vyk
