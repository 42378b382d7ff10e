/*
 * Derives the totals of a calculated sale document and lays them out as labelled rows. The figures
 * are worked out first and do not depend on the form; the form then decides how discounts are
 * merged, which label the quantity gets and in what order the rows appear. Nothing is written back
 * to the document.
 */
#include "application/sale/cart_totals_rows.h"

#include "core/money_format.h"
#include "domain/sale/sale_document.h"

namespace vyk {

// With totalAmount 100, preTaxAmount 90, taxAmount 9 and amount 104, the invoice discount is 100 −
// 90 = 10 and the surcharge is 104 − 90 − 9 = 5.
CartTotalsFigures cartTotalsFigures(const SaleDocument& document) {
    CartTotalsFigures figures;
    figures.totalAmount = document.totalAmount;
    for (const auto& line : document.details) {
        figures.lineReduction += line.reductionAmount;
        figures.totalQuantity += line.quantity;
    }
    figures.invoiceDiscount = document.totalAmount - document.preTaxAmount;
    figures.tax = document.taxAmount;
    figures.surcharge = document.amount - document.preTaxAmount - document.taxAmount;
    return figures;
}

std::vector<CartTotalsRow> cartTotalsRows(const SaleDocument& document, CartTotalsForm form, AppLanguage language) {
    const AppLocalizations& l10n = lookupAppLocalizations(language);
    const CartTotalsFigures figures = cartTotalsFigures(document);
    // These two forms can show the invoice discount in its own row, so it must stay out of the
    // product reduction there.
    const bool cartForm = form == CartTotalsForm::cart || form == CartTotalsForm::normalSale;
    const Decimal zero;

    const CartTotalsRow total{CartTotalsKey::totalAmount,
                              l10n.pick(QStringLiteral("Tổng hàng"), QStringLiteral("Total Amount"),
                                        QStringLiteral("Somme totale")),
                              fmtMoney(figures.totalAmount)};
    // With line reductions of 5 and an invoice discount of 10, the cart forms show 5 here and -10
    // in a separate row, while the restaurant forms show 15. Adding the discount in both places
    // would count it twice.
    const Decimal reduction = cartForm ? figures.lineReduction : figures.lineReduction + figures.invoiceDiscount;
    const CartTotalsRow productReduction{CartTotalsKey::productReduction,
                                         l10n.pick(QStringLiteral("Giảm giá SP"), QStringLiteral("Product reduction"),
                                                   QStringLiteral("Remise produit")),
                                         fmtMoney(reduction)};
    const CartTotalsRow tax{CartTotalsKey::tax,
                            l10n.pick(QStringLiteral("VAT"), QStringLiteral("GST"), QStringLiteral("TVA")),
                            fmtMoney(figures.tax)};
    const CartTotalsRow surcharge{
        CartTotalsKey::surcharge,
        l10n.pick(QStringLiteral("Phụ thu"), QStringLiteral("Surcharge"), QStringLiteral("Surtaxe")),
        fmtMoney(figures.surcharge)};
    const QString quantityLabel =
        form == CartTotalsForm::restaurantCompact
            ? l10n.pick(QStringLiteral("SL"), QStringLiteral("Qty"), QStringLiteral("Qté"))
            : l10n.pick(QStringLiteral("Tổng số lượng"), QStringLiteral("Total quantity"),
                        QStringLiteral("Quantité totale"));
    const CartTotalsRow quantity{CartTotalsKey::totalQuantity, quantityLabel, fmtQty(figures.totalQuantity)};
    // The surcharge row appears only for a positive figure; the tax row is kept even at zero.
    const bool hasSurcharge = figures.surcharge > zero;

    std::vector<CartTotalsRow> rows;
    switch (form) {
        case CartTotalsForm::cart:
        case CartTotalsForm::normalSale:
            rows.push_back(total);
            rows.push_back(productReduction);
            // The figure is positive when there is a discount, so the minus sign is put in front
            // of the formatted text.
            if (figures.invoiceDiscount > zero) {
                rows.push_back({CartTotalsKey::invoiceDiscount,
                                l10n.pick(QStringLiteral("Chiết khấu HĐ"), QStringLiteral("Invoice Discount"),
                                          QStringLiteral("Réduction de facture")),
                                QStringLiteral("-") + fmtMoney(figures.invoiceDiscount)});
            }
            // The two surcharge checks around the tax row exclude each other, so the row is added
            // at most once.
            if (form == CartTotalsForm::normalSale && hasSurcharge) rows.push_back(surcharge);
            rows.push_back(tax);
            if (form == CartTotalsForm::cart && hasSurcharge) rows.push_back(surcharge);
            rows.push_back(quantity);
            break;
        case CartTotalsForm::restaurantFull:
            rows.push_back(total);
            rows.push_back(productReduction);
            if (hasSurcharge) rows.push_back(surcharge);
            rows.push_back(tax);
            rows.push_back(quantity);
            break;
        case CartTotalsForm::restaurantCompact:
            rows.push_back(total);
            rows.push_back(productReduction);
            rows.push_back(tax);
            rows.push_back(quantity);
            if (hasSurcharge) rows.push_back(surcharge);
            break;
    }
    return rows;
}

}  // namespace vyk
