/*
 * Keeps the figures of a sale document in step with its lines. The editing methods change inputs
 * such as a price, a quantity or a reduction, then run calculateAmounts, which derives each line
 * first and the document totals from the lines. Adding or repricing products also looks up an
 * invoice promotion, which depends on the fresh product total and may call for a second
 * calculation. Derived fields are overwritten on each pass, so a change has to go into the inputs.
 */
#include "domain/sale/order_calculator.h"

#include <exception>

#include "domain/ids.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/money.h"
#include "domain/promotion/promotion_engine.h"

namespace vyk {

namespace {

const Decimal kNoAmount;
const Decimal kHundred(100);
const Decimal kHundredth = Decimal::parse(std::string_view("0.01"));

// x / 100 always terminates, so multiplying by 0.01 gives exactly what
// Money::div(x, 100) and pct give, without a general division.
Decimal hundredth(const Decimal& x) {
    return x * kHundredth;
}

Decimal percentOf(const Decimal& x, const Decimal& percent) {
    return x * percent * kHundredth;
}

bool positive(const Decimal& x) {
    return x.sign() > 0;
}

// A tax category id that reads as a JSON integer is written bare (as the
// receipts and the server expect); any other id is written as a JSON string,
// so the text always stays valid JSON.
bool isJsonInteger(const QString& id) {
    qsizetype i = 0;
    if (id.startsWith(QLatin1Char('-'))) i = 1;
    // An empty id and a lone "-" have no digit to read.
    if (i >= id.size()) return false;
    // JSON allows a leading zero only when it is the whole number: "0" and "-0" pass, "07" does
    // not and gets quoted.
    if (id[i] == QLatin1Char('0')) return id.size() == i + 1;
    for (; i < id.size(); ++i)
        if (id[i] < QLatin1Char('0') || id[i] > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

OrderCalculator::OrderCalculator(std::shared_ptr<const PromotionEngine> promotionEngine, IdMaker genId,
                                 std::optional<LoyaltyProgram> loyaltyProgram, std::optional<bool> sellVat,
                                 Decimal defaultVatPercent)
    : _promotionEngine(std::move(promotionEngine)),
      _genId(std::move(genId)),
      _loyaltyProgram(std::move(loyaltyProgram)),
      _sellVat(sellVat),
      _defaultVatPercent(std::move(defaultVatPercent)) {
    // addProduct calls _genId without a check, so an empty maker is replaced here.
    if (!_genId) _genId = [] { return genNextId(QString()); };
}

// Each side is rounded by itself: 1.000 and 1.004 match, while 1.004 and 1.006, which lie closer
// together, do not.
bool OrderCalculator::equalAt2(const Decimal& a, const Decimal& b) {
    return a.round(2) == b.round(2);
}

Decimal OrderCalculator::sellingPrice(const Product& product, const std::optional<ProductUnitProduct>& unit,
                                      bool isSellWholesale) {
    // A unit's price is always present here (unreadable prices are read as 0).
    const Decimal& base = unit ? unit->price : product.price;
    if (!isSellWholesale || product.productType != QLatin1String("1")) return base;
    const Decimal& big = unit ? unit->priceBigSale : product.priceBigSale;
    // A wholesale price of 0 or less counts as not set and falls back to the normal price.
    return positive(big) ? big : base;
}

// _sellVat has three states. False gives 0 for every product; true lets the default fill in for a
// product without a positive rate; unset leaves just the product's own rate. With a default of 10,
// a product at 0 gets 10 when true and 0 when unset, and a product at 8 gets 8 in both cases.
Decimal OrderCalculator::_effectiveTaxPercent(const Product& product) const {
    if (_sellVat == false) return kNoAmount;
    if (positive(product.taxPercent)) return product.taxPercent;
    if (_sellVat == true) return _defaultVatPercent;
    return kNoAmount;
}

// A failed lookup is logged and counts as no promotion, so the product can still be added to the
// sale.
ReductionPromotion OrderCalculator::_getProductPromotion(const SaleDocument& document, const QString& productId) const {
    if (!_promotionEngine) return ReductionPromotion::zero();
    try {
        return _promotionEngine->getProductPromotion(productId, document.customerCategoryId);
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("core"), QStringLiteral("product promotion lookup failed"),
                  QString::fromStdString(error.what()));
        return ReductionPromotion::zero();
    }
}

// Adds the quantity to the first line that agrees in all the points checked below, or else puts a
// new line at the front. Both ways end with a full calculation, then the promotion, then the dirty
// mark.
AddDetailResult OrderCalculator::addProduct(SaleDocument& document, const Product& product,
                                            const std::optional<ProductUnitProduct>& unit, const Decimal& quantity,
                                            bool isSellWholesale, const std::optional<Decimal>& priceOverride) const {
    const Decimal tax = _effectiveTaxPercent(product);
    const Decimal price = priceOverride ? *priceOverride : sellingPrice(product, unit, isSellWholesale);
    const ReductionPromotion promo = _getProductPromotion(document, product.productId);
    const QString& unitId = unit ? unit->unitId : product.defaultProductUnitId;
    const bool addingReturn = quantity.isNegative();

    for (auto& line : document.details) {
        if (line.productId != product.productId) continue;
        if (!equalAt2(line.productPrice, price)) continue;
        if (!equalAt2(line.reductionPercent, promo.percent)) continue;
        if (!equalAt2(line.reductionPrice, promo.amount)) continue;
        // Sales and returns stay on separate lines: adding -1 to a sale with a line of 3 gives a
        // second line of -1, not a line of 2.
        if (line.quantity.isNegative() != addingReturn) continue;
        // Custom field values belong to the units already on the line; merging would spread them
        // to the added ones.
        if (!line.customFields.isEmpty()) continue;
        if (line.productUnitId != unitId) continue;

        // baseQuantity counts in the base unit: 2 of a unit with factor 12 add 24 here and 2 to
        // the quantity.
        line.baseQuantity += unit ? quantity * unit->factor : quantity;
        line.quantity += quantity;
        line.issueQuantity += quantity;
        const DateTime now = DateTime::now();
        line.updDttm = now;
        line.cfrDttm = now;
        calculateAmounts(document);  // recomputes this line too
        applyInvoicePromotion(document, /*justCalculated=*/true);
        document.isDirty = true;
        return AddDetailResult::ok;
    }

    SaleLine line;
    line.id = _genId();
    line.receiveIssue = QStringLiteral("2");
    line.productId = product.productId;
    line.productCode = product.productCode;
    line.productType = product.productType;
    line.productName = product.productName;
    line.productCategoryId = product.defaultProductCategoryId;
    line.categoryName = product.categoryName;
    line.manufactureId = product.manufactureId;
    line.manufactureName = product.manufactureName;
    line.productMaterialOption = product.productMaterialOption;
    line.productBalanceOption = product.productBalanceOption;
    if (unit) {
        line.baseUnitId = unit->unitId;
        line.productUnitId = unit->unitId;
        line.baseUnitName = unit->unitName;
        line.unitName = unit->unitName;
        line.baseQuantity = quantity * unit->factor;
        // Without a wholesale price of its own the unit takes the product's times the factor: 5
        // with a factor of 12 gives 60.
        line.wholesalePrice =
            positive(unit->wholesalePrice) ? unit->wholesalePrice : product.wholesalePrice * unit->factor;
    } else {
        line.baseUnitId = product.defaultProductUnitId;
        line.productUnitId = product.defaultProductUnitId;
        line.baseUnitName = product.unitName;
        line.unitName = product.unitName;
        line.baseQuantity = quantity;
        line.wholesalePrice = product.wholesalePrice;
    }
    // productPrice is the price before the line's reduction and stays an input; price is derived
    // from it again in calculateLine.
    line.productPrice = price;
    line.price = price;
    line.quantity = quantity;
    line.issueQuantity = quantity;
    line.dispStatus = QStringLiteral("1");
    line.reductionPrice = promo.amount;
    line.reductionPercent = promo.percent;
    line.taxPercent = tax;
    line.taxCategoryId = product.defaultTaxCategoryId;
    const DateTime now = DateTime::now();
    line.updDttm = now;
    line.cfrDttm = now;

    // The new line gets index 0, so line indexes taken before this call are off by one afterwards.
    document.details.insert(document.details.begin(), std::move(line));
    calculateAmounts(document);
    // Has to follow calculateAmounts, because the promotion is looked up by the document's
    // productAmount.
    applyInvoicePromotion(document, /*justCalculated=*/true);
    document.isDirty = true;
    return AddDetailResult::ok;
}

namespace {

// The factor that turns a line amount into its unrounded tax:
// (100 − reduction %) / 100 × (100 + surcharge %) / 100 × tax % / 100. Every
// step divides by 100, which always terminates, so one exact product gives the
// same tax as the step-by-step chain. Lines of a document share the invoice
// percentages and mostly a few tax rates: the last factor is kept.
class TaxFactor {
public:
    // The returned reference points at the kept factor, so its value changes with the next call
    // for a line with other percentages.
    const Decimal& of(const SaleLine& line) {
        // _valid makes the first call compute even when the line's percentages equal the initial
        // members.
        if (!_valid || line.taxPercent != _tax || line.invoiceReductionPercent != _reduction ||
            line.invoiceSurchargePercent != _surcharge) {
            _tax = line.taxPercent;
            _reduction = line.invoiceReductionPercent;
            _surcharge = line.invoiceSurchargePercent;
            // Tax 10%, invoice reduction 20% and surcharge 5% give 0.1 × 0.8 × 1.05 = 0.084.
            Decimal factor = _tax * kHundredth;
            // The tax base follows invoice reductions and surcharges only when
            // they are percentages.
            if (!_reduction.isZero()) factor = factor * hundredth(kHundred - _reduction);
            if (!_surcharge.isZero()) factor = factor * hundredth(kHundred + _surcharge);
            _factor = std::move(factor);
            _valid = true;
        }
        return _factor;
    }

private:
    bool _valid = false;
    Decimal _tax;
    Decimal _reduction;
    Decimal _surcharge;
    Decimal _factor;
};

/// A reduction takes at most what a positive price holds: a line of a sale
/// never turns into a refund through its discount.
Decimal boundedCut(const Decimal& cut, const Decimal& base) {
    // 80 off a base of 50 becomes 50. With a base of 0 or less the cut is returned unchanged.
    return positive(base) && cut > base ? base : cut;
}

// Derives the line's figures from quantity, productPrice, its reduction, its tax rate and the
// invoice percentages it holds. The order matters: price feeds amount, and the rounded amount
// feeds the tax.
void calculateLine(SaleLine& line, TaxFactor& taxFactor) {
    // A percentage wins over a per-unit reduction. At a list price of 200, 10% and quantity 3 the
    // cut is 20, the price 180, reductionAmount 60 and the amount 540.
    if (positive(line.reductionPercent)) {
        const Decimal cut = boundedCut(percentOf(line.productPrice, line.reductionPercent), line.productPrice);
        line.price = line.productPrice - cut;
        line.reductionAmount = line.quantity * cut;
    } else if (positive(line.reductionPrice)) {
        const Decimal cut = boundedCut(line.reductionPrice, line.productPrice);  // per unit
        line.price = line.productPrice - cut;
        line.reductionAmount = line.quantity * cut;
    } else {
        line.price = line.productPrice;
        // Clears what an earlier reduction left behind; calculateAmounts would otherwise go on
        // adding it to the document.
        if (!line.reductionAmount.isZero()) line.reductionAmount = kNoAmount;
    }

    line.amount = Money::roundUp(line.quantity * line.price);
    if (line.taxPercent.isZero()) {
        if (!line.taxAmount.isZero()) line.taxAmount = kNoAmount;
    } else {
        line.taxAmount = Money::roundUp(line.amount * taxFactor.of(line));
    }
    line.includeTaxAmount = line.taxAmount.isZero() ? line.amount : line.amount + line.taxAmount;

    // Without a reduction the list-price amount is the amount itself.
    line.productAmount =
        line.price == line.productPrice ? line.amount : Money::roundUp(line.quantity * line.productPrice);
    line.wholesaleAmount = Money::roundUp(line.quantity * line.wholesalePrice);
    line.receiveAmount = line.amount;  // the same rounding of quantity × price
    if (!line.issueAmount.isZero()) line.issueAmount = kNoAmount;
    // Leaves out tax and the invoice reduction; the document's own profit does take that reduction
    // off.
    line.profitAmount = line.amount - line.wholesaleAmount;
}

}  // namespace

// Uses the invoice percentages already stored on the line and leaves the document totals as they
// were, so calculateAmounts has to follow.
void OrderCalculator::_calculateLineAmounts(SaleLine& line) {
    TaxFactor taxFactor;
    calculateLine(line, taxFactor);
}

// Rebuilds each line and then the totals, starting the sums from zero, so it can be run
// repeatedly. It leaves isDirty alone; recalculate is the variant that sets it.
void OrderCalculator::calculateAmounts(SaleDocument& document) const {
    Decimal quantity;
    Decimal productAmount;
    Decimal wholesaleAmount;
    Decimal productReductionAmount;
    Decimal sumAmount;
    Decimal sumTax;
    TaxFactor taxFactor;
    for (auto& line : document.details) {
        // The percentages must be on the line before calculateLine runs, since the tax factor
        // reads them from there.
        if (line.invoiceReductionPercent != document.reductionPercent)
            line.invoiceReductionPercent = document.reductionPercent;
        if (line.invoiceSurchargePercent != document.surchargePercent)
            line.invoiceSurchargePercent = document.surchargePercent;
        quantity += line.quantity;
        calculateLine(line, taxFactor);
        productAmount += line.productAmount;
        wholesaleAmount += line.wholesaleAmount;
        if (!line.reductionAmount.isZero()) productReductionAmount += line.reductionAmount;
        sumAmount += line.amount;
        if (!line.taxAmount.isZero()) sumTax += line.taxAmount;
    }
    document.quantity = std::move(quantity);
    document.productAmount = std::move(productAmount);
    document.wholesaleAmount = std::move(wholesaleAmount);
    document.productReductionAmount = std::move(productReductionAmount);

    // Sums the lines' taxAmount, so it has to come after the loop.
    document.taxCategoryJson = _buildTaxCategoryJson(document);

    // Worked out in a local, so document.reductionAmount keeps the typed amount. 10% of 99.99 is
    // 9.999 and is taken as 9.99.
    Decimal reduction = document.reductionAmount;
    if (positive(document.reductionPercent))
        reduction = Money::roundDown(percentOf(sumAmount, document.reductionPercent), 2);
    // The invoice reduction of a sale stops at its total (a return's total is
    // below zero and keeps its figures).
    reduction = boundedCut(reduction, sumAmount);
    document.totalAmount = sumAmount;
    document.preTaxAmount = sumAmount - reduction;

    Decimal surcharge = document.surchargeAmount;
    if (positive(document.surchargePercent))
        surcharge = Money::roundUp(percentOf(document.preTaxAmount, document.surchargePercent));

    document.taxAmount = Money::roundUp(sumTax);
    // Lines of 1000 with 10% each of reduction, surcharge and tax: 900 before tax, a surcharge of
    // 90, and tax of 1000 × 0.1 × 0.9 × 1.1 = 99, together 1089.
    document.amount = document.preTaxAmount + document.taxAmount + surcharge;
    document.profitAmount = document.preTaxAmount - document.wholesaleAmount;
    // Points are earned on document.amount, so this step needs the final amount.
    document.loyaltyPoints = _earnedPoints(document);
}

void OrderCalculator::recalculate(SaleDocument& document) const {
    calculateAmounts(document);
    document.isDirty = true;
}

// `line` must be an element of document.details, or the new price never reaches the totals. An
// existing reduction of the line is then applied to the new price.
void OrderCalculator::updateLinePrice(SaleDocument& document, SaleLine& line, const Decimal& price) const {
    line.productPrice = price;
    recalculate(document);
}

void OrderCalculator::updateLineReduction(SaleDocument& document, SaleLine& line, const Decimal& value,
                                          bool isPercent) const {
    // Sets one form and clears the other: calculateLine looks at the percentage first, so one left
    // over would hide a typed amount.
    line.reductionPercent = isPercent ? value : kNoAmount;
    line.reductionPrice = isPercent ? kNoAmount : value;
    recalculate(document);
}

void OrderCalculator::updateInvoiceReduction(SaleDocument& document, const Decimal& value, bool isPercent) const {
    // As for lines, the percentage would win if both were set. The choice also affects tax: a
    // percentage lowers each line's tax base, a typed amount does not.
    document.reductionPercent = isPercent ? value : kNoAmount;
    document.reductionAmount = isPercent ? kNoAmount : value;
    recalculate(document);
}

void OrderCalculator::updateInvoiceSurcharge(SaleDocument& document, const Decimal& value, bool isPercent) const {
    // A surcharge percentage likewise raises the lines' tax base, while a typed amount is just
    // added to the total.
    document.surchargePercent = isPercent ? value : kNoAmount;
    document.surchargeAmount = isPercent ? kNoAmount : value;
    recalculate(document);
}

std::optional<ReductionPromotion> OrderCalculator::getInvoicePromotion(const SaleDocument& document) const {
    if (!_promotionEngine) return std::nullopt;
    // productAmount is the total at list prices, before line reductions, and must be up to date
    // when this is called.
    return _promotionEngine->getInvoicePromotion(document.productAmount, document.checkinDate,
                                                 document.customerCategoryId);
}

void OrderCalculator::setInvoicePromotion(SaleDocument& document) const {
    // Passing false forces the calculation even when the reduction stays the same, since the other
    // figures may be out of date.
    applyInvoicePromotion(document, /*justCalculated=*/false);
}

void OrderCalculator::applyInvoicePromotion(SaleDocument& document, bool justCalculated) const {
    const auto promotion = getInvoicePromotion(document);
    // Without a promotion the document keeps the reduction it has.
    if (!promotion) return;
    // Recalculating a freshly calculated document with the same reduction
    // would give the same figures: skip the second pass.
    if (justCalculated && document.reductionAmount == promotion->amount &&
        document.reductionPercent == promotion->percent)
        return;
    document.reductionAmount = promotion->amount;
    document.reductionPercent = promotion->percent;
    // One more pass is enough: the invoice reduction does not change productAmount, so the
    // promotion's basis stays the same.
    calculateAmounts(document);
}

std::int64_t OrderCalculator::_earnedPoints(const SaleDocument& document) const {
    // A sale without a customer, or for the default one, earns no points.
    if (document.customerId.trimmed().isEmpty() || document.isDefaultCustomer) return 0;
    if (!_loyaltyProgram || !_loyaltyProgram->isActive() ||
        !_loyaltyProgram->appliesToCategory(document.customerCategoryId))
        return 0;
    const Decimal& step = _loyaltyProgram->convertCash;
    const Decimal& per = _loyaltyProgram->exchangeCash;
    // Also keeps the division below from meeting a zero step.
    if (step <= kNoAmount || per <= kNoAmount) return 0;
    // Only whole steps count: an amount of 250 with a step of 100 and 3 points per step gives 2 ×
    // 3 = 6.
    return (Money::roundDown(Money::div(document.amount, step), 0) * per).toInt64();
}

// Groups the lines' tax by category id, in the order the categories first appear, and writes the
// groups as a JSON array by hand so that integer ids and decimals stand there as bare numbers.
QString OrderCalculator::_buildTaxCategoryJson(const SaleDocument& document) {
    struct Entry {
        // Points into document.details, so the lines must not be moved while the entries are in
        // use.
        const QString* id;
        Decimal percent;
        Decimal amount;
    };
    std::vector<Entry> entries;
    for (const auto& line : document.details) {
        if (line.taxCategoryId.isEmpty() || line.taxCategoryId == QLatin1String("0")) continue;
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const Entry& entry) { return *entry.id == line.taxCategoryId; });
        if (it == entries.end())
            entries.push_back({&line.taxCategoryId, line.taxPercent, line.taxAmount});
        else
            it->amount += line.taxAmount;
    }
    // Without any tax category the result is an empty text, not "[]".
    if (entries.empty()) return {};

    std::string text = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (i > 0) text += ',';
        text += "{\"id\":";
        // dump adds the quotes and escapes the id.
        text += isJsonInteger(*entry.id) ? entry.id->toStdString() : Json(entry.id->toStdString()).dump();
        text += ",\"name\":null,\"percent\":";
        text += entry.percent.toStdString();
        text += ",\"amount\":";
        text += entry.amount.toStdString();
        text += '}';
    }
    text += ']';
    return QString::fromStdString(text);
}

// Moves lines from the old product's effective rate to the fresh one's and returns whether a line
// changed. Comparing effective rates means a changed product rate has no effect while _sellVat is
// false.
bool OrderCalculator::applyFreshTax(SaleDocument& document, const Product& oldProduct,
                                    const Product& freshProduct) const {
    if (freshProduct.dispStatus != QLatin1String("1")) return false;
    const Decimal from = _effectiveTaxPercent(oldProduct);
    const Decimal to = _effectiveTaxPercent(freshProduct);
    if (from == to) return false;
    bool changed = false;
    for (auto& line : document.details) {
        // Only lines still at the old rate follow: going from 8 to 10, a line at 8 becomes 10 and
        // one at 5 stays.
        if (line.productId != freshProduct.productId || line.taxPercent != from) continue;
        line.taxPercent = to;
        changed = true;
    }
    if (changed) recalculate(document);
    return changed;
}

// Switches lines between normal and wholesale prices and returns how many changed. When none did,
// the document is neither recalculated nor marked dirty.
std::int64_t OrderCalculator::repriceForWholesale(SaleDocument& document, const ProductLookup& productOf,
                                                  bool wholesale, const UnitLookup& unitOf) const {
    std::int64_t count = 0;
    for (auto& line : document.details) {
        const std::optional<Product> product = productOf ? productOf(line.productId) : std::nullopt;
        if (!product || product->productType != QLatin1String("1")) continue;
        const std::optional<ProductUnitProduct> unit = unitOf ? unitOf(line) : std::nullopt;
        // The line is in another unit that was not found; the product's own price would be wrong
        // for it, so the line stays.
        if (!unit && !line.productUnitId.isEmpty() && line.productUnitId != product->defaultProductUnitId) continue;
        // `from` is the price in the mode being left. With 100 normal and 80 wholesale, switching
        // to wholesale takes a line at 100 to 80, while one at 95 matches neither step and keeps
        // its price.
        const Decimal from = sellingPrice(*product, unit, !wholesale);
        const Decimal to = sellingPrice(*product, unit, wholesale);
        if (!equalAt2(line.productPrice, from) || equalAt2(from, to)) continue;
        line.productPrice = to;
        line.updDttm = DateTime::now();
        _calculateLineAmounts(line);
        ++count;
    }
    if (count > 0) {
        calculateAmounts(document);
        applyInvoicePromotion(document, /*justCalculated=*/true);
        document.isDirty = true;
    }
    return count;
}

}  // namespace vyk
