#pragma once

#include <QString>
#include <vector>

#include "domain/decimal.h"
#include "l10n/app_localizations.h"

namespace vyk {

struct SaleDocument;

/// Which totals block the rows are for.
enum class CartTotalsForm {
    /// The cart panel: the invoice discount has a row of its own.
    cart,
    /// The normal sale screen's summary: as the cart panel, with the
    /// surcharge above the tax.
    normalSale,
    /// The restaurant order totals, full form: the invoice discount is
    /// counted into the product reduction.
    restaurantFull,
    /// Its compact grid: short quantity label, surcharge last.
    restaurantCompact,
};

/// What a row shows, so a widget can key or style it.
enum class CartTotalsKey { totalAmount, productReduction, invoiceDiscount, tax, surcharge, totalQuantity };

struct CartTotalsRow {
    CartTotalsKey key{};
    QString label{};
    QString value{};
    bool operator==(const CartTotalsRow&) const = default;
};

/// The figures every totals block derives from a calculated document.
struct CartTotalsFigures {
    Decimal totalAmount{};
    /// The sum of the lines' reductions.
    Decimal lineReduction{};
    /// The invoice discount actually applied: `totalAmount − preTaxAmount`.
    /// The document's `reductionAmount` stays 0 for a percent discount (typed
    /// or from an invoice promotion), so it cannot be read from there.
    Decimal invoiceDiscount{};
    Decimal tax{};
    /// `amount − preTaxAmount − taxAmount`.
    Decimal surcharge{};
    Decimal totalQuantity{};
};

CartTotalsFigures cartTotalsFigures(const SaleDocument& document);

/// The label/value rows of a totals block in the given language; money in
/// the store's money format, the quantity as plain decimal text.
std::vector<CartTotalsRow> cartTotalsRows(const SaleDocument& document, CartTotalsForm form, AppLanguage language);

}  // namespace vyk
