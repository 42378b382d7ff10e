#pragma once

#include <QString>

#include "core/permissions.h"

namespace vyk {

struct SystemParams;
struct StoreDeleteRules;

/// How much of the document history a user may search.
enum class LookupAccess { all, ownOnly, denied };

/// What the restaurant screen does before changing an open table order.
enum class TableOrderEditAccess { allowed, needsPassword, needsOrderPassword, denied };

LookupAccess invoiceLookupAccess(const LookupViewer& viewer, bool saleViewInvoice);
LookupAccess orderLookupAccess(const LookupViewer& viewer, bool saleViewOrder, bool saleViewOtherOrder);
/// Stricter than the others: an unknown user type may not edit products.
bool canSaleEditProduct(const LookupViewer& viewer, bool saleEditProduct);

/// Cancelling an open table order. Staff are refused while the store's rules
/// are unknown on this terminal.
TableOrderEditAccess cancelTableOrderAccess(const LookupViewer& viewer, bool anyLineSentToKitchen,
                                            const StoreDeleteRules& rules, bool provisionalPrinted, bool canVoidOrder);
/// Lowering a line below what was sent to the kitchen.
TableOrderEditAccess reduceKitchenPrintedAccess(const LookupViewer& viewer, const StoreDeleteRules& rules);
/// Lowering a line of an order whose provisional bill was printed.
TableOrderEditAccess reducePrintedOrderAccess(const LookupViewer& viewer, const StoreDeleteRules& rules);

/// A non-empty typed text equal to the store's password (constant time).
bool matchesPayingInvoicePassword(const QString& typed, const SystemParams& params);
bool matchesSellDeleteOrderPassword(const QString& typed, const SystemParams& params);

/// Whether this terminal may take payment; `isLanClient`: it takes orders for another.
bool canPayOnThisDevice(const SystemParams& params, bool isLanClient);
bool canPrintProvisionalOnThisDevice(const SystemParams& params, bool isLanClient);
bool canPrintProvisional(const LookupViewer& viewer, const SystemParams& params);

}  // namespace vyk
