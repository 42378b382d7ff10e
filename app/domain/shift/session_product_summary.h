#pragma once

#include <vector>

#include "domain/shift/session_product_line.h"

namespace vyk {

struct SaleDocument;

/// Quantities sold per product and unit over the invoices of a shift, in
/// order of first appearance; paused lines (dispStatus "4") are left out and
/// returns are netted against sales. The name is the first one seen.
std::vector<SessionProductLine> sessionProductSummary(const std::vector<SaleDocument>& invoices);

}  // namespace vyk
