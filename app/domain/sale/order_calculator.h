#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/decimal.h"
#include "domain/promotion/loyalty_program.h"
#include "domain/promotion/reduction_promotion.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/sale_line.h"

namespace vyk {

class PromotionEngine;

/// Result of OrderCalculator::addProduct.
enum class AddDetailResult { ok };

/// The sale arithmetic: turns a picked product into a line and recomputes the
/// line and invoice totals of a document after any change: quantities,
/// prices, line reductions, the invoice reduction and surcharge, VAT by line
/// and by tax category, the amount due, profit and loyalty points. Works on
/// the document in place; the caller republishes it.
///
/// Roundings: line amounts, line taxes, the invoice tax and a surcharge by
/// percent are rounded to 2 places away from zero; an invoice reduction by
/// percent is rounded down at 2 places; a line reduction by percent and the
/// tax base after invoice percentages are exact (division cut at 20 places).
class OrderCalculator {
public:
    using IdMaker = std::function<QString()>;
    using ProductLookup = std::function<std::optional<Product>(const QString& productId)>;
    using UnitLookup = std::function<std::optional<ProductUnitProduct>(const SaleLine& line)>;

    /// `genId` makes new line ids (genNextId with the account number as
    /// prefix; genNextId("") when not given). `sellVat` is absent while the
    /// store parameters are not loaded.
    OrderCalculator(std::shared_ptr<const PromotionEngine> promotionEngine, IdMaker genId = {},
                    std::optional<LoyaltyProgram> loyaltyProgram = std::nullopt,
                    std::optional<bool> sellVat = std::nullopt, Decimal defaultVatPercent = {});

    /// Merges `quantity` of the product into a matching line (same product,
    /// price, promotion, unit and sign, no custom fields) or inserts a new line
    /// at the front; recalculates and applies the invoice promotion. A return
    /// is added with a negative quantity.
    AddDetailResult addProduct(SaleDocument& document, const Product& product,
                               const std::optional<ProductUnitProduct>& unit, const Decimal& quantity,
                               bool isSellWholesale = false,
                               const std::optional<Decimal>& priceOverride = std::nullopt) const;

    /// Recomputes every line and the invoice totals.
    void calculateAmounts(SaleDocument& document) const;
    /// Sets the line's list price and recalculates. `line` is one of the document's lines.
    void updateLinePrice(SaleDocument& document, SaleLine& line, const Decimal& price) const;
    /// Sets the line reduction as a percent or as an amount per unit (the
    /// other is cleared) and recalculates.
    void updateLineReduction(SaleDocument& document, SaleLine& line, const Decimal& value, bool isPercent) const;
    /// Sets the invoice reduction as a percent or as an amount and recalculates.
    void updateInvoiceReduction(SaleDocument& document, const Decimal& value, bool isPercent) const;
    /// Sets the invoice surcharge as a percent or as an amount and recalculates.
    void updateInvoiceSurcharge(SaleDocument& document, const Decimal& value, bool isPercent) const;
    /// Moves the product's lines from its old to its fresh VAT percent (lines
    /// whose percent was set by hand are left alone). True when a line changed.
    bool applyFreshTax(SaleDocument& document, const Product& oldProduct, const Product& freshProduct) const;
    /// Switches lines between retail and wholesale prices (hand-set prices are
    /// left alone). Returns the number of lines changed.
    std::int64_t repriceForWholesale(SaleDocument& document, const ProductLookup& productOf, bool wholesale,
                                     const UnitLookup& unitOf) const;

    /// The unit price to sell at.
    static Decimal sellingPrice(const Product& product, const std::optional<ProductUnitProduct>& unit,
                                bool isSellWholesale);

    /// Applies the invoice promotion when one is in scope (the zero promotion
    /// replaces a typed reduction when no minimum is reached).
    void setInvoicePromotion(SaleDocument& document) const;
    std::optional<ReductionPromotion> getInvoicePromotion(const SaleDocument& document) const;

    /// The product promotion for the document's customer; the zero promotion
    /// when the lookup fails (logged).
    ReductionPromotion _getProductPromotion(const SaleDocument& document, const QString& productId) const;
    /// VAT percent for a new line of the product.
    Decimal _effectiveTaxPercent(const Product& product) const;
    /// Recomputes one line from its quantity, prices, reductions and the
    /// invoice percentages copied onto it.
    static void _calculateLineAmounts(SaleLine& line);
    /// Loyalty points earned by the document (negative for returns).
    std::int64_t _earnedPoints(const SaleDocument& document) const;
    /// Tax totals by tax category as JSON text; "" when no line has a category.
    static QString _buildTaxCategoryJson(const SaleDocument& document);

    /// Equal when both round (half away from zero) to the same value at 2 places.
    static bool equalAt2(const Decimal& a, const Decimal& b);

private:
    void recalculate(SaleDocument& document) const;
    void applyInvoicePromotion(SaleDocument& document, bool justCalculated) const;

    std::shared_ptr<const PromotionEngine> _promotionEngine;
    IdMaker _genId;
    std::optional<LoyaltyProgram> _loyaltyProgram;
    std::optional<bool> _sellVat;
    Decimal _defaultVatPercent;
};

}  // namespace vyk
