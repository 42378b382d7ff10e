#pragma once

#include <memory>

#include "application/container/cell.h"
#include "application/sale/product_entry_tables.h"
#include "domain/search/product_search.h"

namespace vyk {

/// The sale screens' catalogue with its search keys: the product repository's
/// kept sale index of the session's store, taken again whenever the product
/// list reloads (a master-data pull, a stale product), never on a cart
/// change. Empty while signed out or while the list loads.
extern const Cell<ProductSearchIndex> productSearchIndexProvider;

/// The entry look-ups of the current index, built once per index.
extern const Cell<std::shared_ptr<const ProductEntryTables>> productEntryTablesProvider;

}  // namespace vyk
