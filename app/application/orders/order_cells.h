#pragma once

#include <QString>
#include <array>

#include "domain/decimal.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class AppLocalizations;

/// The texts of one document's row in the orders browser and the lookup.
namespace order_cells {

/// An invoice's code, upper-cased, starts with "BL"; an order's with "DH".
bool hasInvoiceCode(const SaleDocument& document);
bool hasOrderCode(const SaleDocument& document);

/// The code, or the id when there is none.
QString label(const SaleDocument& document);
/// `updDttm` in the interface's date-time format (local wall time), or "".
QString dateText(const SaleDocument& document, const AppLocalizations& l);
/// The customer's name, or "Walk-in customer".
QString customerText(const SaleDocument& document, const AppLocalizations& l);
/// `totalAmount` when above 0, else `productAmount` when above 0, else `amount`.
Decimal goodsTotal(const SaleDocument& document);
/// The discount amount when above 0, else the percent and "%" ("0%" undiscounted).
QString discountText(const SaleDocument& document);
/// Invoices (code "BL…"): "1" Saved, "0" Open, "4" Paying, others unchanged;
/// orders: the order status label.
QString browserStatus(const SaleDocument& document, const AppLocalizations& l);
/// Orders mode: the order status label; invoices mode: "1"/"2" Saved, "4"
/// Paying, others "—".
QString lookupStatus(const SaleDocument& document, bool ordersMode, const AppLocalizations& l);

}  // namespace order_cells

/// The lookup table's base widths (No., code, date, customer, goods total,
/// discount, amount, paid, status); they add up to 955.
inline constexpr std::array<double, 9> kInvoiceBaseColumnWidths{40, 140, 120, 105, 110, 100, 110, 110, 120};

/// The base widths, the whole excess of `available` over their sum given to
/// the code column.
std::array<double, 9> invoiceColumnWidths(double available);

}  // namespace vyk
