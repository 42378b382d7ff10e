/*
 * Carries out the steps of a sale that need widgets: payment, printing, pausing, orders, returns,
 * line edits, shifts and unlocking. Most methods follow one path: check that the container is
 * alive, take the dialog anchor from the host, gather callbacks over the providers and pass them
 * to the function of the same name in namespace vyk, which holds the flow. The callbacks share the
 * cart behind currentSaleProvider and read it when called. Where a method touches the host again
 * after an await, it first checks the life token taken before it.
 */
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/screens/pos/widget_sale_printing.h"

#include <QWidget>
#include <exception>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/invoice_rules/invoice_rule_gate.h"
#include "application/pay/dialogs/bank_qr_slip.h"
#include "application/pay/edited_invoice_actions.h"
#include "application/pay/loan_limit_check.h"
#include "application/pay/order_placement.h"
#include "application/pay/paused_sale_actions.h"
#include "application/catalog_extras/product_units.h"
#include "application/pay/receipt_extras.h"
#include "application/pay/receipt_preparation.h"
#include "domain/catalog/location_info.h"
#include "application/pay/receipt_print_decision.h"
#include "application/pay/return_sources.h"
#include "application/pay/sale_commit.h"
#include "application/pay/sale_finalization.h"
#include "application/pay/unlock_check.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/payment_qr/payment_qr_services.h"
#include "application/access/permission_guards.h"
#include "application/providers/cart_providers.h"
#include "application/providers/code_providers.h"
#include "application/providers/counter_providers.h"
#include "application/shell/root_navigation.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/sync_providers.h"
#include "application/sale/return_invoice.h"
#include "application/sale/sale_screen_services.h"
#include "application/sale/settlement_guard.h"
#include "application/shift/work_session_guard.h"
#include "core/app_log.h"
#include "ui/screens/counter/counter_lock_screen.h"
#include "core/current_sale.h"
#include "core/held_sales.h"
#include "core/local_sale_uploads.h"
#include "core/pos_settings_notifier.h"
#include "core/sale_uploads.h"
#include "core/settling_sale_ids.h"
#include "data/local/customer_walk_in_lookup.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/auth_token_notifier.h"
#include "data/sync/sync_engine.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/payment/payment_calculator.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/order_repository.h"
#include "domain/sale/order_calculator.h"
#include "domain/sale/sale_document.h"
#include "data/repositories/customer_category_name.h"
#include "data/repositories/stored_invoice_returns.h"
#include "domain/log.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/prepaid_card_slip.h"
#include "hardware/printer/sheet_printer.h"
#include "hardware/printer/thermal_receipt_widget.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/printer_settings.h"
#include "l10n/app_localizations.h"
#include "ui/screens/pos/sale_screen_binder.h"
#include "ui/screens/shift/shift_screen_host.h"
#include "application/catalog_extras/stock_checks.h"
#include "core/stock_guard.h"
#include "ui/widgets/sale_dialogs/invoice_rejected_dialog.h"
#include "ui/widgets/bank_qr_dialog.h"
#include "ui/widgets/customer_picker_dialog.h"
#include "ui/widgets/delivery_service_dialog.h"
#include "ui/widgets/sale_dialogs/line_dialogs.h"
#include "ui/widgets/sale_dialogs/money_dialogs.h"
#include "ui/widgets/deposit_picker.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/invoice_rules/rule_gate_dialog.h"
#include "ui/widgets/payment_dialog.h"
#include "ui/widgets/show_v1_dialog.h"
#include "ui/widgets/unlock_dialogs.h"

namespace vyk {

namespace {

// Null when the host has no anchor or it is not a widget. The line and customer methods below stop
// on null; other methods pass it on to the dialog.
QWidget* completionAnchor(SaleScreenHost& host) {
    return qobject_cast<QWidget*>(host.dialogAnchor());
}

// Points at the settings held by the provider and may be null. Test it and copy what is needed
// before an await, as printBankQrSlip does.
const PosSettings* completionSettings(ProviderContainer& container) {
    return container.read(posSettingsProvider).value();
}

std::shared_ptr<SyncEngine> completionSyncEngine(ProviderContainer& container) {
    try {
        // A provider that cannot build the engine throws; that becomes an empty pointer here, and
        // finalizeServices then leaves awaitVerdict unset instead of failing the sale.
        return container.read(syncEngineProvider);
    } catch (const std::exception&) {
        return {};  // no back end: the invoice waits in the queue, no verdict
    }
}

/// Stores the document and queues its upload in one transaction.
void completionSaveAndQueue(ProviderContainer& container, SaleDocument& document, bool order) {
    const std::shared_ptr<SaleUploads> uploads = container.read(saleUploadsProvider);
    const std::shared_ptr<OrderRepository> orders = container.read(orderRepositoryProvider);
    const std::shared_ptr<db::PosDatabase> database = container.read(databaseProvider);
    // The journal exists only when there is a database, and the commit gets a null pointer
    // otherwise. It is a local object, so its address is good only during this call.
    std::optional<PaidQrIntentJournal> journal;
    if (database) journal.emplace(database);
    // `order` is true for placeOrder alone; finished sales and edited invoices are committed as
    // invoices.
    commitSaleDocument(*uploads, *orders, journal ? &*journal : nullptr, document,
                       order ? SaleCommitKind::order : SaleCommitKind::invoice);
}

// The code is put in after the language has been picked, so each of the three texts needs its own
// %1. With the code BL12 the English text starts "Return for invoice BL12 loaded".
QString completionReturnLoadedText(const QString& code) {
    return pickText(QStringLiteral("Đã nạp phiếu trả HĐ %1 (số lượng âm) — kiểm tra rồi bấm THANH TOÁN để xác nhận"),
                    QStringLiteral("Return for invoice %1 loaded (negative quantities) — review it, then press "
                                   "CHECKOUT to confirm"),
                    QStringLiteral("Retour de la facture %1 chargé (quantités négatives) — vérifiez puis appuyez sur "
                                   "PAYER pour confirmer"))
        .arg(code);
}

}  // namespace

// `_container` is only a reference, so it cannot show that the container has gone. `_alive` is the
// weak token for that, and methods test it before they read a provider.
WidgetSaleCompletion::WidgetSaleCompletion(ProviderContainer& container)
    : _container(container), _alive(container.aliveToken()) {}

std::function<void(const QString&)> WidgetSaleCompletion::routerNavigation() const {
    // The application's router, as the root mounted it: a shift that ends
    // signs out to "/login" whichever screen it was ended from.
    return [navigation = _container.read(rootNavigationProvider)](const QString& location) { navigation->go(location); };
}

// The `::vyk::` prefix is needed here and in the methods below: inside the class the bare name
// would find the member function and hide the free one. `shiftHost` sits in this coroutine's
// frame, so the call is awaited here to keep it in place until the session check has ended.
QCoro::Task<bool> WidgetSaleCompletion::ensureWorkSessionOpen(SaleScreenHost& host) {
    if (_alive.expired()) co_return false;
    ShiftScreenHost shiftHost(_container, completionAnchor(host), routerNavigation());
    co_return co_await ::vyk::ensureWorkSessionOpen(shiftHost, _container);
}

namespace {

// The callbacks for pausing, resuming, deleting and re-checking a paused sale. Each reads its
// provider when it is called, so it works on the current cart and not on the one from when the set
// was built. They do not test whether the container is alive; the methods that build the set do so
// first.
PausedSaleServices completionPausedServices(ProviderContainer& container) {
    PausedSaleServices s;
    ProviderContainer* c = &container;
    s.checkOnServer = [c](SaleDocument& document) { return c->read(pausedInvoicesProvider)->checkOnServer(document); };
    s.dropLocal = [c](const SaleDocument& document) { c->read(pausedInvoicesProvider)->dropLocal(document); };
    s.forgetHeld = [c](const QString& id) { c->read(heldSalesProvider).forget(id); };
    s.holdSale = [c](const SaleDocument& document) { c->read(heldSalesProvider).hold(document); };
    // Compares ids only, so a copy of the document with other contents still counts as the same
    // sale.
    s.isSettling = [c](const SaleDocument& document) {
        return c->read(settlingSaleIdsProvider)->contains(document.id);
    };
    s.blockedWhileEditing = [c](SaleScreenHost& host) {
        // Only `editing` is filled in, and the other callbacks stay empty.
        // blockedWhileEditingInvoice can therefore rely on that one alone when called from here.
        EditedInvoiceServices edited;
        edited.editing = [c] { return c->read(currentSaleProvider).isEditing(); };
        return blockedWhileEditingInvoice(edited, host);
    };
    s.assignInvoiceCode = [c](SaleDocument& document) { return assignInvoiceCode(*c, document); };
    s.persist = [c](SaleDocument& document) { return c->read(pausedInvoicesProvider)->persist(document); };
    // The inspection is made for this one question over the open database, which must exist
    // because the pointer is dereferenced.
    s.hasPendingInvoiceRow = [c](const QString& id) {
        return SyncQueueInspection(*c->read(databaseProvider)).hasPendingInvoiceRow(id);
    };
    s.confirmDelete = [](SaleScreenHost& host) -> QCoro::Task<bool> {
        // Named, not a temporary: see scripts/check-await-temporaries.
        const V1ConfirmLabels labels{
            .danger = true,
            .yesLabel = pickText(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer")),
            .noLabel = pickText(QStringLiteral("Hủy"), QStringLiteral("Cancel"), QStringLiteral("Annuler"))};
        co_return co_await showV1Confirm(
            completionAnchor(host),
            pickText(QStringLiteral("Bạn có muốn xóa Hóa đơn này không?"),
                     QStringLiteral("Do you want to delete this invoice?"),
                     QStringLiteral("Voulez-vous supprimer cette facture ?")),
            pickText(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer")), labels);
    };
    s.remove = [c](SaleDocument& document) { return c->read(pausedInvoicesProvider)->remove(document); };
    // The lambda's deduced return type drops the reference, so it returns a copy of the cart.
    // Later changes to the cart do not reach a document taken this way.
    s.cartDocument = [c] { return c->read(currentSaleProvider).state(); };
    s.loadIntoCart = [c](const SaleDocument& document) {
        CurrentSale& cart = c->read(currentSaleProvider);
        cart.load(document);
        cart.bump();
    };
    s.clearCart = [c] { c->read(currentSaleProvider).clear(); };
    return s;
}

// The callbacks for saving or leaving an edited invoice. `completion` is held by reference because
// the rule check runs through its passCartInvoiceRules, so it has to live until the flow using
// this set has ended. The methods below pass `*this` and await that flow.
EditedInvoiceServices completionEditServices(ProviderContainer& container, SaleCompletion& completion) {
    EditedInvoiceServices s;
    ProviderContainer* c = &container;
    s.editing = [c] { return c->read(currentSaleProvider).isEditing(); };
    s.savedInvoiceLocked = [c] { return c->read(currentSaleProvider).isSavedInvoiceLocked(); };
    s.cartDocument = [c] { return c->read(currentSaleProvider).state(); };
    // The two empty arguments mean that no customer pick and no change callback are passed. The
    // method still gives the gate the screen's own picker when one is bound.
    s.passRules = [&completion](SaleScreenHost& host, SaleDocument document) {
        return completion.passCartInvoiceRules(host, document, {}, {});
    };
    // Captures nothing: the payment figures are worked out on the document itself, so the caller's
    // object is the one that changes.
    s.recomputePayment = [](SaleDocument& document) { PaymentCalculator::apply(document); };
    s.isWalkInLoan = [c](const SaleDocument& document) {
        return db::WalkInCustomerLookup(*c->read(databaseProvider)).isWalkInLoanDoc(document);
    };
    s.stampWorkSession = [c](SaleDocument& document) { stampWorkSessionOf(*c, document); };
    // Commits as an invoice, in the same way as a finished sale, so an edited invoice takes the
    // same store-and-queue path.
    s.saveAndQueue = [c](SaleDocument& document) { completionSaveAndQueue(*c, document, false); };
    s.clearCart = [c] { c->read(currentSaleProvider).clear(); };
    s.confirmExit = [](SaleScreenHost& host) -> QCoro::Task<bool> {
        // Named, not a temporary: see scripts/check-await-temporaries.
        const V1ConfirmLabels labels{
            .yesLabel = pickText(QStringLiteral("Thoát"), QStringLiteral("Exit"), QStringLiteral("Quitter")),
            .noLabel = pickText(QStringLiteral("Ở lại"), QStringLiteral("Stay"), QStringLiteral("Rester"))};
        co_return co_await showV1Confirm(
            completionAnchor(host),
            pickText(QStringLiteral("Thay đổi chưa lưu sẽ bị mất. Bạn có chắc muốn thoát?"),
                     QStringLiteral("Unsaved changes will be lost. Are you sure you want to exit?"),
                     QStringLiteral("Les modifications non enregistrées seront perdues. Voulez-vous vraiment "
                                    "quitter ?")),
            pickText(QStringLiteral("Thoát chỉnh sửa?"), QStringLiteral("Exit editing?"),
                     QStringLiteral("Quitter la modification ?")),
            labels);
    };
    return s;
}

}  // namespace

// `document` and the callback are by-value parameters, so they live in the coroutine's frame and
// the caller may drop its own. `host` is a reference and must stay valid. With the container gone
// the answer is false, so the caller does not carry on with the sale.
QCoro::Task<bool> WidgetSaleCompletion::ensurePausedStillOpen(SaleScreenHost& host, SaleDocument document,
                                                              std::function<void()> onDropped) {
    if (_alive.expired()) co_return false;
    co_return co_await ::vyk::ensurePausedStillOpen(completionPausedServices(_container), host, document, onDropped);
}

// Only the document's id is handed on, not its contents. The caller has to go on with the returned
// document rather than the one it passed in; an empty result means there is none to go on with.
QCoro::Task<std::optional<SaleDocument>> WidgetSaleCompletion::passCartInvoiceRules(SaleScreenHost& host,
                                                                                    SaleDocument document,
                                                                                    CartCustomerPick pickCustomer,
                                                                                    std::function<void()> onChanged) {
    if (_alive.expired()) co_return std::nullopt;
    // "Pick customer" in the gate opens the screen's own picker.
    const SaleScreenServices services = saleScreenServices(_container, host.screenKind());
    // Stays empty when the screen kind has no picker bound; the gate is built either way.
    ScreenRuleGateHost::Picker picker;
    if (services.pickCustomer.bound()) {
        picker = [pick = services.pickCustomer.run](QWidget* context) { return pick(context); };
    }
    // Lives in this frame, so it lasts until the rule check has been answered.
    ScreenRuleGateHost gate(completionAnchor(host), picker);
    co_return co_await ::vyk::passCartInvoiceRules(gate, _container, document.id, onChanged, pickCustomer);
}

// The preset method is passed through unchanged, and may be empty. An expired container gives no
// outcome, so the caller gets nothing that it could take for a payment.
QCoro::Task<std::optional<PaymentOutcome>> WidgetSaleCompletion::showPaymentDialog(
    SaleScreenHost& host, SaleDocument document, std::optional<PaymentMethod> presetMethod) {
    if (_alive.expired()) co_return std::nullopt;
    co_return co_await ::vyk::showPaymentDialog(completionAnchor(host), _container, document, presetMethod);
}

// Unlike in showPaymentDialog, `document` is a reference: what the dialog changes on it reaches
// the caller, who must keep the object alive until the task ends.
QCoro::Task<std::optional<bool>> WidgetSaleCompletion::showBankQrDialog(SaleScreenHost& host, SaleDocument& document,
                                                                        Decimal amount, bool printOnOpen) {
    if (_alive.expired()) co_return std::nullopt;
    co_return co_await ::vyk::showBankQrDialog(completionAnchor(host), _container, document, amount, printOnOpen);
}

QCoro::Task<QString> WidgetSaleCompletion::printBankQrSlip(SaleDocument document, Decimal amount) {
    if (_alive.expired()) co_return QString();
    // Collects copies of all the values the slip needs, so printing does not go back to the
    // container.
    BankQrSlipRequest request;
    // When no settings are loaded, the request keeps the ones it was created with.
    if (const PosSettings* settings = completionSettings(_container)) request.settings = *settings;
    request.params = paramsOrDefaults(_container.read(systemParamsProvider));
    // A document without a code is referred to by its id. With code BL12 and id 7f the reference
    // is BL12; with no code it is 7f.
    request.reference = document.code.value_or(document.id);
    request.amount = amount;
    co_return co_await ::vyk::printBankQrSlip(request);
}

QCoro::Task<std::optional<QString>> WidgetSaleCompletion::loanLimitError(SaleDocument document) {
    if (_alive.expired()) co_return std::nullopt;
    ProviderContainer* c = &_container;
    // A local object, so the closures in it last until the check has ended. The `balance` lambda
    // is a coroutine, and a coroutine lambda reads its captures from the closure.
    LoanLimitSources sources;
    sources.params = [c] { return loadedSystemParams(c->read(systemParamsProvider)); };
    const std::optional<Session> session = c->read(sessionProvider).state();
    // Without a session there is no identity to ask with, so `balance` stays empty and the check
    // has only the parameters to work from.
    if (session) {
        const PosIdentity identity = session->identity();
        const std::weak_ptr<void> alive = _alive;
        // Read when asked: a back end without master data fails the request,
        // which the check counts as no known debt.
        sources.balance = [c, alive, identity](QString customerId) -> QCoro::Task<std::optional<CustomerBalance>> {
            // Tested again here because this runs later than the test at the top of the method,
            // and the container may have gone in between.
            if (alive.expired()) co_return std::nullopt;
            const std::shared_ptr<MasterDataGateway> gateway = c->read(masterDataGatewayProvider);
            co_return co_await gateway->getCustomerBalance(identity, customerId);
        };
    }
    co_return co_await ::vyk::loanLimitError(sources, document, appL10n().language());
}

// Gathers what finishing a sale needs, for both finalizeSale and the restaurant's payment steps.
// `documentId` serves only to name the invoice code preview to refresh. The callbacks for the
// preview, the printing and the payment QR claim test the alive token themselves; the other
// callbacks that read the container do not, so they need it alive.
SaleFinalizeServices WidgetSaleCompletion::finalizeServices(const QString& documentId) {
    ProviderContainer* c = &_container;
    const std::weak_ptr<void> alive = _alive;
    SaleFinalizeServices s;
    s.assignInvoiceCode = [c](SaleDocument& d) { return assignInvoiceCode(*c, d); };
    s.stampWorkSession = [c](SaleDocument& d) { stampWorkSessionOf(*c, d); };
    s.counterOperator = [c] { return c->read(counterOperatorProvider); };
    s.sellerPickedByHand = [c](const QString& id) { return c->read(currentSaleProvider).sellerPickedByHand(id); };
    s.signedInDisplayName = [c] {
        // Without a session the name is empty rather than an error.
        const auto& session = c->read(sessionProvider).state();
        return session ? session->displayName() : QString();
    };
    s.saveAndQueue = [c](SaleDocument& d) { completionSaveAndQueue(*c, d, false); };
    s.forgetHeld = [c](const QString& id) { c->read(heldSalesProvider).forget(id); };
    // The engine is looked up once, now, and the closure shares ownership of it, so waiting for
    // the server's verdict does not go through the container. With no engine the callback stays
    // empty, and there is no verdict to wait for.
    if (const std::shared_ptr<SyncEngine> engine = completionSyncEngine(*c)) {
        s.awaitVerdict = [engine](QString id) { return engine->awaitServerInvoiceOutcome(id); };
    }
    // The id is copied into the closure, so only this document's preview is invalidated, even if
    // the caller's document has since changed or gone.
    s.invalidateCodePreview = [c, alive, id = documentId] {
        if (!alive.expired()) c->invalidate(nextInvoiceCodePreviewProvider(id));
    };
    s.printAfterPayment = [c, alive](std::optional<ReceiptChoice> choice,
                                     SaleDocument& paid) -> QCoro::Task<std::optional<QString>> {
        if (alive.expired()) co_return std::nullopt;
        co_return co_await printAfterPaymentIfNeeded(*c, choice, paid);
    };
    s.claimPaymentQr = [c, alive](SaleDocument paid) {
        if (alive.expired()) return;
        // The claim goes on after this callback has returned, so the document moves into shared
        // storage that the running coroutine keeps alive.
        auto held = std::make_shared<SaleDocument>(std::move(paid));
        // Started and not awaited, so finishing the sale does not wait for the claim. The lambda
        // takes parameters and captures nothing on purpose: parameters are copied into the
        // coroutine's frame, while captures would die with this temporary closure at the end of
        // the statement.
        [](ProviderContainer* container, std::shared_ptr<SaleDocument> d) -> QCoro::Task<> {
            co_await claimPaymentQrIfAny(*container, *d);
        }(c, held);
    };
    s.language = [] { return appL10n().language(); };
    return s;
}

// `document` is a reference, and callbacks such as the one assigning the invoice code write to it,
// so the caller sees the result and must keep the object until the task ends. The code preview is
// tied to the id the document has at this point.
QCoro::Task<QStringList> WidgetSaleCompletion::finalizeSale(SaleDocument& document, std::function<void()> saved,
                                                           std::function<void(QString)> rejected,
                                                           std::optional<ReceiptChoice> printChoice) {
    co_return co_await ::vyk::finalizeSale(finalizeServices(document.id), document, saved, rejected, printChoice);
}

// The steps share ownership of the completion through `self`, so it lasts as long as they do. The
// host is only a plain pointer and has to outlive them.
RestaurantPaySteps::Services WidgetSaleCompletion::restaurantPayServices(std::shared_ptr<SaleCompletion> self,
                                                                          SaleScreenHost& host) {
    RestaurantPaySteps::Services s;
    s.completion = std::move(self);
    s.host = &host;
    // This must come before the preview callback is replaced below; in the other order the
    // assignment would overwrite the replacement.
    s.finalize = finalizeServices(QString());
    ProviderContainer* c = &_container;
    const std::weak_ptr<void> alive = _alive;
    // The table's invoice id is known only when it is paid: the preview of
    // every table sale is refreshed.
    s.finalize.invalidateCodePreview = [c, alive] {
        if (!alive.expired()) c->invalidate(nextInvoiceCodePreviewProvider(QString()));
    };
    s.printReceipt = [c, alive](SaleDocument invoice) -> QCoro::Task<PrintReport> {
        // The test comes when the receipt is printed, not when the set is built, because a table
        // may be paid much later.
        if (alive.expired()) co_return PrintReport{PrintOutcome::notReady, QString()};
        co_return co_await printTableReceipt(*c, invoice);
    };
    s.printProvisionalBill = [c, alive](SaleDocument order) -> QCoro::Task<PrintReport> {
        if (alive.expired()) co_return PrintReport{PrintOutcome::notReady, QString()};
        co_return co_await printTableProvisionalBill(*c, order);
    };
    return s;
}

// Needs only the host's anchor and not the container, so there is no alive test. Both values are
// moved into the dialog, which does not depend on the caller's copies.
void WidgetSaleCompletion::showInvoiceRejectedDialog(SaleScreenHost& host, QString text, SaleDocument document) {
    ::vyk::showInvoiceRejectedDialog(completionAnchor(host), std::move(text), std::move(document));
}

// False when the container is gone, so the caller does not take the sale for a paused one.
// `onStale` is passed on to the flow untouched.
QCoro::Task<bool> WidgetSaleCompletion::pauseSale(SaleScreenHost& host, SaleDocument document,
                                                  std::function<void()> onStale) {
    if (_alive.expired()) co_return false;
    co_return co_await ::vyk::pauseSale(completionPausedServices(_container), host, document, onStale);
}

// Builds a new set of callbacks for each call and keeps none of it, so nothing carries over from
// an earlier pause or resume.
QCoro::Task<void> WidgetSaleCompletion::resumePausedSale(SaleScreenHost& host, SaleDocument document) {
    if (_alive.expired()) co_return;
    co_await ::vyk::resumePausedSale(completionPausedServices(_container), host, document);
}

QCoro::Task<void> WidgetSaleCompletion::deletePausedSale(SaleScreenHost& host, SaleDocument document,
                                                         std::function<void()> onCartDeleted) {
    if (_alive.expired()) co_return;
    co_await ::vyk::deletePausedSale(completionPausedServices(_container), host, document, onCartDeleted);
}

// Places the order from the cart as it stands when this is called. The deposit, code, salesperson,
// save and print steps are callbacks that ::vyk::placeOrder runs in its own order.
QCoro::Task<void> WidgetSaleCompletion::placeOrder(SaleScreenHost& host) {
    if (_alive.expired()) co_return;
    ProviderContainer* c = &_container;
    // The callbacks below run after earlier waits, when the widget may be gone. They test this
    // pointer each time: no anchor means no deposit result, and no delivery offer.
    QPointer<QWidget> anchor = completionAnchor(host);
    OrderPlacementServices s;
    s.pickDeposit = [c, anchor](Decimal amount) -> QCoro::Task<std::optional<DepositResult>> {
        if (!anchor) co_return std::nullopt;
        co_return co_await showDepositPicker(anchor, *c, amount);
    };
    s.assignOrderCode = [c](SaleDocument& d) { return assignOrderCode(*c, d); };
    s.stampWorkSession = [c](SaleDocument& d) { stampWorkSessionOf(*c, d); };
    s.ensureSalesperson = [c](SaleDocument& d) -> QCoro::Task<void> {
        co_await ensureSalesperson(salespersonSourcesOf(*c), d);
    };
    // True marks the document as an order; the same helper with false stores an invoice.
    s.saveAndQueueOrder = [c](SaleDocument& d) { completionSaveAndQueue(*c, d, true); };
    s.clearCart = [c] { c->read(currentSaleProvider).clear(); };
    s.printDepositSlip = [c](SaleDocument& d, bool explicitPrint) -> QCoro::Task<std::optional<QString>> {
        co_return co_await printOrderDepositSlip(*c, d, explicitPrint);
    };
    s.offerDelivery = [c, anchor](SaleDocument d) -> QCoro::Task<void> {
        if (anchor) co_await maybePrintDeliveryService(anchor, *c, std::move(d));
    };
    // `s` is a local object of this coroutine, so the callbacks, some of them coroutine lambdas
    // that read their captures after a wait, stay in place until the order is done.
    co_await ::vyk::placeOrder(s, host, c->read(currentSaleProvider).state());
}

// Starts a return in the cart of the screen already open. With a saved invoice open it finds out
// what can still be returned, builds a return document from that and loads it for review;
// otherwise it only switches the cart to a return bill. The right to return goods is checked
// before either path touches the cart.
QCoro::Task<void> WidgetSaleCompletion::returnGoodsInline(SaleScreenHost& host) {
    if (_alive.expired()) co_return;
    ProviderContainer* c = &_container;
    if (!ensureCounterAction(host, *c, QStringLiteral("counter.return"))) co_return;
    CurrentSale& cart = c->read(currentSaleProvider);
    // A copy, because the cart can change during the lookup below, and the return must rest on the
    // invoice that was open when the action started.
    const SaleDocument current = cart.state();
    // Three things must hold: the cart is editing, it has a code, and the code starts with BL in
    // either case. So bl0012 becomes BL0012 and counts, while DH0012 or a missing code leads to a
    // return bill without an invoice.
    const bool openInvoice =
        cart.isEditing() && current.code && current.code->toUpper().startsWith(QLatin1String("BL"));
    if (!openInvoice) {
        cart.beginReturnWithoutInvoice();
        co_return;
    }
    ReturnLookupServices lookup;
    const std::optional<Session> session = c->read(sessionProvider).state();
    // The return is this terminal's document: it belongs to the signed-in
    // account even when the invoice came from the server without one, else
    // the shift's figures and the next lookup of its returns would miss it.
    const QString account = session && !session->accountId.isEmpty() ? session->accountId : current.accountId;
    // Earlier returns stored here, uploaded or not, and the server's.
    lookup.localReturns = [c, account, code = current.code.value_or(QString())] {
        const std::shared_ptr<db::PosDatabase> database = c->read(databaseProvider);
        // Without a database the list is empty, as if no earlier return were stored here.
        return database ? storedReturnsOf(*database, account, code) : std::vector<SaleDocument>{};
    };
    // The server search needs the session's identity. Without a session it stays unset, and only
    // the returns stored on this terminal can be taken into account.
    if (session) {
        const PosIdentity identity = session->identity();
        const std::weak_ptr<void> alive = _alive;
        lookup.searchServer = [c, alive, identity](DateTime from, DateTime to,
                                                   QString code) -> QCoro::Task<std::vector<SaleDocument>> {
            if (alive.expired()) co_return std::vector<SaleDocument>();
            const std::shared_ptr<InvoiceGateway> gateway = c->read(invoiceGatewayProvider);
            InvoiceSearchFilter filter;
            // The lookup supplies the dates and the code; this callback adds only the identity and
            // puts the code in the search filter.
            filter.search = code;
            co_return co_await gateway->searchInvoices(identity, from, to, filter);
        };
    }
    const SaleScreenServices services = saleScreenServices(*c, host.screenKind());
    // Bound for the normal and tile screens. For a kind without it the callback stays empty, so
    // the lookup has no customer check to run.
    if (services.customerInactive.bound()) lookup.customerInactive = services.customerInactive.run;
    const auto life = host.lifeToken();
    const std::optional<ReturnSource> source = co_await returnSourceOf(lookup, host, current);
    // Three reasons to stop: there is no source, the screen has closed, or the container has gone.
    // `cart` is a reference into the container and `host` may be dead, so neither may be touched
    // before this test.
    if (!source || !isHostMounted(life, host) || _alive.expired()) co_return;
    // The signed-in account number comes first, and the invoice's own stands in when nobody is
    // signed in.
    const QString accountNo = session ? session->accountNo : source->invoice.accountNo;
    SaleDocument returned = buildReturnDocument(
        source->invoice, source->returnable, accountNo, *c->read(orderCalculatorProvider),
        session ? std::optional<QString>(session->displayName()) : std::nullopt,
        session ? std::optional<QString>(session->username) : std::nullopt);
    // Set before loadReturn, so that the cart holds the return under the account worked out above
    // and not the one taken from the invoice.
    returned.accountId = account;
    // Fills a gap only: a number that buildReturnDocument has already set is kept.
    if (returned.accountNo.isEmpty()) returned.accountNo = accountNo;
    cart.loadReturn(returned);
    host.showSnackBar(completionReturnLoadedText(returned.refTransactionCode.value_or(QString())));
}

// Reduces the saved document to yes or no; false covers both a save that gave no document and a
// container that is gone. The callbacks refer to `*this`, so the completion must live until the
// task ends.
QCoro::Task<bool> WidgetSaleCompletion::saveEditedInvoice(SaleScreenHost& host) {
    if (_alive.expired()) co_return false;
    const std::optional<SaleDocument> saved =
        co_await ::vyk::saveEditedInvoice(completionEditServices(_container, *this), host);
    co_return saved.has_value();
}

QCoro::Task<void> WidgetSaleCompletion::saveAndPrintEditedInvoice(SaleScreenHost& host) {
    if (_alive.expired()) co_return;
    const auto life = host.lifeToken();
    std::optional<SaleDocument> saved =
        co_await ::vyk::saveEditedInvoice(completionEditServices(_container, *this), host);
    // Nothing is printed unless the save gave a document. The container is tested again because
    // the save waited, and printing reads from it.
    if (!saved || _alive.expired()) co_return;
    // The print function takes the document by plain reference and may change it. Sharing one copy
    // gives the job an object that outlives this statement and keeps `saved` as it was.
    auto printed = std::make_shared<SaleDocument>(*saved);
    const std::function<QCoro::Task<PrintReport>()> job = [this, printed]() { return printCartInvoice(*printed); };
    const PrintReport report = co_await runPrintJob(job);
    // The printing does not depend on the screen; only the message does. If the screen closed
    // meanwhile, or the report has no text, the report is dropped.
    if (isHostMounted(life, host) && !report.message.isEmpty()) host.showSnackBar(report.message);
}

QCoro::Task<void> WidgetSaleCompletion::printPastInvoice(SaleScreenHost& host) {
    if (_alive.expired()) co_return;
    const auto life = host.lifeToken();
    // Prints a copy of the open invoice without saving it, so what the printing changes on the
    // document does not show up in the cart.
    auto printed = std::make_shared<SaleDocument>(_container.read(currentSaleProvider).state());
    const std::function<QCoro::Task<PrintReport>()> job = [this, printed]() { return printCartInvoice(*printed); };
    const PrintReport report = co_await runPrintJob(job);
    if (isHostMounted(life, host) && !report.message.isEmpty()) host.showSnackBar(report.message);
}

// Closing means emptying the cart, without a question and without saving. The token is tested
// first because the cart belongs to the container.
void WidgetSaleCompletion::closePastInvoice() {
    if (!_alive.expired()) _container.read(currentSaleProvider).clear();
}

// Uses the same callbacks as saving, among them confirmExit for the question about unsaved changes
// and clearCart for leaving.
QCoro::Task<void> WidgetSaleCompletion::exitEditedInvoice(SaleScreenHost& host) {
    if (_alive.expired()) co_return;
    co_await ::vyk::exitEditedInvoice(completionEditServices(_container, *this), host);
}

// The shared print step of saveAndPrintEditedInvoice and printPastInvoice. With the container gone
// it reports notReady with an empty text, which both of them pass over without a message.
QCoro::Task<PrintReport> WidgetSaleCompletion::printCartInvoice(SaleDocument& document) {
    if (_alive.expired()) co_return PrintReport{PrintOutcome::notReady, QString()};
    co_return co_await ::vyk::printCartInvoice(_container, document);
}

// The customer picker and the line dialogs open over the host's anchor; a
// host that has no anchor any more answers as if the cashier closed them.

namespace {

/// The line edit dialog's "More information" fields and note tags, from the
/// screen kind's bindings.
LineEditFieldSetup completionLineSetup(ProviderContainer& container, SaleScreenKind kind, const SaleLine& line) {
    const SaleScreenServices services = saleScreenServices(container, kind);
    LineEditFieldSetup setup;
    // An unbound entry leaves its part of the setup at the default, so each can be missing without
    // affecting the other.
    if (services.lineFields.bound()) {
        // Gets the whole cart as well as the line, because the fields are worked out from both.
        LineFieldRequirements fields = services.lineFields.run(container.read(currentSaleProvider).state(), line);
        setup.fields = std::move(fields.fields);
        setup.isRequired = std::move(fields.isRequired);
    }
    if (services.noteTags.bound()) setup.noteTags = services.noteTags.run(line.productId);
    return setup;
}

}  // namespace

// Runs the picker from the screen kind's table, so it is the same one the invoice rules open. An
// unbound picker gives the same empty answer as a missing anchor.
QCoro::Task<std::optional<PickedCustomer>> WidgetSaleCompletion::showCustomerPicker(SaleScreenHost& host) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    const SaleScreenServices services = saleScreenServices(_container, host.screenKind());
    if (!services.pickCustomer.bound()) co_return std::nullopt;
    // Awaited here because `services` holds the closure that the picker's coroutine reads its
    // captures from, and it goes away with this frame.
    co_return co_await services.pickCustomer.run(anchor);
}

// Edits the line in the cart itself, found by its id. The passed `line` is a copy that only
// supplies that id and the values for the extra fields and note tags.
QCoro::Task<void> WidgetSaleCompletion::editCartLine(SaleScreenHost& host, SaleLine line) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return;
    ProviderContainer* c = &_container;
    auto life = host.lifeToken();
    // The stock check keeps this plain pointer, and may use it only after testing `life`, because
    // the dialog can stay open longer than the screen.
    SaleScreenHost* guardHost = &host;
    // A named function, not a temporary of the awaited call below.
    const std::function<QCoro::Task<bool>(const QString&, const Decimal&)> inStock =
        [c, life, guardHost](const QString& lineId, const Decimal& quantity) -> QCoro::Task<bool> {
        const std::shared_ptr<StockChecks> checks = c->read(stockChecksProvider);
        // With no stock checks set up, or the screen gone, the quantity is accepted: there is
        // nothing to check it with, or nowhere to ask.
        if (!checks || life.expired()) co_return true;
        co_return co_await ensureCartLineQuantityInStock(*guardHost, *checks, c->read(currentSaleProvider), lineId,
                                                         quantity);
    };
    co_await ::vyk::editCartLine(anchor, c->read(currentSaleProvider), line.id, inStock,
                                 completionLineSetup(*c, host.screenKind(), line));
}

// Only returns the number that was entered. Like the discount, surcharge, price and note methods
// below, it leaves the cart alone, and the caller has to apply the answer.
QCoro::Task<std::optional<Decimal>> WidgetSaleCompletion::showLineQuantityDialog(SaleScreenHost& host,
                                                                                 Decimal quantity, QString productName,
                                                                                 bool negative) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    co_return co_await ::vyk::showLineQuantityDialog(anchor, quantity, productName, negative);
}

QCoro::Task<std::optional<AdjustmentValue>> WidgetSaleCompletion::showKeypadDiscountDialog(SaleScreenHost& host,
                                                                                           QString title,
                                                                                           Decimal currentAmount,
                                                                                           Decimal currentPercent,
                                                                                           Decimal maxAmount) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    // The three amounts share one type, so a swapped pair would still compile; setting them by
    // field name keeps current amount, percent and limit apart.
    KeypadDiscountOptions options;
    options.currentAmount = currentAmount;
    options.currentPercent = currentPercent;
    options.maxAmount = maxAmount;
    co_return co_await ::vyk::showKeypadDiscountDialog(anchor, title, options);
}

// The discount here is the amount for one unit, followed by the percentage; the unit price comes
// last, after the product name. The amounts share a type, so keep this order when changing the
// call.
QCoro::Task<std::optional<AdjustmentValue>> WidgetSaleCompletion::showLineDiscountDialog(SaleScreenHost& host,
                                                                                         Decimal discountPerUnit,
                                                                                         Decimal percent,
                                                                                         QString productName,
                                                                                         Decimal unitPrice) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    co_return co_await ::vyk::showLineDiscountDialog(anchor, discountPerUnit, percent, productName, unitPrice);
}

QCoro::Task<std::optional<AdjustmentValue>> WidgetSaleCompletion::showDiscountDialog(SaleScreenHost& host,
                                                                                     Decimal currentAmount,
                                                                                     Decimal currentPercent,
                                                                                     Decimal maxAmount) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    co_return co_await ::vyk::showDiscountDialog(anchor, currentAmount, currentPercent, maxAmount);
}

// No upper limit is passed, unlike in showDiscountDialog, which hands on `maxAmount`.
QCoro::Task<std::optional<AdjustmentValue>> WidgetSaleCompletion::showSurchargeDialog(SaleScreenHost& host,
                                                                                      Decimal currentAmount,
                                                                                      Decimal currentPercent) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    co_return co_await ::vyk::showSurchargeDialog(anchor, currentAmount, currentPercent);
}

QCoro::Task<std::optional<Decimal>> WidgetSaleCompletion::showPriceDialog(SaleScreenHost& host, Decimal currentPrice,
                                                                          QString productName) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    co_return co_await ::vyk::showPriceDialog(anchor, currentPrice, productName);
}

QCoro::Task<std::optional<QString>> WidgetSaleCompletion::showLineNoteDialog(SaleScreenHost& host, SaleLine line) {
    QWidget* anchor = completionAnchor(host);
    if (_alive.expired() || !anchor) co_return std::nullopt;
    const SaleScreenServices services = saleScreenServices(_container, host.screenKind());
    // The tags are worked out before the dialog opens, from the line's product. A screen kind
    // without the binding gets an empty list, and the note can still be written.
    QStringList tags = services.noteTags.bound() ? services.noteTags.run(line.productId) : QStringList();
    co_return co_await ::vyk::showLineNoteDialog(anchor, line, std::move(tags));
}

// The token comes first in the condition, so the container is not read once it has gone; the
// button is then hidden.
bool WidgetSaleCompletion::showFinishSessionButton() {
    return !_alive.expired() && ::vyk::showFinishSessionButton(_container);
}

QCoro::Task<void> WidgetSaleCompletion::onFinishSessionPressed(SaleScreenHost& host) {
    if (_alive.expired()) co_return;
    // Built in the same way as for ensureWorkSessionOpen, and kept in this frame until the shift
    // flow has ended. The navigation it carries leads out of the sale screen.
    ShiftScreenHost shiftHost(_container, completionAnchor(host), routerNavigation());
    co_await ::vyk::onFinishSessionPressed(shiftHost, _container);
}

// Does nothing without a session, since there is no account to unlock. Counter mode goes to its
// own lock screen; otherwise the method gathers the ways to check a typed password and leaves the
// choice between them to UnlockDialogState.
QCoro::Task<void> WidgetSaleCompletion::showUnlockDialog(SaleScreenHost& host) {
    if (_alive.expired()) co_return;
    ProviderContainer* c = &_container;
    const std::optional<Session> session = c->read(sessionProvider).state();
    if (!session) co_return;
    // In counter mode a PIN or staff card unlocks, not the password.
    if (c->read(counterModeProvider)) {
        co_await showCounterLockScreen(completionAnchor(host), *c);
        co_return;
    }
    UnlockCheckSources sources;
    // Stays null when there is no interceptor. The closure below shares ownership, so the strategy
    // lasts as long as the dialog may ask it.
    std::shared_ptr<const AuthStrategy> strategy;
    if (const std::shared_ptr<AuthInterceptor> legacy = c->read(legacyAuthInterceptorProvider)) {
        strategy = legacy->strategy();
    }
    sources.matchesSignInPassword = [strategy](const QString& typed) -> std::optional<bool> {
        // The cast gives null for a missing strategy as well as for one of another kind. The empty
        // answer then means that the password cannot be compared here, which is not the same as
        // false for a wrong one.
        const auto* basic = dynamic_cast<const BasicAuthStrategy*>(strategy.get());
        if (!basic) return std::nullopt;
        return basic->matches(typed);
    };
    // Looks at the copy of the session taken above, so a change of session while the dialog is
    // open does not alter the answer.
    sources.singleSignOn = [session] { return session->authSource == AuthSource::sso; };
    // A session without an account domain uses its account number in that place.
    const QString domain = session->accountDomain.isEmpty() ? session->accountNo : session->accountDomain;
    const QString user = session->username;
    const std::weak_ptr<void> alive = _alive;
    sources.verifyWithServer = [c, alive, domain, user](QString typed) -> QCoro::Task<PasswordCheck> {
        // A container that has gone is reported as a network failure, so the user is not told that
        // the password was wrong when nobody checked it.
        if (alive.expired()) co_return PasswordCheck::network();
        const std::shared_ptr<AuthGateway> auth = c->read(authGatewayProvider);
        // The typed password goes between the domain and the user name. All three are strings, so
        // a wrong order would still compile.
        co_return co_await auth->verifyPassword(domain, typed, user);
    };
    sources.addSecret = [](const QString& secret) { AppLog::addSecret(secret); };
    // The state is shared with the dialog. Its token callback tests the container first, because a
    // check that is still running can answer after the container has gone.
    auto state = std::make_shared<UnlockDialogState>(sources, [c, alive](const QString& token) {
        if (!alive.expired()) c->read(authTokenProvider).set(token);
    });
    co_await showUnlockDialogWith(completionAnchor(host), state, session->displayName());
}

// Run it before a container reads its completion. It installs the screens' table as well, because
// the picker, line and return methods above look up their functions there.
void installWidgetSaleCompletion() {
    // The completion reaches the screens' services through their table.
    installSaleScreenBindings();
    // Each call of the factory makes a new completion tied to the container it is given, and
    // shared ownership lets running flows keep it alive.
    installSaleCompletionFactory([](ProviderContainer& container) -> std::shared_ptr<SaleCompletion> {
        return std::make_shared<WidgetSaleCompletion>(container);
    });
}

}  // namespace vyk
