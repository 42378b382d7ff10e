#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "domain/decimal.h"

namespace vyk {

class OrderCalculator;
struct SaleDocument;

/// Why a document cannot be returned.
enum class ReturnBlock { notAnInvoice, isReturn, paidByPoints, nothingLeft };

/// A return: its reference holds an invoice code ("BL", any case), or it is
/// worth less than nothing.
bool isReturnDocument(const SaleDocument& document);

/// What is still returnable of each source line (same order), in the line's
/// unit. Earlier returns are charged per product and unit to the first lines
/// first, each up to its quantity.
std::vector<Decimal> returnableQuantities(const SaleDocument& source, const std::vector<SaleDocument>& earlierReturns);

/// The first reason that stops a return, or none when it may go ahead.
std::optional<ReturnBlock> returnBlockOf(const SaleDocument& source, const std::vector<Decimal>& returnable);

/// The message a cashier sees for a block, in the current language.
QString returnBlockText(ReturnBlock block, const SaleDocument& source);

/// A new invoice returning `quantities` (one per source line, capped at the
/// line) of `source`, with negative quantities, a reference to the source's
/// code and its fixed reduction and surcharge charged in proportion. The source
/// is not changed. `idPrefix` prefixes the new ids.
SaleDocument buildReturnDocument(const SaleDocument& source, const std::vector<Decimal>& quantities,
                                 const QString& idPrefix, const OrderCalculator& calculator,
                                 const std::optional<QString>& invoiceFullName,
                                 const std::optional<QString>& updatingUser);

}  // namespace vyk
