#pragma once

#include <cstddef>
#include <vector>

#include "domain/sale/sale_document.h"

namespace vyk {

/// Newest first by `updDttm` (a missing date is the oldest), then by code
/// descending; of several documents with the same code (trimmed, any letter
/// case) only the first stays, and documents without a code all stay.
std::vector<SaleDocument> latestPerCode(std::vector<SaleDocument> documents);
/// The same as positions into `documents`, which stay where they are (a
/// document is large: a list of thousands is cheaper read through these).
std::vector<std::size_t> latestPerCodeOrder(const std::vector<SaleDocument>& documents);
/// Newest first by `updDttm` (a missing date is the oldest), ties kept in order.
void sortNewestFirst(std::vector<SaleDocument>& documents);
/// The same as positions into `documents`.
std::vector<std::size_t> newestFirstOrder(const std::vector<SaleDocument>& documents);

}  // namespace vyk
