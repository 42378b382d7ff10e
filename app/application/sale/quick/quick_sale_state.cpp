/*
 * Turns what the user does on the button-driven sale screen into changes of one shared cart, and
 * keeps the tab, search and quantity state that goes with it. Text from the product box runs
 * through tryAddScale, then resolveEntry, then allowStock, and reaches the cart in addChecked.
 * Looked-up and repeated documents pass mayReplaceCart before they are loaded. A flow that touches
 * the cart after a wait first takes a QPointer to this object, and often the document id, and
 * tests them afterwards. Outside services are optional hooks in _deps, each tested before it is
 * called.
 */
#include "application/sale/quick/quick_sale_state.h"

#include "application/sale/cart_replacement_question.h"
#include "application/sale/picked_customer.h"
#include "application/sale/sale_screen_menus.h"
#include "core/permissions.h"

#include <QHash>
#include <exception>

#include "application/sale/product_entry_tables.h"
#include "application/sale/repeat_invoice.h"
#include "application/sale/sale_completion.h"
#include "application/sale/sale_pay_flow.h"
#include "application/sale/sale_screen_neighbours.h"
#include "core/access_rules.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "core/session.h"
#include "domain/ids.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/sale/order_calculator.h"
#include "domain/search/customer_search.h"
#include "domain/search/vn_search_key.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// An absent code and an empty one are treated alike: the id stands in, so the messages have
// something to show for a document without a code.
QString quickDocumentLabel(const SaleDocument& document) {
    return document.code && !document.code->isEmpty() ? *document.code : document.id;
}

}  // namespace

QuickSaleState::QuickSaleState(CurrentSale& cart, Dependencies dependencies, QuickSaleHost& host, QObject* parent)
    : QObject(parent), _cart(&cart), _deps(std::move(dependencies)), _host(host) {
    // Cart changes come out as this object's own signal, so a listener needs only one connection.
    // Methods that touch nothing but the cart therefore emit nothing themselves.
    connect(&cart, &CurrentSale::changed, this, &QuickSaleState::changed);
}

QuickSaleState::~QuickSaleState() = default;

// The order of the tests matters: self comes first, so _host and _cart are not read once the
// object is gone. Pass the id copied before the wait; one read afterwards would match the cart
// trivially.
bool QuickSaleState::stillOn(const QPointer<QuickSaleState>& self, const QString& documentId) const {
    return self && _host.isShown() && _cart->state().id == documentId;
}

// Null when the hook is absent or has nothing to give, and the callers then do nothing. A caller
// keeps the returned pointer in its coroutine frame, which holds the object alive until the
// awaited step ends.
std::shared_ptr<SaleCompletion> QuickSaleState::completion() const {
    return _deps.sale.completion ? _deps.sale.completion() : nullptr;
}

// Never null: an empty set of hooks replaces a missing one. Callers may dereference the result at
// once but still have to test the single hook they want, as addCustomerShortcut does.
std::shared_ptr<SaleScreenNeighbours> QuickSaleState::neighbours() const {
    auto hooks = _deps.sale.neighbours ? _deps.sale.neighbours() : nullptr;
    return hooks ? hooks : std::make_shared<SaleScreenNeighbours>();
}

void QuickSaleState::started() {
    if (_host.isShown() && _deps.sale.rememberSaleMode) _deps.sale.rememberSaleMode(SaleMode::button);
}

// ---- top bar ----

void QuickSaleState::selectProducts() {
    _tab = PosTab::products;
    _openCategoryId.reset();
    _searchKey.clear();
    emit changed();
}

void QuickSaleState::selectCustomers() {
    if (_deps.reloadCustomers) _deps.reloadCustomers();
    _tab = PosTab::customers;
    _selectedCustomerGroup.reset();
    // The key is cleared before the box, so if emptying the box leads back to searchEdited, the
    // key already matches and no extra signal goes out.
    _searchKey.clear();
    _host.setSearchText(QString());
    emit changed();
}

void QuickSaleState::switchTab(PosTab tab) {
    if (_tab == tab) return;
    _tab = tab;
    emit changed();
}

void QuickSaleState::setView(PosView view) {
    _view = view;
    // Only the grid closes the open category; going back to the list keeps whatever is open.
    if (view == PosView::grid) _openCategoryId.reset();
    emit changed();
}

void QuickSaleState::toggleAutoMode() {
    _autoMode = !_autoMode;
    emit changed();
}

// The right is asked for only when there are lines to lose. Without a counterAction hook the cart
// is cleared unchecked, and an empty cart is cleared as well.
void QuickSaleState::newOrder() {
    // Clearing drops the lines as surely as "Reorder" does, so it needs the
    // same key; it asks no question.
    if (!_cart->state().details.empty() && _deps.sale.counterAction &&
        !_deps.sale.counterAction(_host, QStringLiteral("counter.void_draft")))
        return;
    _cart->clear();
}

void QuickSaleState::searchEdited(const QString& text) {
    // The folded keys are compared, not the raw texts, so an edit that folds to the same key does
    // not make the listeners filter again.
    const QString key = vnSearchKey(text);
    if (key == _searchKey) return;
    _searchKey = key;
    emit changed();
}

// The raw text is stored as typed, even when it is no number; manualAdd parses it only when a
// product is added.
void QuickSaleState::setQuantityText(const QString& text) {
    if (text == _quantityText) return;
    _quantityText = text;
    emit changed();
}

void QuickSaleState::openCategory(std::optional<QString> categoryId) {
    _openCategoryId = std::move(categoryId);
    emit changed();
}

void QuickSaleState::openCustomerGroup(std::optional<QString> group) {
    _selectedCustomerGroup = std::move(group);
    emit changed();
}

// ---- bottom bar and keys ----

bool QuickSaleState::typingInField() const {
    // A focused but blank search box does not count as typing, so Enter there still pays. In
    // another text field the caret alone blocks the shortcut, whatever the field holds.
    if (_host.searchFocused()) return !_host.searchText().trimmed().isEmpty();
    return _host.caretInTextField();
}

SalePayFlow QuickSaleState::payFlow() {
    SalePayFlowVariant variant;
    QPointer<QuickSaleState> self(this);
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure must outlive the waits inside it; hence the wrapper. False tells the pay flow
    // that no customer was set: the object is gone, the customer is locked, the picker was
    // cancelled or the sale changed meanwhile.
    variant.pickCustomer = keepClosureAlive([self]() -> QCoro::Task<bool> {
        if (!self) co_return false;
        auto steps = self->completion();
        if (!steps || self->_cart->isCustomerLocked()) co_return false;
        const QString documentId = self->_cart->state().id;
        const auto picked = co_await steps->showCustomerPicker(self->_host);
        if (!picked || !self || !self->stillOn(self, documentId)) co_return false;
        self->_cart->setCustomer(*picked);
        co_return true;
    });
    return SalePayFlow(_deps.sale.payServices ? _deps.sale.payServices() : SalePayServices{}, variant);
}

QCoro::Task<void> QuickSaleState::payShortcut() {
    if (typingInField()) co_return;
    // The flow is a local, so it lives in this coroutine's frame until the awaited payment has
    // ended.
    SalePayFlow flow = payFlow();
    co_await flow.payCurrentSale(_host);
}

QCoro::Task<void> QuickSaleState::payByLoanShortcut() {
    if (typingInField()) co_return;
    SalePayFlow flow = payFlow();
    co_await flow.payCurrentSale(_host, PaymentMethod::loan);
}

QCoro::Task<void> QuickSaleState::placeOrder() {
    if (auto steps = completion()) co_await steps->placeOrder(_host);
}

// An empty cart is cleared at once. With lines, the right is checked first and the question comes
// second, so a user without the right is never asked.
QCoro::Task<void> QuickSaleState::resetSale() {
    if (!_cart->state().details.empty()) {
        if (_deps.sale.counterAction && !_deps.sale.counterAction(_host, QStringLiteral("counter.void_draft")))
            co_return;
        // Copied before the question: a yes applies only to the sale it was asked about, and a
        // cart that has moved on to another document is left alone.
        const QString documentId = _cart->state().id;
        QPointer<QuickSaleState> self(this);
        const QString message =
            pickText("Xóa toàn bộ sản phẩm trong đơn hiện tại?", "Remove every product from the current sale?",
                     "Supprimer tous les produits de la vente en cours ?");
        const QString title = pickText("Đặt lại đơn?", "Reset the sale?", "Réinitialiser la vente ?");
        const QString yes = pickText("Đặt lại", "Reorder", "Recommander");
        const QString no = pickText("Hủy", "Cancel", "Annuler");
        const bool reset = co_await _host.confirm(message, title, yes, no);
        if (!reset || !stillOn(self, documentId)) co_return;
    }
    _cart->clear();
}

QCoro::Task<void> QuickSaleState::returnGoods() {
    if (auto steps = completion()) co_await steps->returnGoodsInline(_host);
}

QCoro::Task<void> QuickSaleState::finishSession() {
    if (auto steps = completion()) co_await steps->onFinishSessionPressed(_host);
}

QCoro::Task<void> QuickSaleState::holdShortcut() {
    if (_cart->state().details.empty()) co_return;
    auto steps = completion();
    if (!steps) co_return;
    // A full copy, because the live cart may change while the sale is being paused.
    const SaleDocument copy = _cart->state();
    const QString documentId = copy.id;
    QPointer<QuickSaleState> self(this);
    // Clears only while the cart still holds the sale that was handed over. That makes it harmless
    // to run late: once another document is in the cart it does nothing. It captures self and the
    // id by value, so it may also be called after this coroutine has ended.
    std::function<void()> clearIfStill = [self, documentId] {
        if (self && self->_cart->state().id == documentId) self->_cart->clear();
    };
    const bool paused = co_await steps->pauseSale(_host, copy, clearIfStill);
    // Only the object is checked here, not the screen. The paused sale must leave the cart even
    // when the screen is hidden by now, or it would be both held and open; the sheet below is what
    // needs the screen.
    if (!paused || !self) co_return;
    clearIfStill();
    if (!_host.isShown()) co_return;
    co_await _host.showHeldSalesSheet();
}

QCoro::Task<void> QuickSaleState::editInvoiceNoteShortcut() {
    const QString documentId = _cart->state().id;
    QPointer<QuickSaleState> self(this);
    const auto note = co_await _host.editInvoiceNote(_cart->state().invoiceNote);
    // No value means the dialog was cancelled and the old note stays. An empty text is still a
    // value and is passed on to the cart.
    if (!note || !stillOn(self, documentId)) co_return;
    _cart->setInvoiceNote(*note);
}

// The checks run from cheap to visible: lines in the cart, a completion object, the right to
// reduce, and only then the dialog.
QCoro::Task<void> QuickSaleState::invoiceDiscountShortcut() {
    if (_cart->state().details.empty()) co_return;
    auto steps = completion();
    if (!steps) co_return;
    if (_deps.sale.canApplyReduction && !_deps.sale.canApplyReduction(_host, true)) co_return;
    const SaleDocument& doc = _cart->state();
    // doc refers to the live cart state, which may hold another sale after the wait, so the id is
    // copied out for the later comparison.
    const QString documentId = doc.id;
    QPointer<QuickSaleState> self(this);
    const auto value = co_await steps->showDiscountDialog(_host, doc.reductionAmount, doc.reductionPercent, doc.totalAmount);
    if (!value || !stillOn(self, documentId)) co_return;
    _cart->updateInvoiceReduction(value->value, value->isPercent);
}

// Works on the customers tab only. The new customer goes to the sale that was open when the editor
// started; if the cart has changed by then, the sale is left as it is.
QCoro::Task<void> QuickSaleState::addCustomerShortcut() {
    if (_tab != PosTab::customers) co_return;
    const QString refusal = addCustomerRefusal();
    if (_deps.sale.ensurePermission && !_deps.sale.ensurePermission(_host, Permission::manageCustomers, refusal))
        co_return;
    auto hooks = neighbours();
    if (!hooks->customerEditor) co_return;
    const QString documentId = _cart->state().id;
    QPointer<QuickSaleState> self(this);
    const std::optional<QString> noGroup;
    const auto created = co_await hooks->customerEditor(_host, noGroup);
    if (!created || !stillOn(self, documentId)) co_return;
    _cart->setCustomer(pickedCustomerOf(*created, false));
}

QCoro::Task<void> QuickSaleState::lockScreen() {
    if (auto steps = completion()) co_await steps->showUnlockDialog(_host);
}

void QuickSaleState::minimize() {
    if (_deps.sale.minimizeWindow) _deps.sale.minimizeWindow();
}

QCoro::Task<void> QuickSaleState::runSync(bool full) {
    _host.showSnackBar(full ? pickText("Đang tải lại TOÀN BỘ dữ liệu...", "Re-downloading ALL data...",
                                       "Retéléchargement de TOUTES les données...")
                            : pickText("Đang đồng bộ dữ liệu...", "Syncing data...", "Synchronisation des données..."));
    if (!_deps.sale.syncAll) co_return;
    QPointer<QuickSaleState> self(this);
    QString summary;
    QString error;
    bool failed = false;
    // The outcome is kept in flags rather than handled in the handlers, so success and failure
    // share the same checks and the same message code below.
    try {
        summary = co_await _deps.sale.syncAll(full);
    } catch (const std::exception& e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        error = QStringLiteral("unknown error");
    }
    // Logged before the screen check, so a failure is recorded even if the user has left; only the
    // messages depend on the screen.
    if (failed) log::warn(log::tag::sale, QStringLiteral("master data sync failed"), error);
    if (!self || !_host.isShown()) co_return;
    // The progress message is taken down first so that the result replaces it.
    _host.hideSnackBar();
    _host.showSnackBar(failed ? pickText("Lỗi đồng bộ: ", "Sync error: ", "Erreur de synchronisation : ") + error
                              : pickText("Đồng bộ xong — ", "Sync done — ", "Synchronisation terminée — ") + summary);
}

// A missing hook means no here, unlike the counterAction checks, where a missing hook lets the
// action through.
bool QuickSaleState::canFullSync() const { return _deps.sale.can && _deps.sale.can(Permission::fullSync); }

bool QuickSaleState::canManage() const {
    if (!_deps.sale.can) return false;
    return _deps.sale.can(Permission::manageProducts) || _deps.sale.can(Permission::manageCustomers) ||
           _deps.sale.can(Permission::managePromotions);
}

// Shown while the store's parameters are not loaded; only loaded parameters with sellReturn off
// hide it. restaurantShown leans the other way and stays hidden without a session.
bool QuickSaleState::returnShown() const {
    const auto params = _deps.sale.params ? _deps.sale.params() : std::nullopt;
    return !params || params->sellReturn;
}

bool QuickSaleState::restaurantShown() const {
    const auto session = _deps.sale.session ? _deps.sale.session() : std::nullopt;
    return session && session->hasFnb();
}

bool QuickSaleState::endSessionShown() const {
    auto steps = completion();
    return steps && steps->showFinishSessionButton();
}

int QuickSaleState::heldCount() const {
    return _deps.sale.heldSales ? static_cast<int>(_deps.sale.heldSales().size()) : 0;
}

QString QuickSaleState::storeCodeText() const {
    const auto session = _deps.sale.session ? _deps.sale.session() : std::nullopt;
    const QString number = session ? session->accountNo : QString();
    return pickText("Mã cửa hàng: ", "Store code: ", "Code magasin: ") +
           (number.isEmpty() ? QStringLiteral("---") : number);
}

// Built anew on each call from the current dependencies. The routes capture the host pointer and
// not this object, so they stay usable as long as the host lives.
SaleScreenMenus QuickSaleState::menus() const {
    QuickSaleHost* host = &_host;
    return SaleScreenMenus(_deps.sale, SaleScreenRoutes{[host](const QString& location) { host->go(location); },
                                                        [host](const QString& location) { host->push(location); }});
}

std::vector<GearMenuEntry> QuickSaleState::gearEntries() const {
    return menus().gearEntries(GearMenuKind::pos);
}

QCoro::Task<void> QuickSaleState::runGear(QString value) {
    // The temporary from menus() lives until the end of the full expression, and so across the
    // whole wait.
    co_await menus().runGear(GearMenuKind::pos, value, _host);
}

std::vector<QuickAccessGroup> QuickSaleState::quickAccessGroupsNow() const {
    return menus().quickAccessGroups(QuickAccessInputs{.host = QuickAccessHost::buttonSale});
}

// Starts from the shared services and replaces the two lookups with this screen's openLookup:
// false for invoices, true for orders. Each hook tests self, because it may run after this object
// is gone.
QCoro::Task<void> QuickSaleState::runQuickAccess(QuickAccessAction action) {
    QuickAccessServices services = menus().quickAccessServices();
    QPointer<QuickSaleState> self(this);
    services.onInvoiceLookup = [self]() -> QCoro::Task<void> {
        if (self) co_await self->openLookup(false);
    };
    services.onOrderLookup = [self]() -> QCoro::Task<void> {
        if (self) co_await self->openLookup(true);
    };
    co_await runQuickAccessAction(action, _host, services);
}

// ---- repeat and lookups ----

QCoro::Task<bool> QuickSaleState::mayReplaceCart(QString incomingId) {
    if (!replacingCartLosesLines(_cart->state(), incomingId)) co_return true;
    const CartReplacementQuestion question = cartReplacementQuestion();
    const bool replace = co_await _host.confirm(question.message, question.title, question.yes, question.no);
    co_return replace;
}

// Builds a complete new sale beside the cart and loads it only at the end. Until then each early
// return, be it a cancelled lookup, a missing calculator or a vanished product, leaves the cart as
// it was.
QCoro::Task<void> QuickSaleState::reorder() {
    const SaleDocument current = _cart->state();
    if (current.customerId.trimmed().isEmpty()) {
        _host.showSnackBar(pickText("Chưa chọn khách hàng", "No customer selected", "Aucun client sélectionné"));
        co_return;
    }
    QPointer<QuickSaleState> self(this);
    const auto chosen = co_await _host.lookupDocument(false, current.customerId);
    if (!chosen || !self || !_host.isShown()) co_return;
    const SaleDocument source = *chosen;
    const auto session = _deps.sale.session ? _deps.sale.session() : std::nullopt;

    // Starts blank and takes only the account, store and customer fields from the old invoice,
    // with a new id, the present user and the present time. The code, the note and the totals are
    // not copied here; the lines are filled in below.
    SaleDocument target;
    target.id = genNextId(session ? session->accountNo : QString());
    target.accountId = source.accountId;
    target.accountNo = source.accountNo;
    target.locationId = source.locationId;
    target.storeId = source.storeId;
    target.customerId = source.customerId;
    target.customerCategoryId = source.customerCategoryId;
    target.customerName = source.customerName;
    target.customerCode = source.customerCode;
    target.customerPhone = source.customerPhone;
    target.customerAddress = source.customerAddress;
    if (session) {
        target.updUser = session->username;
        target.invoiceFullName = session->fullName.isEmpty() ? session->username : session->fullName;
    }
    target.updDttm = _deps.sale.clock ? _deps.sale.clock() : DateTime::now();

    QHash<QString, Product> products;
    // Without a session, a location or the hook the map stays empty, and findProduct then finds
    // nothing for any line.
    if (session && !session->locationId.isEmpty() && _deps.activeProducts) {
        for (Product& product : _deps.activeProducts(session->locationId)) {
            // The id is copied out first, because the product is handed over by move on the next
            // line.
            const QString id = product.productId;
            products.insert(id, std::move(product));
        }
    }
    if (!self || !_host.isShown()) co_return;

    // Units are read only for lines sold in something other than the product's default unit, once
    // per product. With product A in its default unit on one line and in a box on two more, the
    // first is skipped, the second adds A and the third finds it already listed. Products missing
    // from the map are skipped too.
    QStringList needUnits;
    for (const SaleLine& line : source.details) {
        const auto found = products.constFind(line.productId);
        if (found == products.cend() || line.productUnitId.isEmpty() ||
            line.productUnitId == found->defaultProductUnitId || needUnits.contains(line.productId))
            continue;
        needUnits << line.productId;
    }
    QHash<QString, ProductUnitProduct> units;
    for (const QString& productId : needUnits) {
        if (!_deps.sale.productUnits) break;
        // A failed read is logged and the loop goes on. That product's units are then absent from
        // the map, and findUnit returns nothing for its lines.
        try {
            const std::vector<ProductUnitProduct> read = co_await _deps.sale.productUnits(productId);
            // The key joins both ids, as in "p1|box", because a unit id alone would not tell two
            // products apart. findUnit has to build it in exactly the same way.
            for (const ProductUnitProduct& unit : read) units.insert(productId + QLatin1Char('|') + unit.unitId, unit);
        } catch (const std::exception& e) {
            log::warn(log::tag::http, QStringLiteral("product units load for reorder failed"),
                      QString::fromUtf8(e.what()));
        } catch (...) {
            log::warn(log::tag::http, QStringLiteral("product units load for reorder failed"));
        }
        // Tested within the loop, since the next round reads _deps again.
        if (!self) co_return;
    }
    if (!self || !_host.isShown()) co_return;

    auto calculator = _deps.calculator ? _deps.calculator() : nullptr;
    if (!calculator) co_return;
    // Both lookups hold references to local maps. They are used only in the call below, with no
    // wait in between, so the maps are still there.
    const RepeatProductLookup findProduct = [&products](const QString& productId) -> std::optional<Product> {
        const auto found = products.constFind(productId);
        if (found == products.cend()) return std::nullopt;
        return *found;
    };
    const RepeatUnitLookup findUnit = [&units](const SaleLine& line) -> std::optional<ProductUnitProduct> {
        const auto found = units.constFind(line.productId + QLatin1Char('|') + line.productUnitId);
        if (found == units.cend()) return std::nullopt;
        return *found;
    };
    // A returned value names what could not be found. The half-filled target is then dropped and
    // the cart has not been touched.
    if (const auto missing = fillRepeatInvoice(*calculator, target, source, sellWholesale(), findProduct, findUnit)) {
        _host.showSnackBar(
            pickText("Có sản phẩm trong hóa đơn cũ không còn tồn tại (", "A product of the old bill no longer exists (",
                     "Un produit de l'ancienne facture n'existe plus (") +
            *missing +
            pickText("). Không thể thực hiện thao tác.", "). Cannot reorder.", "). Impossible de recommander."));
        co_return;
    }
    // The totals follow from the lines, so this has to come after the filling and before the load.
    // The question comes last, so nobody is asked about a repeat that cannot be done.
    calculator->calculateAmounts(target);
    const bool replace = co_await mayReplaceCart(target.id);
    if (!replace || !self || !_host.isShown()) co_return;
    _cart->load(target, false);
    _tab = PosTab::products;
    emit changed();
    const QString code = quickDocumentLabel(source);
    _host.showSnackBar(appL10n().pick(QStringLiteral("Đã mua lại hóa đơn ") + code,
                                      QStringLiteral("Invoice ") + code + QStringLiteral(" reordered"),
                                      QStringLiteral("Facture ") + code + QStringLiteral(" recommandée")));
}

QCoro::Task<void> QuickSaleState::openLookup(bool orders) {
    QPointer<QuickSaleState> self(this);
    const auto chosen = co_await _host.lookupDocument(orders, QString());
    if (!chosen || !self || !_host.isShown()) co_return;
    SaleDocument document = *chosen;
    // An invoice is opened for editing only when it came from the invoice lookup, its code starts
    // with BL in either case, and it is not paused. So "bl0012" from the invoices gives true; the
    // same code from the orders, or a document without a code, gives false.
    const bool editing = !orders && document.code.value_or(QString()).toUpper().startsWith(QLatin1String("BL")) &&
                         !isPausedInvoice(document);
    // Taken from the document the user picked, before the conversion below may put another one in
    // its place.
    const QString label = quickDocumentLabel(document);
    if (isOrderDocument(document) && _deps.sale.invoiceFromOrder) {
        document = co_await _deps.sale.invoiceFromOrder(document);
        if (!self || !_host.isShown()) co_return;
    }
    const bool replace = co_await mayReplaceCart(document.id);
    if (!replace || !self || !_host.isShown()) co_return;
    _cart->load(document, editing);
    _host.showSnackBar(appL10n().pick(QStringLiteral("Đã mở ") + label, label + QStringLiteral(" opened"),
                                      label + QStringLiteral(" ouvert")));
}

// ---- customers tab ----

void QuickSaleState::pickCustomer(const Customer& customer) {
    _cart->setCustomer(pickedCustomerOf(customer));
    _tab = PosTab::products;
    emit changed();
}

// Follows openLookup for one customer's orders, but never loads as an edit, and returns to the
// products tab. The customer is taken by value, since a coroutine can outlive its caller's
// argument.
QCoro::Task<void> QuickSaleState::openCustomerPreOrders(Customer customer) {
    QPointer<QuickSaleState> self(this);
    const auto chosen = co_await _host.lookupDocument(true, customer.customerId);
    if (!chosen || !self || !_host.isShown()) co_return;
    SaleDocument document = *chosen;
    const QString label = quickDocumentLabel(document);
    if (isOrderDocument(document) && _deps.sale.invoiceFromOrder) {
        document = co_await _deps.sale.invoiceFromOrder(document);
        if (!self || !_host.isShown()) co_return;
    }
    const bool replace = co_await mayReplaceCart(document.id);
    if (!replace || !self || !_host.isShown()) co_return;
    _cart->load(document, false);
    _tab = PosTab::products;
    emit changed();
    _host.showSnackBar(appL10n().pick(QStringLiteral("Đã mở đơn đặt trước ") + label,
                                      QStringLiteral("Pre-order ") + label + QStringLiteral(" opened"),
                                      QStringLiteral("Commande réservée ") + label + QStringLiteral(" ouverte")));
}

// ---- catalogue and entry ----

bool QuickSaleState::addChecked(const QString& documentId, const QString& submitted, const Product& product,
                                bool wholesale, const Decimal& quantity, const std::optional<ProductUnitProduct>& unit,
                                const std::optional<Decimal>& priceOverride, bool resetQuantity) {
    // The stock was checked against this sale: another one in the cart now
    // does not get the line.
    if (_cart->state().id != documentId) return false;
    // The revision is how a refused addition is noticed: if it has not moved, the box, the key and
    // the quantity stay for another try.
    const std::uint64_t before = _cart->revision();
    _cart->addProduct(product, wholesale, quantity, unit, priceOverride);
    // A read-only cart (a sale being settled, a locked invoice) added nothing.
    if (_cart->revision() == before) return false;
    markSelected(product.productId);
    _searchKey.clear();
    if (resetQuantity) _quantityText = QStringLiteral("1");
    // A code scanned while the stock was checked stays in the box.
    if (_host.searchText() == submitted) _host.setSearchText(QString());
    // The key is rebuilt from whatever the box holds now. If "893" was submitted and "456" was
    // scanned during the check, the box keeps "456" and the key follows it; otherwise the box has
    // just been emptied.
    _searchKey = vnSearchKey(_host.searchText());
    emit changed();
    return true;
}

QCoro::Task<void> QuickSaleState::onSearchSubmit(QString text) {
    QPointer<QuickSaleState> self(this);
    // True also covers a scale label whose stock was refused, so such a text is not tried again as
    // a plain code.
    const bool scale = co_await tryAddScale(text);
    if (scale || !self) co_return;
    const auto entry = co_await resolveEntry(text);
    if (!entry || !self || !_host.isShown()) co_return;
    // Taken after the entry is resolved, so the line belongs to the sale open at this point; the
    // quantity question and the stock check are both measured against it.
    const QString documentId = _cart->state().id;
    Decimal quantity(1);
    if (!_autoMode) {
        const auto asked = co_await _host.askQuantity(entry->product.productName);
        if (!asked || !stillOn(self, documentId)) co_return;
        quantity = *asked;
    }
    // The stock is checked in base units while the cart gets the quantity as sold. Two boxes with
    // a factor of 12 are checked as 24 and added as 2 with their unit.
    const Decimal amount = entry->unit ? quantity * entry->unit->factor : quantity;
    const bool allowed = co_await allowStock(entry->product, amount);
    if (!allowed || !self) co_return;
    if (addChecked(documentId, text, entry->product, sellWholesale(), quantity, entry->unit, std::nullopt, false))
        _host.focusSearch();
}

QCoro::Task<bool> QuickSaleState::tryAddScale(QString text) {
    auto catalogue = _deps.sale.catalogue ? _deps.sale.catalogue() : nullptr;
    if (!catalogue) co_return false;
    const auto hit = catalogue->resolveScaleLabel(text.trimmed());
    if (!hit) co_return false;
    const QString documentId = _cart->state().id;
    QPointer<QuickSaleState> self(this);
    const bool allowed = co_await allowStock(hit->product, hit->quantity);
    // Still true: the text was recognised, and only the adding was refused.
    if (!allowed || !self) co_return true;
    // A price label always sells at its price, without wholesale pricing.
    const bool wholesale = hit->price ? false : sellWholesale();
    addChecked(documentId, text, hit->product, wholesale, hit->quantity, std::nullopt, hit->price, true);
    co_return true;
}

// The first step that hits wins. Without a catalogue the index is empty, but the unit barcode
// lookup still runs.
QCoro::Task<std::optional<ResolvedEntry>> QuickSaleState::resolveEntry(QString text) {
    auto catalogue = _deps.sale.catalogue ? _deps.sale.catalogue() : nullptr;
    const ProductSearchIndex index = catalogue ? catalogue->index() : ProductSearchIndex();
    if (auto product = index.matchExactCode(text)) co_return ResolvedEntry{std::move(*product)};
    if (_deps.sale.unitLookup && !text.trimmed().isEmpty()) {
        std::optional<UnitBarcodeHit> hit;
        try {
            hit = co_await _deps.sale.unitLookup(text, true);
        } catch (const std::exception& e) {
            log::warn(log::tag::sale, QStringLiteral("unit barcode lookup failed"), QString::fromUtf8(e.what()));
        }
        if (hit) co_return ResolvedEntry{hit->product, hit->unit};
    }
    const QString key = vnSearchKey(text.trimmed());
    if (key.isEmpty()) co_return std::nullopt;
    // Two are enough to decide: a single match is unique, a second already makes the text
    // ambiguous. No match and an ambiguous one both give no entry.
    const auto matches = index.matching(key, 2);
    if (matches.size() != 1) co_return std::nullopt;
    co_return ResolvedEntry{index.products()[matches.front()]};
}

QCoro::Task<void> QuickSaleState::manualAdd() {
    QPointer<QuickSaleState> self(this);
    const QString key = _searchKey;
    // Kept beside the key because addChecked compares against the raw box text; the folded key
    // could differ from it and the box would not be emptied.
    const QString boxText = _host.searchText();
    const bool scale = co_await tryAddScale(key);
    if (scale || !self) co_return;
    const auto entry = co_await resolveEntry(key);
    if (!self || !_host.isShown()) co_return;
    if (!entry) {
        _host.showSnackBar(pickText("Nhập mã/tên sản phẩm rồi bấm Thêm", "Type a product code or name, then press Add",
                                    "Saisissez le code ou le nom du produit puis appuyez sur Ajouter"));
        co_return;
    }
    const auto typed = Decimal::tryParse(_quantityText.trimmed());
    // A blank or unreadable quantity counts as 1.
    const Decimal quantity = typed ? *typed : Decimal(1);
    const QString documentId = _cart->state().id;
    const Decimal amount = entry->unit ? quantity * entry->unit->factor : quantity;
    const bool allowed = co_await allowStock(entry->product, amount);
    if (!allowed || !self) co_return;
    addChecked(documentId, boxText, entry->product, sellWholesale(), quantity, entry->unit, std::nullopt, true);
}

// Unlike addChecked, this leaves the box, the search key, the typed quantity and the marked row
// alone; addAndSelect does the marking afterwards.
QCoro::Task<bool> QuickSaleState::addWithUnit(Product product, Decimal quantity,
                                              std::optional<ProductUnitProduct> unit) {
    const Decimal amount = unit ? quantity * unit->factor : quantity;
    const QString documentId = _cart->state().id;
    QPointer<QuickSaleState> self(this);
    const bool allowed = co_await allowStock(product, amount);
    if (!allowed || !self || _cart->state().id != documentId) co_return false;
    const std::uint64_t before = _cart->revision();
    _cart->addProduct(product, sellWholesale(), quantity, unit);
    co_return _cart->revision() != before;
}

QCoro::Task<void> QuickSaleState::addAndSelect(Product product) {
    QPointer<QuickSaleState> self(this);
    const bool added = co_await addWithUnit(product);
    if (added && self) markSelected(product.productId);
}

// True when the hook is absent or reports nothing blocking. Otherwise the hook's value is shown as
// the remaining stock and the answer is false, even if the screen is hidden and no message
// appears.
QCoro::Task<bool> QuickSaleState::allowStock(Product product, Decimal amount) {
    if (!_deps.sale.stockBlocking) co_return true;
    // Goods on a return bill come back, so the sign turns: an amount of 3 is checked as -3.
    const Decimal delta = _cart->state().isReturnBill() ? -amount : amount;
    // Set only while an existing invoice is edited: the quantity of this product the original
    // already held. It stays empty for a new sale, which has no earlier quantity to account for.
    std::optional<Decimal> alreadyDeducted;
    if (_cart->isEditing()) alreadyDeducted = _cart->editingOriginalBaseOf(product.productId);
    // Copied so that the check works on a fixed set of lines while the cart may change during the
    // wait.
    const std::vector<SaleLine> lines = _cart->state().details;
    QPointer<QuickSaleState> self(this);
    const auto blocking = co_await _deps.sale.stockBlocking(product, lines, delta, alreadyDeducted);
    if (!blocking) co_return true;
    if (self && _host.isShown()) {
        _host.showSnackBar(pickText("Không đủ tồn: ", "Not enough stock: ", "Stock insuffisant: ") +
                           product.productName + pickText(" (còn ", " (", " (il reste ") + plainAmount(*blocking) +
                           pickText(")", " left)", ")"));
    }
    co_return false;
}

void QuickSaleState::markSelected(const QString& productId) {
    _selectedProductId = productId;
    if (_deps.sale.refreshProductFacts) _deps.sale.refreshProductFacts(productId);
    emit changed();
}

// Without a session an empty viewer is judged, and without loaded parameters the store's rule
// counts as allowing.
bool QuickSaleState::canEditProduct() const {
    const auto session = _deps.sale.session ? _deps.sale.session() : std::nullopt;
    const LookupViewer viewer = session ? session->lookupViewer() : LookupViewer{};
    const auto params = _deps.sale.params ? _deps.sale.params() : std::nullopt;
    return canSaleEditProduct(viewer, params ? params->saleEditProduct : true);
}

QCoro::Task<void> QuickSaleState::editProduct(Product product) {
    // The row is marked before the right is checked, so it ends up selected even when the edit is
    // refused.
    markSelected(product.productId);
    // The column may have been drawn before the user or the store's rule
    // changed: the action checks again.
    if (!canEditProduct()) {
        _host.showSnackBar(pickText("Bạn không có quyền sửa hàng hoá", "You are not allowed to edit products",
                                    "Vous n'êtes pas autorisé à modifier les articles"));
        co_return;
    }
    co_await _host.editProduct(std::move(product));
}

// Needs the store's setting, a customer on the sale and a yes from the hook; anything missing
// means retail. The entry flows call it after the stock check, so a customer chosen during that
// wait already counts.
bool QuickSaleState::sellWholesale() const {
    const auto params = _deps.sale.params ? _deps.sale.params() : std::nullopt;
    if (!params || !params->sellWholesale) return false;
    const QString& customerId = _cart->state().customerId;
    if (customerId.isEmpty()) return false;
    return _deps.sale.isWholesaleCustomer && _deps.sale.isWholesaleCustomer(customerId);
}

}  // namespace vyk
