/*
 * Edits one sale document in place and announces each change. An operation checks its lock,
 * changes the document, lets the calculator work out the amounts where they are affected, and ends
 * in publish(). Adding a product or choosing a customer can also start a coroutine that waits for
 * a service; afterwards it touches the document only if the cart still exists and holds the same
 * sale. Replacing the document also resets the facts kept beside it, such as the return limits and
 * the hand-picked seller.
 */
#include "core/current_sale.h"

#include <QPointer>

#include "core/app_log.h"
#include "core/error_handling.h"
#include "domain/ids.h"
#include "domain/sale/order_calculator.h"

namespace vyk {
namespace {}  // namespace

// newSale() reads the services, so they must be in place first. This first document is not
// published, and the revision stays 0 until something changes.
CurrentSale::CurrentSale(Services services, QObject* parent) : QObject(parent), _services(std::move(services)) {
    _document = newSale();
}

std::shared_ptr<const OrderCalculator> CurrentSale::calculator() const {
    return _services.calculator();
}

// The time and the revision are set before the signal, so a slot that reads the cart sees both
// already up to date.
void CurrentSale::publish() {
    _document.updDttm = _services.clock();
    ++_revision;
    emit changed();
}

void CurrentSale::bump() {
    publish();
}

// These facts describe one document: the limits are keyed by its line ids and the base quantities
// come from its saved lines. Left in place they would act on the next sale. The caller still has
// to replace the document and publish.
void CurrentSale::resetFacts() {
    _editing = false;
    _loadedBase.clear();
    _returnLimits.clear();
    _sellerByHand = false;
}

void CurrentSale::restart() {
    resetFacts();
    _document = newSale();
    publish();
}

// An unset session, operator or default customer service reads as "none". The counter operator
// goes before the signed-in user as the seller, but account, location and store come from the
// session alone. A seller without a user id is recorded by user name.
SaleDocument CurrentSale::newSale() const {
    const auto session = _services.session ? _services.session() : std::nullopt;
    const auto counterOperator = _services.counterOperator ? _services.counterOperator() : std::nullopt;
    SaleDocument document;
    document.id = genNextId(session ? session->accountNo : QString());
    if (session) {
        document.accountId = session->accountId;
        document.accountNo = session->accountNo;
        document.locationId = session->locationId;
        document.storeId = session->storeId;
    }
    if (counterOperator) {
        document.updUser = counterOperator->userId.isEmpty() ? counterOperator->userName : counterOperator->userId;
        document.invoiceFullName = counterOperator->displayName();
    } else if (session) {
        document.updUser = session->userId.isEmpty() ? session->username : session->userId;
        document.invoiceFullName = session->displayName();
    }
    document.updDttm = _services.clock();
    applyDefaultCustomer(document, _services.defaultCustomer ? _services.defaultCustomer() : std::nullopt);
    return document;
}

// Without info the customer fields are emptied, so nothing of the earlier customer stays. The
// points go too, since they depend on the customer. The address is not touched here; setCustomer()
// clears it itself.
void CurrentSale::applyDefaultCustomer(SaleDocument& document, const std::optional<DefaultCustomerInfo>& info) const {
    document.customerId = info ? info->id : QString();
    document.customerCategoryId = info ? info->categoryId : QString();
    document.customerName = info ? std::optional<QString>(info->name) : std::nullopt;
    document.customerCode = info ? info->code : std::nullopt;
    document.customerPhone = info ? info->phone : std::nullopt;
    document.isDefaultCustomer = info.has_value();
    document.memberCurrentPoints.reset();
    document.loyaltyPoints = 0;
}

// Only a document opened for editing can be locked. A code that starts with DH in either letter
// case, such as dh12, stays open to everyone; any other code is open only to a viewer who passes
// isAdminManager(). Without a session a default viewer is asked.
bool CurrentSale::isSavedInvoiceLocked() const {
    if (!_editing) return false;
    if (_document.code.value_or(QString()).toUpper().startsWith(QLatin1String("DH"))) return false;
    const auto session = _services.session ? _services.session() : std::nullopt;
    const LookupViewer viewer = session ? session->lookupViewer() : LookupViewer{};
    return !viewer.isAdminManager();
}

bool CurrentSale::isCustomerLocked() const {
    return _document.isReturnBill() && !_document.isReturnWithoutBill();
}

// An unset isSettling counts as not settling. The question is asked by document id, so settling
// one sale does not block the next one in the cart.
bool CurrentSale::isReadOnly() const {
    const bool settling = _services.isSettling && _services.isSettling(_document.id);
    return settling || isSavedInvoiceLocked();
}

// The pointer leads into the document's own list, so it must not be used after lines are added or
// removed.
SaleLine* CurrentSale::lineById(const QString& lineId) {
    for (auto& line : _document.details) {
        if (line.id == lineId) return &line;
    }
    return nullptr;
}

void CurrentSale::addProduct(const Product& product, bool isSellWholesale, const Decimal& quantity,
                             const std::optional<ProductUnitProduct>& unit,
                             const std::optional<Decimal>& priceOverride) {
    if (isReadOnly() || quantity.isZero()) return;
    // Return bills hold negative quantities: 3 passed in here is stored as -3.
    const Decimal signedQuantity = _document.isReturnBill() ? -quantity : quantity;
    calculator()->addProduct(_document, product, unit, signedQuantity, isSellWholesale, priceOverride);
    publish();
    // The line is already published with the data at hand, so the seller does not wait for the
    // server. The coroutine runs on after its task object is dropped.
    refreshFromServer(product);
}

void CurrentSale::setLineQuantity(const QString& lineId, const Decimal& quantity) {
    if (isReadOnly()) return;
    SaleLine* line = lineById(lineId);
    if (!line) return;
    Decimal next = quantity;
    // A return line cannot grow past the quantity it was loaded with: -5 against a limit of 3
    // becomes -3. A line without a recorded limit is not cut. Outside this case a quantity of zero
    // or less removes the line.
    if (line->quantity.isNegative() && next.isNegative()) {
        const auto limit = _returnLimits.constFind(lineId);
        if (limit != _returnLimits.constEnd() && next.abs() > *limit) next = -*limit;
    } else if (next.sign() <= 0) {
        // removeLine() recalculates and publishes by itself, and line no longer points to a valid
        // entry afterwards, so the method has to end here.
        removeLine(lineId);
        return;
    }
    // Multiply before dividing: 3 units of base 1 set to 6 give 2, not 1.99….
    const Decimal base = line->quantity.isZero() ? next : line->baseQuantity * next / line->quantity;
    line->quantity = next;
    line->issueQuantity = next;
    line->baseQuantity = base;
    calculator()->calculateAmounts(_document);
    publish();
}

void CurrentSale::removeLine(const QString& lineId) {
    if (isReadOnly()) return;
    // An unknown id leaves the amounts and the revision as they were, and no signal goes out.
    if (!_document.removeLineById(lineId)) return;
    calculator()->calculateAmounts(_document);
    publish();
}

void CurrentSale::updateLinePrice(const QString& lineId, const Decimal& price) {
    if (isReadOnly()) return;
    SaleLine* line = lineById(lineId);
    if (!line) return;
    calculator()->updateLinePrice(_document, *line, price);
    _document.isDirty = true;
    publish();
}

void CurrentSale::updateLineReduction(const QString& lineId, const Decimal& value, bool isPercent) {
    if (isReadOnly()) return;
    SaleLine* line = lineById(lineId);
    if (!line) return;
    calculator()->updateLineReduction(_document, *line, value, isPercent);
    _document.isDirty = true;
    publish();
}

void CurrentSale::setLineNote(const QString& lineId, const QString& note) {
    if (isReadOnly()) return;
    SaleLine* line = lineById(lineId);
    if (!line) return;
    // An empty note is stored as no note. Notes and custom fields do not enter the amounts, so the
    // calculator is not run for them.
    line->description = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    publish();
}

void CurrentSale::setLineCustomFields(const QString& lineId, const OrderedTextMap& fields) {
    if (isReadOnly()) return;
    SaleLine* line = lineById(lineId);
    if (!line) return;
    line->customFields = fields;
    publish();
}

void CurrentSale::updateInvoiceReduction(const Decimal& value, bool isPercent) {
    if (isSavedInvoiceLocked()) return;
    calculator()->updateInvoiceReduction(_document, value, isPercent);
    _document.isDirty = true;
    publish();
}

void CurrentSale::updateInvoiceSurcharge(const Decimal& value, bool isPercent) {
    if (isSavedInvoiceLocked()) return;
    calculator()->updateInvoiceSurcharge(_document, value, isPercent);
    _document.isDirty = true;
    publish();
}

void CurrentSale::setInvoiceNote(const QString& note) {
    if (isSavedInvoiceLocked()) return;
    _document.invoiceNote = note;
    publish();
}

void CurrentSale::setSalesperson(const QString& printedName, const QString& userId, bool pickedByHand) {
    if (isSavedInvoiceLocked()) return;
    // The flag is only ever raised here: a later default pick does not take back a choice made by
    // hand. It falls when the sale is restarted, cleared or loaded over, and until then
    // operatorChanged() leaves the seller alone.
    if (pickedByHand) _sellerByHand = true;
    _document.updUser = userId;
    // A blank printed name keeps the old one, although the user id above has been replaced.
    if (!printedName.trimmed().isEmpty()) _document.invoiceFullName = printedName.trimmed();
    _document.isDirty = true;
    publish();
}

// Wholesale needs both the system parameter and a yes for this customer. A missing service,
// missing parameters or an empty id all mean retail.
bool CurrentSale::isSellWholesaleFor(const QString& customerId) const {
    if (customerId.isEmpty() || !_services.systemParams) return false;
    const auto params = _services.systemParams();
    if (!params || !params->sellWholesale) return false;
    return _services.isWholesaleCustomer && _services.isWholesaleCustomer(customerId);
}

void CurrentSale::setCustomer(const CustomerChoice& choice) {
    if (isCustomerLocked() || isSavedInvoiceLocked()) return;
    // Must be read before the customer is replaced; the end of the method compares it with the new
    // standing.
    const bool wasWholesale = isSellWholesaleFor(_document.customerId);
    const QString id = choice.customerId.trimmed();
    // Values typed for one customer's fields never follow the sale to another.
    if (id != _document.customerId.trimmed()) _document.customerFields = {};
    if (!id.isEmpty()) {
        _document.customerId = choice.customerId;
        _document.customerCategoryId = choice.customerCategoryId;
        _document.customerName = choice.customerName;
        _document.customerCode = choice.customerCode;
        _document.customerPhone = choice.customerPhone;
        _document.customerAddress = choice.customerAddress;
        const auto walkIn = _services.defaultCustomer ? _services.defaultCustomer() : std::nullopt;
        // A customer chosen under the walk-in's id counts as the default even if the caller did
        // not say so. The ids are compared trimmed, and a blank walk-in id never matches.
        _document.isDefaultCustomer =
            choice.isDefault || (walkIn && !walkIn->id.trimmed().isEmpty() && walkIn->id.trimmed() == id);
        _document.memberCurrentPoints.reset();
    } else {
        applyDefaultCustomer(_document, _services.defaultCustomer ? _services.defaultCustomer() : std::nullopt);
        _document.customerAddress.reset();
    }
    auto calc = calculator();
    calc->calculateAmounts(_document);
    calc->setInvoicePromotion(_document);
    publish();
    // Started after the new id is in the document, because the coroutine compares the two when the
    // answer arrives. It gets the untrimmed id for the same reason: that is the form stored above.
    if (!id.isEmpty()) loadMemberCurrentPoints(choice.customerId);
    const bool isWholesale = isSellWholesaleFor(_document.customerId);
    // Only a flip between retail and wholesale starts repricing; going from one wholesale customer
    // to another does not.
    if (isWholesale != wasWholesale) repriceForWholesale(isWholesale);
}

void CurrentSale::clear() {
    resetFacts();
    _document = newSale();
    publish();
}

void CurrentSale::load(const SaleDocument& document, bool editing) {
    _sellerByHand = false;
    _returnLimits.clear();
    _loadedBase.clear();
    _editing = editing;
    _document = document;
    if (editing) {
        // A product can stand on several lines, so its base quantities are added up: lines of 2
        // and 3 give 5. editingOriginalBaseOf() answers from this sum.
        for (const auto& line : _document.details) _loadedBase[line.productId] += line.baseQuantity;
        // Has to happen before publish(), which overwrites updDttm with the present time and would
        // lose the saved one.
        if (!_document.invoiceDate) _document.invoiceDate = _document.updDttm;
    }
    publish();
}

// The limits are filled after load(), because load() clears them. The loaded quantity of each
// negative line becomes the most that setLineQuantity() lets it return.
void CurrentSale::loadReturn(const SaleDocument& document) {
    load(document, false);
    for (const auto& line : _document.details) {
        if (line.quantity.isNegative()) _returnLimits[line.id] = line.quantity.abs();
    }
}

// Listeners hear two changes: the empty sale from clear(), then the new one that carries the
// reference code.
void CurrentSale::beginReturnWithoutInvoice() {
    clear();
    _document = newSale();
    _document.refTransactionCode = QStringLiteral("BL");
    publish();
}

void CurrentSale::operatorChanged(const std::optional<CounterOperator>& counterOperator) {
    // A new operator takes over only a sale whose seller was not picked by hand and that is
    // neither settling nor opened for editing. When there is no operator, the recorded seller
    // stays.
    if (!counterOperator || _sellerByHand || isReadOnly() || _editing) return;
    _document.updUser = counterOperator->userId.isEmpty() ? counterOperator->userName : counterOperator->userId;
    _document.invoiceFullName =
        counterOperator->fullName.isEmpty() ? counterOperator->userName : counterOperator->fullName;
    publish();
}

void CurrentSale::loyaltyLoaded() {
    calculator()->calculateAmounts(_document);
    publish();
}

void CurrentSale::defaultCustomerLoaded(const std::optional<DefaultCustomerInfo>& info) {
    if (!info) return;
    const QString current = _document.customerId.trimmed();
    // A customer chosen by the seller is not overwritten; only an empty one or the walk-in itself
    // is brought up to date.
    if (!current.isEmpty() && current != info->id) return;
    // The same id and name count as no change. Going on would reset the member points and publish
    // for nothing.
    if (_document.customerId == info->id && _document.customerName == info->name) return;
    applyDefaultCustomer(_document, info);
    auto calc = calculator();
    calc->calculateAmounts(_document);
    calc->setInvoicePromotion(_document);
    publish();
}

// The id is taken by value because it is needed after the wait, when the caller's string may be
// gone.
QCoro::Task<> CurrentSale::loadMemberCurrentPoints(QString customerId) {
    if (!_services.memberPoints) co_return;
    const auto session = _services.session ? _services.session() : std::nullopt;
    if (!session || session->accountId.isEmpty()) co_return;
    const QString documentId = _document.id;
    // Becomes null if the cart is destroyed during the wait, when this may no longer be used.
    QPointer<CurrentSale> self(this);
    try {
        const MemberPoints points = co_await _services.memberPoints(customerId, documentId);
        // Only for the same document and customer: the answer must not land
        // on the next sale.
        if (!self || self->_document.id != documentId || self->_document.customerId != customerId) co_return;
        self->_document.memberCurrentPoints = points.points;
        self->publish();
    } catch (...) {
        // A failure is only logged: the points stay as they were and selling goes on.
        AppLog::warn(QStringLiteral("core"), QStringLiteral("member points load failed"),
                     exceptionText(std::current_exception()));
    }
}

// Collects products and unit prices first and changes the document in one go at the end, because
// each unit load can suspend and let the cart change in between.
QCoro::Task<> CurrentSale::repriceForWholesale(bool wholesale) {
    const QString documentId = _document.id;
    const QString customerId = _document.customerId;
    QHash<QString, Product> products;
    for (auto& product : _services.productList ? _services.productList() : std::vector<Product>{}) {
        products.insert(product.productId, std::move(product));
    }
    QStringList otherUnits;
    for (const auto& line : _document.details) {
        const auto product = products.constFind(line.productId);
        if (product == products.constEnd() || line.productUnitId.isEmpty()) continue;
        // Only a line sold in another unit than the product's default needs unit prices from the
        // service. Each product is asked for once, however many lines it has.
        if (line.productUnitId != product->defaultProductUnitId && !otherUnits.contains(line.productId)) {
            otherUnits.push_back(line.productId);
        }
    }
    QPointer<CurrentSale> self(this);
    // A copy, since the loop keeps calling the service after waits that the cart may not survive.
    auto services = _services;
    QHash<QString, ProductUnitProduct> units;
    for (const QString& productId : otherUnits) {
        if (!services.productUnits) break;
        try {
            for (auto& unit : co_await services.productUnits(productId)) {
                // A key such as P1|U2 keeps equal unit ids of different products apart. The lookup
                // below builds the same key from the line.
                units.insert(productId + QLatin1Char('|') + unit.unitId, std::move(unit));
            }
        } catch (...) {
            // One failed load does not stop the rest; the lookup then finds no unit for that
            // product's lines.
            AppLog::warn(QStringLiteral("http"), QStringLiteral("product units load for repricing failed"),
                         exceptionText(std::current_exception()));
        }
    }
    // The customer is compared as well as the sale: if another one was chosen during the loads,
    // this wholesale flag may no longer fit.
    if (!self || self->_document.id != documentId || self->_document.customerId != customerId) co_return;
    const auto changed = self->calculator()->repriceForWholesale(
        self->_document,
        [&products](const QString& id) -> std::optional<Product> {
            const auto it = products.constFind(id);
            return it == products.constEnd() ? std::nullopt : std::optional<Product>(*it);
        },
        wholesale,
        [&units](const SaleLine& line) -> std::optional<ProductUnitProduct> {
            const auto it = units.constFind(line.productId + QLatin1Char('|') + line.productUnitId);
            return it == units.constEnd() ? std::nullopt : std::optional<ProductUnitProduct>(*it);
        });
    if (changed > 0) self->publish();
}

QCoro::Task<> CurrentSale::refreshFromServer(Product product) {
    if (!_services.refreshProduct) co_return;
    const std::int64_t now = _services.clock().microsecondsSinceEpoch();
    const auto last = _refreshedAt.constFind(product.productId);
    // A product asked for less than 30 seconds ago is not asked for again. The time is noted
    // before the wait, so five quick scans of one product send one request. A failed request uses
    // up the interval too.
    if (last != _refreshedAt.constEnd() && now - *last < kRefreshMicros) co_return;
    _refreshedAt[product.productId] = now;
    const QString documentId = _document.id;
    QPointer<CurrentSale> self(this);
    auto services = _services;
    std::vector<Product> fresh;
    try {
        fresh = co_await services.refreshProduct(product.productId);
    } catch (...) {
        co_return;  // the master-data service answers nothing on failure
    }
    if (fresh.empty()) co_return;
    // Done before the checks on the cart, because the product list is out of date whatever sale is
    // open now. An exception from the listener is swallowed so that the tax step below still runs.
    if (productChanged(product, fresh.front()) && services.productListStale) {
        try {
            services.productListStale();
        } catch (...) {
        }
    }
    if (!self || self->_document.id != documentId) co_return;
    // Settling may have begun during the wait, and the document must not change under it.
    if (services.isSettling && services.isSettling(documentId)) co_return;
    if (self->calculator()->applyFreshTax(self->_document, product, fresh.front())) self->publish();
}

// A difference in a field not compared here does not mark the product list as stale.
bool CurrentSale::productChanged(const Product& before, const Product& after) {
    return before.dispStatus != after.dispStatus || before.taxPercent != after.taxPercent ||
           before.price != after.price || before.priceBigSale != after.priceBigSale ||
           before.wholesalePrice != after.wholesalePrice || before.productCode != after.productCode ||
           before.productName != after.productName;
}

}  // namespace vyk
