#pragma once

#include <vector>

#include "domain/sale/sale_document.h"

namespace vyk {

/// Newest first by `updDttm` (a missing date is the oldest), then by code
/// descending; of several documents with the same code (trimmed, any letter
/// case) only the first stays, and documents without a code all stay.
std::vector<SaleDocument> latestPerCode(std::vector<SaleDocument> documents);
/// Newest first by `updDttm` (a missing date is the oldest), ties kept in order.
void sortNewestFirst(std::vector<SaleDocument>& documents);

}  // namespace vyk
