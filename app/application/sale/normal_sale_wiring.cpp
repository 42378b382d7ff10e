// NormalSaleState over the provider container: the dependencies and the
// subscriptions that rebuild the view when an input outside the cart changes.

#include <QCoro/QCoroTask>
#include <exception>

#include "application/access/permission_guards.h"
#include "application/catalog_extras/product_units.h"
#include "application/catalog_extras/stock_checks.h"
#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/pay/order_placement.h"
#include "application/providers/cart_providers.h"
#include "application/providers/code_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/product_search_index_provider.h"
#include "application/sale/sale_screen_neighbours.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "core/pos_settings_notifier.h"
#include "core/session.h"
#include "core/stock_guard.h"
#include "data/sync/master_data_sync.h"
#include "domain/catalog/customer_category.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/ids.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/money.h"
#include "domain/promotion/promotion_engine.h"
#include "hardware/minimize_app_window.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// The stock box: only with stock shown by the store and for goods (type "1").
QString normalSaleStockText(ProviderContainer& c, const Product& product,
                            const std::optional<ProductUnitProduct>& unit) {
    const QString none = pickText(QStringLiteral("N/A"), QStringLiteral("N/A"), QStringLiteral("N/D"));
    const auto params = loadedSystemParams(c.read(systemParamsProvider));
    // These tests come before the balance is read, so products without a stock display never touch
    // their balance cell.
    if (!params || !params->inventoryProductBalance || product.productType != QLatin1String("1")) return none;
    const auto& state = c.read(productBalanceProvider(product.productId));
    // The ellipsis is for a first load only; during a reload the earlier value stays on screen.
    if (state.isLoading && !state.value) return QStringLiteral("…");
    // An error hides even an older value. The value has two layers, the cell's result and the
    // optional balance inside it, and both must be present before the double dereference below.
    if (state.hasError() || !state.value || !*state.value) return none;
    Decimal balance = **state.value;
    // Converts the balance into the chosen unit: 50 pieces at a factor of 12 give 4.1666, cut to
    // 4.16, so a positive stock is not shown higher than it is. A zero factor skips the division.
    if (unit && !unit->factor.isZero()) balance = balance / unit->factor;
    QString text = plainAmount(Money::roundDown(balance, 2));
    if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
    return text;
}

// Builds the invoice for an order with services taken from the container. The order is passed by
// value because the coroutine can still be running after its caller's own object is gone.
QCoro::Task<SaleDocument> normalSaleInvoiceFromOrder(ProviderContainer* c, std::weak_ptr<void> alive,
                                                     SaleDocument order) {
    if (!alive.lock()) co_return order;
    const std::int64_t token = co_await c->future(posTokenProvider);
    // Checked again because the container may have been destroyed during the wait, and the raw
    // pointer is used once more below. The order then comes back unchanged, so getting a document
    // back does not prove that an invoice was made.
    if (!alive.lock()) co_return order;
    TransactionCodeGenerator made = co_await codeGeneratorOf(*c);
    // Shared so that the closure below, and each copy of it, draws codes from the same generator.
    // The container is not used after this point, which is why no third check follows.
    auto generator = std::make_shared<TransactionCodeGenerator>(std::move(made));
    InvoiceFromOrderServices services;
    // Hands out the token that was already awaited, so invoiceFromOrder does not reach back into
    // the container for it.
    services.posToken = [token]() -> QCoro::Task<std::int64_t> { co_return token; };
    services.nextId = [](const QString& accountNo) { return genNextId(accountNo); };
    services.nextInvoiceCode = [generator](std::int64_t, const QString& locationId) {
        return generator->nextInvoiceCode(locationId);
    };
    // The services are locals of this coroutine's frame, so awaiting here keeps them in place
    // until the invoice is finished.
    co_return co_await invoiceFromOrder(services, order);
}

}  // namespace

// Builds the closures through which the state reaches the container. They hold a raw pointer and
// read the providers when called, not now, so they see current values, but the container must
// outlive their use.
NormalSaleState::Dependencies NormalSaleState::dependenciesOf(ProviderContainer& container) {
    ProviderContainer* c = &container;
    // A weak pointer lets a closure test whether the container still exists without prolonging its
    // life.
    const std::weak_ptr<void> alive = container.aliveToken();
    Dependencies d;
    d.completion = [c] { return c->read(saleCompletionProvider); };
    d.neighbours = [c] { return c->read(saleScreenNeighboursProvider); };
    d.catalogue = [c] { return c->read(productEntryTablesProvider); };
    d.params = [c] { return loadedSystemParams(c->read(systemParamsProvider)); };
    d.session = [c] { return c->read(sessionProvider).state(); };
    // Gives false both for an unknown customer and while the customer list has no value, so a
    // caller cannot tell the two apart.
    d.isWholesaleCustomer = [c](const QString& customerId) {
        const auto* customers = c->read(customerListProvider).valueOrNull();
        if (!customers) return false;
        for (const Customer& customer : *customers)
            if (customer.customerId == customerId) return customer.isWholesale;
        return false;
    };
    d.unitLookup = [c](QString text, bool online) { return lookupUnitBarcode(*c, text, online); };
    // A coroutine lambda finds its captures in the closure object and not in its own frame, so
    // they would dangle if the closure went away during a wait; keepClosureAlive is applied for
    // that reason.
    d.productUnits = keepClosureAlive([c, alive](QString productId) -> QCoro::Task<std::vector<ProductUnitProduct>> {
        if (!alive.lock()) co_return std::vector<ProductUnitProduct>{};
        std::vector<ProductUnitProduct> units = co_await c->future(productUnitsProvider(productId));
        co_return units;
    });
    // Drops the cached stock and units of the product so that the next read loads them again.
    // fromContainer later wraps this entry to move the stock subscription as well.
    d.refreshProductFacts = [c](const QString& productId) {
        c->invalidate(productBalanceProvider(productId));
        c->invalidate(productUnitsProvider(productId));
    };
    d.stockBlocking = keepClosureAlive([c](Product product, std::vector<SaleLine> lines, Decimal base,
                                           std::optional<Decimal> deducted) -> QCoro::Task<std::optional<Decimal>> {
        const QString noChangedLine;
        auto blocking = co_await stockBlockingBalance(*c, product.productBalanceOption, lines, base, product.productId,
                                                      noChangedLine, deducted);
        co_return blocking;
    });
    d.stockText = [c](const Product& product, const std::optional<ProductUnitProduct>& unit) {
        return normalSaleStockText(*c, product, unit);
    };
    d.productPromotion = [c](const QString& productId, const QString& categoryId) {
        auto engine = c->read(promotionEngineProvider);
        return engine ? engine->getProductPromotion(productId, categoryId) : ReductionPromotion::zero();
    };
    // Without a session or a gateway the result is no balance, which differs from a balance of
    // zero. The identity is copied before the wait, so a sign-out in the meantime does not change
    // whose request this is.
    d.customerBalance = keepClosureAlive([c](QString customerId) -> QCoro::Task<std::optional<CustomerBalance>> {
        const auto session = c->read(sessionProvider).state();
        auto gateway = c->read(masterDataGatewayProvider);
        if (!session || !gateway) co_return std::nullopt;
        const PosIdentity identity = session->identity();
        auto balance = co_await gateway->getCustomerBalance(identity, customerId);
        co_return balance;
    });
    // No document id, a preview without a value and an empty code all give the same "none", for
    // which the view shows dashes.
    d.invoiceCodePreview = [c](const QString& documentId) -> std::optional<QString> {
        if (documentId.isEmpty()) return std::nullopt;
        const auto* preview = c->read(nextInvoiceCodePreviewProvider(documentId)).valueOrNull();
        if (!preview || preview->code.isEmpty()) return std::nullopt;
        return preview->code;
    };
    d.heldSales = [c] {
        auto held = c->read(visibleHeldSalesProvider);
        return held ? *held : std::vector<SaleDocument>{};
    };
    d.counterAction = [c](GuardHost& guard, const QString& key) { return ensureCounterAction(guard, *c, key); };
    d.canEditPrice = [c](GuardHost& guard) { return ensureCanEditPrice(guard, *c); };
    // The flag selects only the refusal that goes with the check; invoice and line reductions pass
    // through the same guard.
    d.canApplyReduction = [c](GuardHost& guard, bool invoice) {
        return ensureCanApplyReduction(guard, *c, invoice ? &deniedInvoiceReduction : &deniedLineReduction);
    };
    d.lineInStock = [c](GuardHost& guard, QString lineId, Decimal quantity) -> QCoro::Task<bool> {
        auto checks = c->read(stockChecksProvider);
        // With no stock checks available the quantity is accepted.
        if (!checks) co_return true;
        co_return co_await ensureCartLineQuantityInStock(guard, *checks, c->read(currentSaleProvider), lineId,
                                                         quantity);
    };
    d.payServices = [c] { return salePayServicesOf(*c); };
    d.invoiceFromOrder = [c, alive](SaleDocument order) { return normalSaleInvoiceFromOrder(c, alive, order); };
    d.rememberSaleMode = [c](SaleMode mode) { c->read(posSettingsProvider).setLastSaleMode(mode); };
    d.syncAll = [c, alive](bool full) -> QCoro::Task<QString> {
        auto sync = c->read(masterDataSyncProvider);
        // Thrown inside the coroutine, so the caller meets it when awaiting the task, not at the
        // call itself.
        if (!sync) throw std::runtime_error("no master-data sync");
        co_return co_await sync->syncAll(full);
    };
    d.signOut = [c] { c->read(sessionProvider).set(std::nullopt); };
    d.minimizeWindow = [] { minimizeAppWindow(); };
    d.can = [c](Permission permission) { return c->read(canProvider(permission)); };
    d.ensurePermission = [c](SaleScreenHost& host, Permission permission, const QString& refusal) {
        return vyk::ensurePermission(host, *c, permission, refusal);
    };
    // One name per product in list order, repeats included, with an empty string for a product
    // that has no category.
    d.productCategoryNames = [c] {
        QStringList names;
        if (const auto* products = c->read(productListProvider).valueOrNull())
            for (const Product& product : *products) names << product.categoryName.value_or(QString());
        return names;
    };
    d.customerCategoryNames = [c] {
        QStringList names;
        if (const auto* customers = c->read(customerListProvider).valueOrNull())
            for (const Customer& customer : *customers) names << customer.customerCategoryName.value_or(QString());
        return names;
    };
    return d;
}

std::unique_ptr<NormalSaleState> NormalSaleState::fromContainer(ProviderContainer& container, NormalSaleHost& host,
                                                                bool orderMode) {
    auto state = std::make_unique<NormalSaleState>(container.read(currentSaleProvider), dependenciesOf(container),
                                                   host, orderMode);
    // A raw pointer is enough for the callbacks: the state stays at the same address when the
    // unique_ptr is moved, and the subscriptions are stored in the state itself.
    NormalSaleState* target = state.get();
    auto refresh = [target](auto&&...) { target->refresh(); };
    // A subscription must be stored to stay active. The shared_ptr lets _keepAlive hold these
    // together with the replaceable watches below, which have another type.
    auto keep = [target](Subscription subscription) {
        target->_keepAlive.push_back(std::make_shared<Subscription>(std::move(subscription)));
    };
    keep(container.listen(systemParamsProvider, refresh));
    keep(container.listen(sessionProvider, refresh));
    keep(container.listen(counterPermissionsProvider, refresh));
    keep(container.listen(visibleHeldSalesProvider, refresh));
    keep(container.listen(productEntryTablesProvider, refresh));
    // The picked product's stock and the cart's previewed code load later:
    // the view follows the cells of the current product and document.
    auto pickedWatch = std::make_shared<std::optional<Subscription>>();
    auto previewWatch = std::make_shared<std::optional<Subscription>>();
    auto previewFor = std::make_shared<QString>();
    ProviderContainer* c = &container;
    // The original is copied before the entry is overwritten; the wrapper would otherwise end up
    // calling itself.
    auto facts = target->_deps.refreshProductFacts;
    target->_deps.refreshProductFacts = [c, target, facts, pickedWatch](const QString& productId) {
        // The order matters: the old watch goes first, so the invalidation does not trigger it,
        // and the new one starts last, on the renewed cell. Only one product's stock is followed
        // at a time.
        pickedWatch->reset();
        if (facts) facts(productId);
        pickedWatch->emplace(c->listen(productBalanceProvider(productId), [target](auto&&...) { target->refresh(); }));
    };
    auto followPreview = [c, target, previewWatch, previewFor] {
        const QString id = target->cart().state().id;
        // The signal also comes for changes within the same document, such as a new line; those
        // keep the existing watch.
        if (id == *previewFor) return;
        *previewFor = id;
        // Released before the empty-id test, so a cart without an id does not go on following the
        // previous document's code.
        previewWatch->reset();
        if (id.isEmpty()) return;
        previewWatch->emplace(
            c->listen(nextInvoiceCodePreviewProvider(id), [target](auto&&...) { target->refresh(); }));
    };
    // Passing the state as context ends the connection when it is destroyed, so the lambda is not
    // run with a dangling target.
    QObject::connect(&target->cart(), &CurrentSale::changed, target, followPreview);
    // The cart may already hold a document whose change was signalled before the connection
    // existed, so the first watch is set by hand.
    followPreview();
    target->_keepAlive.push_back(pickedWatch);
    target->_keepAlive.push_back(previewWatch);
    // Runs last, so the first view is built with the subscriptions in place and a value that loads
    // afterwards still causes a rebuild.
    state->refresh();
    return state;
}

}  // namespace vyk
