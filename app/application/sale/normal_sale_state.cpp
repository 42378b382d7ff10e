/*
 * Runs the sale screen's logic apart from its widgets, turning entry, customer, line, payment and
 * look-up actions into operations on the cart. A change in the cart comes back through its signal
 * to cartChanged(), and refresh() then gathers cart, entry fields and dependency answers into one
 * view and emits changed(). Flows that wait for a dialog or a look-up hold a guarded pointer to
 * the state, and those that write to the current sale also compare the document id before doing
 * so. Product entry adds a pick counter, so a slow stock check cannot wipe a newer pick.
 * Dependencies are functions that may be empty, in which case the step is skipped or a default is
 * used.
 */
#include "application/sale/normal_sale_state.h"

#include "application/sale/cart_replacement_question.h"
#include "application/sale/picked_customer.h"
#include "application/sale/sale_screen_menus.h"
#include "core/permissions.h"

#include <exception>

#include "application/pay/dialogs/salesperson_choices.h"
#include "application/sale/product_entry_tables.h"
#include "application/sale/sale_completion.h"
#include "application/sale/sale_screen_neighbours.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "domain/log.h"
#include "domain/search/customer_search.h"
#include "domain/sale/order_calculator.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

}  // namespace

/// Builds the view once for the changes made while it lives.
class NormalSaleRefreshBatch {
public:
    // A count and not a flag, so batches can nest: an inner one ending leaves the outer one still
    // holding the view.
    explicit NormalSaleRefreshBatch(NormalSaleState& state) : _state(state) { ++_state._refreshHeld; }
    ~NormalSaleRefreshBatch() {
        // The count drops before refresh() runs, since refresh() would otherwise see itself held
        // and only set the pending flag again. Nothing is built when no refresh was asked for
        // during the batch.
        if (--_state._refreshHeld == 0 && _state._refreshPending) _state.refresh();
    }
    // A copy would lower the count a second time without having raised it.
    NormalSaleRefreshBatch(const NormalSaleRefreshBatch&) = delete;
    NormalSaleRefreshBatch& operator=(const NormalSaleRefreshBatch&) = delete;

private:
    // A plain reference, so the state has to outlive the batch. Both users create the batch after
    // their last co_await, which means no wait can fall inside its lifetime.
    NormalSaleState& _state;
};

NormalSaleState::NormalSaleState(CurrentSale& cart, Dependencies dependencies, NormalSaleHost& host, bool orderMode,
                                 QObject* parent)
    : QObject(parent), _cart(&cart), _deps(std::move(dependencies)), _host(host), _orderMode(orderMode) {
    // The return flag and the customer id are read from the cart before the signal is connected.
    // The first cartChanged() then compares against real values and does not take an ordinary
    // change for a switch of bill kind or customer.
    _wasReturnBill = cart.state().isReturnBill();
    _qtyText = defaultQtyText();
    _balanceCustomerId = cart.state().customerId;
    connect(&cart, &CurrentSale::changed, this, &NormalSaleState::cartChanged);
    // Gives view() a built value before the cart has sent any signal.
    refresh();
}

NormalSaleState::~NormalSaleState() = default;

// Return bills are entered with negative quantities, so the field starts at -1 there. add() turns
// the sign round again before the cart gets the number.
QString NormalSaleState::defaultQtyText() const {
    return _cart->state().isReturnBill() ? QStringLiteral("-1") : QStringLiteral("1");
}

DateTime NormalSaleState::now() const { return _deps.clock ? _deps.clock() : DateTime::now(); }

// Asked for afresh on each use and not stored. The result may be null, so callers test it before
// running a step.
std::shared_ptr<SaleCompletion> NormalSaleState::completion() const {
    return _deps.completion ? _deps.completion() : nullptr;
}

// Does not return null: an empty set of hooks stands in, and callers need to test only the single
// hook they want.
std::shared_ptr<SaleScreenNeighbours> NormalSaleState::neighbours() const {
    auto hooks = _deps.neighbours ? _deps.neighbours() : nullptr;
    return hooks ? hooks : std::make_shared<SaleScreenNeighbours>();
}

bool NormalSaleState::stillOn(const QPointer<NormalSaleState>& self, const QString& documentId) const {
    // The order of the tests matters. self goes first because _host and _cart belong to the state,
    // and may be read only once it is known to be alive.
    return self && _host.isShown() && _cart->state().id == documentId;
}

// Returns a copy, so a dialog can keep showing the line's name and price while the cart changes
// underneath it. None means the line is no longer in the cart.
std::optional<SaleLine> NormalSaleState::lineOf(const QString& lineId) const {
    for (const SaleLine& line : _cart->state().details)
        if (line.id == lineId) return line;
    return std::nullopt;
}

void NormalSaleState::cartChanged() {
    const SaleDocument& doc = _cart->state();
    const bool returnBill = doc.isReturnBill();
    // Only a switch between sale and return replaces the quantity text, for example from 1 to -1.
    // Any other cart change leaves what the cashier has typed.
    if (returnBill != _wasReturnBill) {
        _wasReturnBill = returnBill;
        _qtyText = defaultQtyText();
    }
    // Whatever changed the customer (a pick, a new customer, a loaded
    // document, the rule gate), the debt shown was the previous customer's.
    if (doc.customerId != _balanceCustomerId) {
        _balanceCustomerId = doc.customerId;
        _balance.reset();
    }
    refresh();
}

QString NormalSaleState::stockTextOf() const {
    if (!_picked) return {};
    return _deps.stockText ? _deps.stockText(*_picked, _unit) : pickText("N/A", "N/A", "N/D");
}

void NormalSaleState::refresh() {
    // Inside a batch the request is only noted; the batch's destructor comes back here once the
    // count is zero.
    if (_refreshHeld > 0) {
        _refreshPending = true;
        return;
    }
    // Cleared before the view is built and announced, so a request noted by a listener of
    // changed() is not lost.
    _refreshPending = false;
    NormalSaleViewInputs in;
    const SaleDocument& doc = _cart->state();
    // A pointer to the document and not a copy, so these inputs are good only within this call.
    in.document = &doc;
    in.editing = _cart->isEditing();
    in.savedInvoiceLocked = _cart->isSavedInvoiceLocked();
    in.orderMode = _orderMode;
    in.autoMode = _auto;
    in.picked = _picked;
    in.units = _units;
    in.unit = _unit;
    in.quantityText = _qtyText;
    in.balance = _balance;
    in.params = _deps.params ? _deps.params() : std::nullopt;
    in.session = _deps.session ? _deps.session() : std::nullopt;
    in.now = now();
    if (_deps.invoiceCodePreview) in.invoiceCodePreview = _deps.invoiceCodePreview(doc.id);
    if (_picked) {
        // Uses the same wholesale rule as add(), so the entry shows the price on the basis it will
        // be added with. A price read from a scale label then replaces the computed one.
        in.pickedPrice = OrderCalculator::sellingPrice(*_picked, _unit, _priceOverride ? false : sellWholesale());
        if (_priceOverride) in.pickedPrice = *_priceOverride;
        in.stockText = stockTextOf();
        if (_deps.productPromotion) {
            const ReductionPromotion promotion = _deps.productPromotion(_picked->productId, doc.customerCategoryId);
            // A percentage above zero wins over a fixed amount. Without one the amount is shown,
            // even when it is zero.
            in.reductionText = promotion.percent > Decimal(0) ? plainAmount(promotion.percent) + QStringLiteral("%")
                                                               : fmtMoney(promotion.amount);
        }
    }
    if (auto steps = completion()) in.endSessionShown = steps->showFinishSessionButton();
    if (_deps.heldSales) in.heldSales = _deps.heldSales();
    // The new view is in place before the signal goes out, because listeners read it through
    // view().
    _view = normalSaleView(in);
    emit changed();
}

void NormalSaleState::started() {
    if (!_host.isShown()) return;
    if (_deps.rememberSaleMode) _deps.rememberSaleMode(_orderMode ? SaleMode::order : SaleMode::normal);
}

// ---- product entry ----

void NormalSaleState::setQuantityText(const QString& text) {
    // Setting the same text again stops here, so a field that echoes its own value causes no
    // rebuild and no further signal.
    if (text == _qtyText) return;
    _qtyText = text;
    refresh();
}

void NormalSaleState::chooseUnit(int index) {
    // The list may have been emptied or replaced since the index was taken, so it is checked
    // against the current units. With unit ids A, B, A, index 2 passes the check and resolves to
    // the entry at index 0.
    if (index < 0 || index >= static_cast<int>(_units.size())) return;
    // A unit is known by its id: of a product that lists one id twice, the
    // first is the one shown and sold.
    _unit = initialUnitFor(_units, _units[static_cast<std::size_t>(index)].unitId);
    refresh();
}

QCoro::Task<void> NormalSaleState::productChosen(Product product, std::optional<ProductUnitProduct> unit) {
    if (_auto) {
        co_await add(product, unit);
    } else {
        selectForEntry(product, std::nullopt, std::nullopt, unit);
    }
}

// Tries the text in a fixed order: scale label, exact code or name in the catalogue, then the unit
// look-up. The first hit decides, and in Auto mode it goes to the cart while otherwise it fills
// the entry fields. False means the text was not taken.
QCoro::Task<bool> NormalSaleState::submitSearchText(QString text) {
    auto catalogue = _deps.catalogue ? _deps.catalogue() : nullptr;
    QPointer<NormalSaleState> self(this);
    if (catalogue) {
        if (const auto hit = catalogue->resolveScaleLabel(text.trimmed())) {
            if (!_auto) {
                // Without Auto the label only fills the entry: its quantity becomes the field's
                // text and its price the override that add() picks up later.
                selectForEntry(hit->product, hit->quantity, hit->price);
                co_return true;
            }
            const Decimal q = hit->quantity;
            const bool returnBill = _cart->state().isReturnBill();
            const QString documentId = _cart->state().id;
            // Read before the wait. A different value afterwards means a product was picked or the
            // entry was reset meanwhile, and the entry is then left as it is.
            const std::uint64_t pick = _pickSerial;
            // For a return the stock check gets the negative amount while the cart gets the
            // positive one: a label of 0.5 is checked as -0.5 and added as 0.5. add() ends with
            // the same signs for its default of -1.
            const Decimal checked = returnBill ? -q : q;
            const bool allowed = co_await allowStock(hit->product, checked);
            if (!self) co_return true;
            if (!allowed) {
                if (_host.isShown()) _host.focusSearch();
                // A refusal still counts as taken: the text was a valid label, and returning false
                // would tell the caller that nothing matched.
                co_return true;
            }
            // The label was read for this sale: another one in the cart now
            // does not get it.
            if (_cart->state().id != documentId) co_return true;
            NormalSaleRefreshBatch once(*this);
            // A price on the label is final, so the wholesale rule is not applied on top of it.
            // The label's quantity is passed without a unit.
            _cart->addProduct(hit->product, hit->price ? false : sellWholesale(), q, std::nullopt, hit->price);
            if (_pickSerial == pick) resetProductInformation();
            co_return true;
        }
        if (text.trimmed().isEmpty()) co_return false;
        if (const auto product = catalogue->exactCodeOrName(text)) {
            if (_auto) {
                const std::optional<ProductUnitProduct> noUnit;
                co_await add(*product, noUnit);
            } else {
                selectForEntry(*product);
            }
            co_return true;
        }
    } else if (text.trimmed().isEmpty()) {
        co_return false;
    }
    if (!_deps.unitLookup) co_return false;
    // The second argument allows the look-up to ask the server, so this can take a while. The
    // result is dropped if the screen has gone in the meantime.
    const auto hit = co_await _deps.unitLookup(text, true);
    if (!hit || !self || !_host.isShown()) co_return false;
    if (_auto) {
        co_await add(hit->product, hit->unit);
    } else {
        selectForEntry(hit->product, std::nullopt, std::nullopt, hit->unit);
    }
    co_return true;
}

void NormalSaleState::selectForEntry(const Product& product, std::optional<Decimal> quantity,
                                     std::optional<Decimal> priceOverride, std::optional<ProductUnitProduct> unit) {
    // Marks earlier work as stale: an add still waiting for its stock check will see the new
    // number and not clear this pick.
    ++_pickSerial;
    _picked = product;
    _priceOverride = priceOverride;
    // The old units belong to the previous product. Until the new list arrives there is no unit,
    // and add() then counts the typed quantity as base quantity.
    _units.clear();
    _unit.reset();
    _qtyText = quantity ? plainAmount(*quantity) : defaultQtyText();
    // Has to come before refresh() and the unit load, since both read the facts that are marked
    // stale here.
    if (_deps.refreshProductFacts) _deps.refreshProductFacts(product.productId);
    refresh();
    // Started but not awaited. A QCoro task begins at once and goes on after its handle is
    // dropped, so the quantity field gets the focus without waiting for the units.
    loadUnitsForPicked(product, unit);
    _host.focusQuantity();
}

QCoro::Task<void> NormalSaleState::loadUnitsForPicked(Product product, std::optional<ProductUnitProduct> unit) {
    QPointer<NormalSaleState> self(this);
    std::vector<ProductUnitProduct> units;
    try {
        if (_deps.productUnits) units = co_await _deps.productUnits(product.productId);
    } catch (const std::exception& e) {
        log::warn(log::tag::sale, QStringLiteral("product units load failed"), QString::fromUtf8(e.what()));
        // A failed load is treated as a product without units, so it can still be sold by its base
        // quantity.
        units.clear();
    }
    // An answer is used only while the same product is still picked; one for an earlier pick would
    // put foreign units under the current product.
    if (!self || !_host.isShown() || !_picked || _picked->productId != product.productId) co_return;
    if (unit) {
        bool listed = false;
        for (const auto& u : units) listed = listed || u.unitId == unit->unitId;
        // A scanned unit that the list lacks is put in front, because initialUnitFor() can only
        // select a unit that is in the list.
        if (!listed) units.insert(units.begin(), *unit);
    }
    // The scanned unit goes before the product's default. If the wanted id is not listed, no unit
    // is selected and the first one is not taken in its place.
    const QString wanted = unit ? unit->unitId : product.defaultProductUnitId;
    _units = std::move(units);
    _unit = initialUnitFor(_units, wanted);
    refresh();
}

std::optional<ProductUnitProduct> NormalSaleState::initialUnitFor(const std::vector<ProductUnitProduct>& units,
                                                                  const QString& unitId) {
    for (const auto& unit : units)
        if (unit.unitId == unitId) return unit;
    return std::nullopt;
}

QCoro::Task<void> NormalSaleState::addPicked() {
    if (_auto || !_picked) co_return;
    // add() takes its arguments by value, so the reset at its end can clear _picked and _unit
    // without touching the product being added.
    co_await add(*_picked, _unit);
}

// Works out the quantity, checks stock in base units, then adds the line and empties the entry.
// The sale, the pick and the price override are noted before the wait, since all three can change
// during it.
QCoro::Task<void> NormalSaleState::add(Product product, std::optional<ProductUnitProduct> unit) {
    const bool returnBill = _cart->state().isReturnBill();
    Decimal quantity(1);
    if (_auto) {
        quantity = returnBill ? Decimal(-1) : Decimal(1);
    } else {
        const auto typed = Decimal::tryParse(_qtyText.trimmed());
        // Text that is not a number counts as one piece, or minus one on a return bill. Auto mode
        // does not read the field at all.
        quantity = typed ? *typed : (returnBill ? Decimal(-1) : Decimal(1));
    }
    if (returnBill && quantity.isZero()) co_return;
    // Stock is checked in base units while the cart gets the quantity as entered along with its
    // unit. Two of a unit with factor 12 are checked as 24 and added as 2.
    const Decimal base = unit ? quantity * unit->factor : quantity;
    const QString documentId = _cart->state().id;
    const std::uint64_t pick = _pickSerial;
    const std::optional<Decimal> priceOverride = _priceOverride;
    QPointer<NormalSaleState> self(this);
    const bool allowed = co_await allowStock(product, base);
    // allowStock() has already told the cashier why, so a refusal ends quietly here. The entry
    // keeps its product and quantity, which can then be corrected.
    if (!allowed || !self) co_return;
    // The stock was checked against this sale: a cart that moved on to
    // another sale meanwhile does not get the line.
    if (_cart->state().id != documentId) co_return;
    // Worked out after the wait, so it follows the customer the cart has now and not the one it
    // had when the add began.
    const bool wholesale = priceOverride ? false : sellWholesale();
    // The cart change and the entry reset below both lead to a refresh; held together they give
    // one view, with no state in between where the line is added but the entry still full.
    NormalSaleRefreshBatch once(*this);
    // On a return bill the sign is turned: the default -1 is handed over as 1.
    _cart->addProduct(product, wholesale, returnBill ? -quantity : quantity, unit, priceOverride);
    // A product picked while the stock was checked stays picked.
    if (_pickSerial == pick) resetProductInformation();
}

// True when the add may go on, which includes the case where no stock check is wired. A refusal is
// reported to the cashier here, so callers show nothing themselves.
QCoro::Task<bool> NormalSaleState::allowStock(Product product, Decimal baseQuantity) {
    if (!_deps.stockBlocking) co_return true;
    std::optional<Decimal> alreadyDeducted;
    // While a saved invoice is edited, the product's original base quantity goes along, so the
    // check can allow for goods that invoice already accounts for.
    if (_cart->isEditing()) alreadyDeducted = _cart->editingOriginalBaseOf(product.productId);
    const std::vector<SaleLine> lines = _cart->state().details;
    QPointer<NormalSaleState> self(this);
    const auto blocking = co_await _deps.stockBlocking(product, lines, baseQuantity, alreadyDeducted);
    // The optional is tested and not the number in it: a remaining balance of 0 still refuses the
    // add.
    if (!blocking) co_return true;
    if (self && _host.isShown()) {
        _host.showSnackBar(pickText("Không đủ tồn: ", "Not enough stock: ", "Stock insuffisant : ") +
                           product.productName + pickText(" (còn ", " (", " (") + plainAmount(*blocking) +
                           pickText(")", " left)", " restant)"));
    }
    co_return false;
}

// Needs the system setting, a customer on the sale and that customer's wholesale flag. If any of
// them is absent the price is retail.
bool NormalSaleState::sellWholesale() const {
    const auto params = _deps.params ? _deps.params() : std::nullopt;
    if (!params || !params->sellWholesale) return false;
    const QString& customerId = _cart->state().customerId;
    if (customerId.isEmpty()) return false;
    return _deps.isWholesaleCustomer && _deps.isWholesaleCustomer(customerId);
}

void NormalSaleState::resetProductInformation() {
    // A reset counts as a change of pick too, so an add still waiting does not clear what is
    // entered afterwards.
    ++_pickSerial;
    _host.setSearchText(QString());
    _picked.reset();
    _priceOverride.reset();
    _units.clear();
    _unit.reset();
    _qtyText = defaultQtyText();
    refresh();
    _host.focusSearch();
}

void NormalSaleState::toggleAuto(std::optional<bool> value) {
    // A given value sets the mode and none flips it. The entry is emptied either way, because a
    // picked product has no use in Auto mode, where addPicked() does nothing.
    _auto = value ? *value : !_auto;
    resetProductInformation();
}

// ---- customer, lines and invoice ----

QCoro::Task<void> NormalSaleState::pickCustomer() { co_await pickCustomerForRules(); }

// True only after the customer has been put on the sale. A locked customer, a cancelled picker or
// a cart that moved on all give false, and the pay flow uses this answer to decide whether it can
// continue.
QCoro::Task<bool> NormalSaleState::pickCustomerForRules() {
    auto steps = completion();
    if (!steps || _cart->isCustomerLocked()) co_return false;
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    const auto picked = co_await steps->showCustomerPicker(_host);
    if (!picked || !stillOn(self, documentId)) co_return false;
    _cart->setCustomer(*picked);
    // Not awaited, so the caller continues while the debt is fetched. The old balance is already
    // gone by then, as loadBalance() clears it before its first wait.
    loadBalance(picked->customerId);
    co_return true;
}

QCoro::Task<void> NormalSaleState::loadBalance(QString customerId) {
    _balance.reset();
    // Taken from the cart and not from the argument, so the next cartChanged() does not see a
    // difference and discard the balance being loaded.
    _balanceCustomerId = _cart->state().customerId;
    refresh();
    const auto session = _deps.session ? _deps.session() : std::nullopt;
    // With no customer, session or balance service the balance stays empty, which debtLookup()
    // reports as no data.
    if (customerId.isEmpty() || !session || !_deps.customerBalance) co_return;
    QPointer<NormalSaleState> self(this);
    std::optional<CustomerBalance> answer;
    try {
        answer = co_await _deps.customerBalance(customerId);
    } catch (const std::exception& e) {
        log::warn(log::tag::sale, QStringLiteral("customer balance load failed"), QString::fromUtf8(e.what()));
        co_return;
    } catch (...) {
        log::warn(log::tag::sale, QStringLiteral("customer balance load failed"));
        co_return;
    }
    // An answer for a customer the cart no longer has is dropped.
    if (!self || !_host.isShown() || _cart->state().customerId != customerId) co_return;
    _balance = answer ? std::optional<Decimal>(answer->netDebt()) : std::nullopt;
    _balanceCustomerId = customerId;
    refresh();
}

void NormalSaleState::clearCustomer() {
    _cart->setCustomer(CurrentSale::CustomerChoice{});
    _balance.reset();
    refresh();
}

QCoro::Task<void> NormalSaleState::addCustomer() {
    if (_cart->isCustomerLocked()) co_return;
    // The same right as the picker's "Add new": a cashier may pick customers
    // but not create them.
    const QString refusal = addCustomerRefusal();
    // Asked before the editor opens, so nobody fills in a customer they may not save. Where no
    // permission check is wired the editor opens directly.
    if (_deps.ensurePermission && !_deps.ensurePermission(_host, Permission::manageCustomers, refusal)) co_return;
    auto hooks = neighbours();
    if (!hooks->customerEditor) co_return;
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    const std::optional<QString> noGroup;
    const auto created = co_await hooks->customerEditor(_host, noGroup);
    // If the sale has changed while the editor was open, the new customer is not put on the cart
    // that is there now.
    if (!created || !stillOn(self, documentId)) co_return;
    _cart->setCustomer(pickedCustomerOf(*created, false));
}

// Shows the balance already held and starts no request of its own.
void NormalSaleState::debtLookup() {
    _host.showSnackBar(
        _balance ? pickText("Công nợ/Số dư: ", "Debt/Balance: ", "Dette/Solde : ") + fmtMoney(*_balance)
                 : pickText("Chưa có dữ liệu công nợ", "No balance data yet", "Pas encore de données de solde"));
}

void NormalSaleState::removeLine(const QString& lineId) { _cart->removeLine(lineId); }

QCoro::Task<void> NormalSaleState::editLine(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    co_await steps->editCartLine(_host, *line);
}

// The common way for typed and stepped quantities, so both pass the same stock check. Without that
// check there is no wait, and the quantity is set at once.
QCoro::Task<void> NormalSaleState::setLineQuantity(QString lineId, Decimal quantity) {
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    if (_deps.lineInStock) {
        const bool allowed = co_await _deps.lineInStock(_host, lineId, quantity);
        if (!allowed || !stillOn(self, documentId)) co_return;
    }
    _cart->setLineQuantity(lineId, quantity);
}

QCoro::Task<void> NormalSaleState::stepLine(QString lineId, int delta) {
    const auto line = lineOf(lineId);
    if (!line) co_return;
    // A delta of -1 on a quantity of 3 asks for 2. The result goes through setLineQuantity(), so
    // stepping up can be refused for lack of stock.
    const Decimal next = line->quantity + Decimal(delta);
    co_await setLineQuantity(lineId, next);
}

QCoro::Task<void> NormalSaleState::editLineQuantity(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    const auto quantity =
        co_await steps->showLineQuantityDialog(_host, line->quantity, line->productName, line->quantity.isNegative());
    if (!quantity || !stillOn(self, documentId)) co_return;
    // setLineQuantity() notes the document again for its own wait; the test above covers only the
    // time the dialog was open.
    co_await setLineQuantity(lineId, *quantity);
}

QCoro::Task<void> NormalSaleState::editLineDiscount(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    // The right is asked for before the dialog opens. False stands for a line discount and
    // editInvoiceDiscount() passes true.
    if (_deps.canApplyReduction && !_deps.canApplyReduction(_host, false)) co_return;
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    const QString title = pickText("Giảm giá: ", "Discount: ", "Remise: ") + line->productName;
    const auto value =
        co_await steps->showKeypadDiscountDialog(_host, title, line->reductionPrice, line->reductionPercent,
                                        line->productPrice);
    if (!value || !stillOn(self, documentId)) co_return;
    // The number and its kind travel together: a value of 10 is ten percent or an amount of 10
    // depending on isPercent.
    _cart->updateLineReduction(lineId, value->value, value->isPercent);
}

QCoro::Task<void> NormalSaleState::editLineNote(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    const auto note = co_await steps->showLineNoteDialog(_host, *line);
    if (!note || !stillOn(self, documentId)) co_return;
    _cart->setLineNote(lineId, *note);
}

QCoro::Task<void> NormalSaleState::editLinePrice(QString lineId) {
    const auto line = lineOf(lineId);
    auto steps = completion();
    if (!line || !steps) co_return;
    if (_deps.canEditPrice && !_deps.canEditPrice(_host)) co_return;
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    const auto price = co_await steps->showPriceDialog(_host, line->productPrice, line->productName);
    if (!price || !stillOn(self, documentId)) co_return;
    _cart->updateLinePrice(lineId, *price);
}

QCoro::Task<void> NormalSaleState::editNote() {
    const QString documentId = _cart->state().id;
    QPointer<NormalSaleState> self(this);
    const auto note = co_await _host.editInvoiceNote(_cart->state().invoiceNote);
    // Tests whether there is an answer, not whether it has text: an emptied note is stored, and
    // only a cancelled dialog leaves the old one.
    if (!note || !stillOn(self, documentId)) co_return;
    _cart->setInvoiceNote(*note);
}

QCoro::Task<void> NormalSaleState::editInvoiceSurcharge() {
    auto steps = completion();
    if (!steps) co_return;
    const SaleDocument& doc = _cart->state();
    // Copied out of the document, because the comparison after the wait needs the id as it was
    // when the dialog opened.
    const QString documentId = doc.id;
    QPointer<NormalSaleState> self(this);
    const auto value = co_await steps->showSurchargeDialog(_host, doc.surchargeAmount, doc.surchargePercent);
    if (!value || !stillOn(self, documentId)) co_return;
    _cart->updateInvoiceSurcharge(value->value, value->isPercent);
}

QCoro::Task<void> NormalSaleState::editInvoiceDiscount() {
    auto steps = completion();
    if (!steps) co_return;
    if (_deps.canApplyReduction && !_deps.canApplyReduction(_host, true)) co_return;
    const SaleDocument& doc = _cart->state();
    const QString documentId = doc.id;
    QPointer<NormalSaleState> self(this);
    const auto value = co_await steps->showDiscountDialog(_host, doc.reductionAmount, doc.reductionPercent, doc.totalAmount);
    if (!value || !stillOn(self, documentId)) co_return;
    _cart->updateInvoiceReduction(value->value, value->isPercent);
}

void NormalSaleState::setSalesperson(const StaffUser& member, bool pickedByHand) {
    _cart->setSalesperson(staffPrintName(member), member.userId, pickedByHand);
}

// ---- paying, pausing, starting over ----

SalePayFlow NormalSaleState::payFlow() {
    SalePayFlowVariant variant;
    variant.paidText = [](const SaleDocument& paid) {
        return SalePayFlow::paidAmountMessage(paid, appL10n().language());
    };
    // The callbacks are kept by the pay flow and can be called after the screen has closed, so
    // they hold a guarded pointer and do nothing once the state is gone.
    QPointer<NormalSaleState> self(this);
    variant.pickCustomer = [self]() -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await self->pickCustomerForRules();
    };
    variant.onRulesChanged = [self] {
        if (self) self->refresh();
    };
    variant.beginNewSale = [self] {
        if (self) self->beginNewSale();
    };
    return SalePayFlow(_deps.payServices ? _deps.payServices() : SalePayServices{}, variant);
}

QCoro::Task<void> NormalSaleState::press(NormalSaleButton button) {
    // The last built view decides what may run, so a button press or shortcut cannot start an
    // action the screen does not offer. A change in what is allowed takes effect with the next
    // refresh().
    const NormalSaleButtonView* shown = _view.button(button);
    if (!shown || !shown->enabled) co_return;
    auto steps = completion();
    switch (button) {
        case NormalSaleButton::pay:
            if (_orderMode) {
                co_await placeOrder();
            } else {
                co_await pay();
            }
            break;
        case NormalSaleButton::printQr: co_await printQr(); break;
        case NormalSaleButton::newInvoice: beginNewSale(); break;
        case NormalSaleButton::pause: co_await hold(); break;
        case NormalSaleButton::remove: co_await deleteSale(); break;
        case NormalSaleButton::printPast:
            if (steps) co_await steps->printPastInvoice(_host);
            break;
        case NormalSaleButton::save:
            if (steps) co_await steps->saveEditedInvoice(_host);
            break;
        case NormalSaleButton::closePast:
            if (steps) steps->closePastInvoice();
            break;
        case NormalSaleButton::saveAndPrint:
            if (steps) co_await steps->saveAndPrintEditedInvoice(_host);
            break;
    }
}

QCoro::Task<void> NormalSaleState::pay(std::optional<PaymentMethod> presetMethod) {
    if (_cart->state().details.empty()) co_return;
    // Kept as a local of the coroutine, so the flow object lives until the awaited payment has
    // ended.
    SalePayFlow flow = payFlow();
    co_await flow.payFlow(_host, presetMethod);
}

QCoro::Task<void> NormalSaleState::printQr() {
    if (_cart->state().details.empty()) co_return;
    SalePayFlow flow = payFlow();
    co_await flow.printQr(_host);
}

QCoro::Task<void> NormalSaleState::hold() {
    auto steps = completion();
    if (!steps) co_return;
    // The pause step works on this snapshot, so later changes to the cart do not reach the sale
    // being stored.
    const SaleDocument copy = _cart->state();
    const QString documentId = copy.id;
    QPointer<NormalSaleState> self(this);
    // Goes to the pause step and is also called below. The id test lets the second call do nothing
    // if the cart already holds another document.
    std::function<void()> newSaleIfStill = [self, documentId] {
        if (self && self->_cart->state().id == documentId) self->beginNewSale();
    };
    const bool paused = co_await steps->pauseSale(_host, copy, newSaleIfStill);
    if (!paused || !self || !_host.isShown()) co_return;
    newSaleIfStill();
    _host.showSnackBar(pickText("Đã tạm dừng đơn", "Sale paused", "Vente en pause"));
}

QCoro::Task<void> NormalSaleState::reorder() {
    // Dropping a cart with lines needs the counter's approval; an empty cart, or a counter without
    // that check, goes straight to a new sale.
    if (!_cart->state().details.empty() && _deps.counterAction &&
        !_deps.counterAction(_host, QStringLiteral("counter.void_draft")))
        co_return;
    beginNewSale();
}

QCoro::Task<void> NormalSaleState::deleteSale() {
    const SaleDocument copy = _cart->state();
    // Only a paused sale has a held copy to delete. Any other cart is simply thrown away through
    // reorder(), with its approval step.
    if (!isPausedInvoice(copy)) {
        co_await reorder();
        co_return;
    }
    auto steps = completion();
    if (!steps) co_return;
    const QString documentId = copy.id;
    QPointer<NormalSaleState> self(this);
    std::function<void()> newSaleIfStill = [self, documentId] {
        if (self && self->_cart->state().id == documentId) self->beginNewSale();
    };
    co_await steps->deletePausedSale(_host, copy, newSaleIfStill);
}

void NormalSaleState::beginNewSale() {
    _cart->clear();
    // The cart is emptied even when the screen is not shown. The entry fields, search text and
    // focus are touched only while it is.
    if (!_host.isShown()) return;
    _host.setSearchText(QString());
    ++_pickSerial;
    _picked.reset();
    _priceOverride.reset();
    _units.clear();
    _unit.reset();
    _qtyText = QStringLiteral("1");
    _balance.reset();
    refresh();
    _host.focusSearch();
}

QCoro::Task<void> NormalSaleState::resumeHeld(QString id) {
    auto steps = completion();
    if (!steps || !_deps.heldSales) co_return;
    for (const SaleDocument& held : _deps.heldSales()) {
        if (held.id != id) continue;
        // Copied so that the awaited step works on a document of its own. An id that is no longer
        // among the held sales matches nothing, and the call ends without effect.
        const SaleDocument document = held;
        co_await steps->resumePausedSale(_host, document);
        co_return;
    }
}

QCoro::Task<void> NormalSaleState::deleteHeld(QString id) {
    auto steps = completion();
    if (!steps || !_deps.heldSales) co_return;
    for (const SaleDocument& held : _deps.heldSales()) {
        if (held.id != id) continue;
        QPointer<NormalSaleState> self(this);
        std::function<void()> newSale = [self] {
            if (self) self->beginNewSale();
        };
        const SaleDocument document = held;
        co_await steps->deletePausedSale(_host, document, newSale);
        co_return;
    }
}

QCoro::Task<void> NormalSaleState::placeOrder() {
    if (auto steps = completion()) co_await steps->placeOrder(_host);
}

QCoro::Task<void> NormalSaleState::returnGoods() {
    if (auto steps = completion()) co_await steps->returnGoodsInline(_host);
}

QCoro::Task<void> NormalSaleState::finishSession() {
    if (auto steps = completion()) co_await steps->onFinishSessionPressed(_host);
}

// ---- past invoices and orders ----

QCoro::Task<bool> NormalSaleState::mayReplaceCart(QString incomingId) {
    // The question is put only when lines would be lost; otherwise the answer is yes without a
    // dialog.
    if (!replacingCartLosesLines(_cart->state(), incomingId)) co_return true;
    const CartReplacementQuestion question = cartReplacementQuestion();
    const bool replace = co_await _host.confirm(question.message, question.title, question.yes, question.no);
    co_return replace;
}

QCoro::Task<void> NormalSaleState::lookupInvoice() {
    auto hooks = neighbours();
    if (!hooks->invoiceLookup) co_return;
    QPointer<NormalSaleState> self(this);
    const auto invoice = co_await hooks->invoiceLookup(_host);
    if (!invoice || !self || !_host.isShown()) co_return;
    const bool replace = co_await mayReplaceCart(invoice->id);
    if (!replace || !self) co_return;
    // The flag is false for a paused invoice and true for any other, while lookupOrder() always
    // passes false.
    _cart->load(*invoice, !isPausedInvoice(*invoice));
    if (!_host.isShown()) co_return;
    // An invoice without a code, or with an empty one, is named by its id.
    const QString label = invoice->code && !invoice->code->isEmpty() ? *invoice->code : invoice->id;
    _host.showSnackBar(appL10n().pick(QStringLiteral("Đã mở hóa đơn %1"), QStringLiteral("Invoice %1 opened"),
                                      QStringLiteral("Facture %1 ouverte"))
                           .arg(label));
}

QCoro::Task<void> NormalSaleState::lookupOrder() {
    auto hooks = neighbours();
    if (!hooks->orderLookup) co_return;
    QPointer<NormalSaleState> self(this);
    const auto chosen = co_await hooks->orderLookup(_host);
    if (!chosen || !self || !_host.isShown()) co_return;
    // Taken before any conversion, so the closing message names the order that was chosen and not
    // the invoice made from it.
    const QString label = chosen->code && !chosen->code->isEmpty() ? *chosen->code : chosen->id;
    SaleDocument document = *chosen;
    const bool fromOrder = isOrderDocument(document) && _deps.invoiceFromOrder;
    // Ask first: an invoice made from the order draws a code of the day, which
    // a declined question would leave unused. That invoice is always a new
    // document, so it replaces whatever the cart holds.
    // A named local: a temporary in a co_await expression is destroyed twice
    // by some compilers.
    const QString incomingId = fromOrder ? QString() : document.id;
    const bool replace = co_await mayReplaceCart(incomingId);
    if (!replace || !self || !_host.isShown()) co_return;
    if (fromOrder) {
        document = co_await _deps.invoiceFromOrder(document);
        // Making the invoice is another wait, so the screen is checked once more before the cart
        // is replaced.
        if (!self || !_host.isShown()) co_return;
    }
    _cart->load(document, false);
    _host.showSnackBar(appL10n().pick(QStringLiteral("Đã mở đơn %1"), QStringLiteral("Order %1 opened"),
                                      QStringLiteral("Commande %1 ouverte"))
                           .arg(label));
}

// ---- keys, gear menu, quick access ----

QCoro::Task<void> NormalSaleState::payWith(std::optional<PaymentMethod> method) {
    if (_host.typing()) co_return;
    // Tested before the empty-cart check, so an edited invoice reaches the save step even when all
    // its lines have been removed.
    if (_cart->isEditing()) {
        if (auto steps = completion()) co_await steps->saveEditedInvoice(_host);
        co_return;
    }
    if (_cart->state().details.empty()) co_return;
    // Enter and F3 pay in either mode (F3 with the debt preset); in order
    // mode the large button and the bottom bar's "Order" place the order.
    co_await pay(method);
}

QCoro::Task<void> NormalSaleState::holdKey() {
    if (_cart->state().details.empty()) co_return;
    co_await hold();
}

// The mode is fixed when the state is constructed, so switching means going to the other route and
// not changing a field here.
void NormalSaleState::switchMode() { _host.go(_orderMode ? QStringLiteral("/pos/normal") : QStringLiteral("/pos/order")); }

QCoro::Task<void> NormalSaleState::lock() {
    if (auto steps = completion()) co_await steps->showUnlockDialog(_host);
}

void NormalSaleState::minimize() {
    if (_deps.minimizeWindow) _deps.minimizeWindow();
}

SaleScreenMenus NormalSaleState::menus() const {
    // The route callbacks capture the host and not this state, so they depend only on the host
    // staying alive.
    NormalSaleHost* host = &_host;
    return SaleScreenMenus(_deps, SaleScreenRoutes{[host](const QString& location) { host->go(location); },
                                                   [host](const QString& location) { host->push(location); }});
}

std::vector<GearMenuEntry> NormalSaleState::gearEntries() const {
    return menus().gearEntries(GearMenuKind::normalSale);
}

QCoro::Task<void> NormalSaleState::runGear(QString value) {
    // The temporary menus object lives until the whole awaited expression is done, so it is still
    // there while the chosen entry runs.
    co_await menus().runGear(GearMenuKind::normalSale, value, _host);
}

QuickAccessHost NormalSaleState::quickAccessHost() const {
    return _orderMode ? QuickAccessHost::orderMode : QuickAccessHost::normalSale;
}

std::vector<QuickAccessGroup> NormalSaleState::quickAccessGroupsNow() const {
    return menus().quickAccessGroups(QuickAccessInputs{.host = quickAccessHost()});
}

QCoro::Task<void> NormalSaleState::runQuickAccess(QuickAccessAction action) {
    // The shared services know nothing of this screen's look-ups, so the two hooks are filled in
    // here. They hold a guarded pointer because the action may call them after the screen has
    // closed.
    QuickAccessServices services = menus().quickAccessServices();
    QPointer<NormalSaleState> self(this);
    services.onInvoiceLookup = [self]() -> QCoro::Task<void> {
        if (self) co_await self->lookupInvoice();
    };
    services.onOrderLookup = [self]() -> QCoro::Task<void> {
        if (self) co_await self->lookupOrder();
    };
    co_await runQuickAccessAction(action, _host, services);
}

}  // namespace vyk
