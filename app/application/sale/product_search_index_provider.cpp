/*
 * Derives the sale screens' search index from the product list, session and repository, then the
 * entry tables from that index, so a change upstream passes through both in turn.
 */
#include "application/sale/product_search_index_provider.h"

#include "application/providers/database_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "data/repositories/local_product_repository.h"

namespace vyk {

const Cell<ProductSearchIndex> productSearchIndexProvider("productSearchIndexProvider", [](const Ref& ref) {
    // The list's reloads are the index's: both follow the same invalidations.
    const auto& list = ref.watch(productListProvider);
    const auto& session = ref.watch(sessionProvider).state();
    auto repository = ref.watch(productRepositoryProvider);
    // The watches above come before this return, so even a run that ends empty has watched all
    // three.
    if (!list.value || !session || session->locationId.isEmpty()) return ProductSearchIndex();
    // The local repository supplies its own index for the store; any other kind gets one built
    // from the list.
    if (auto* local = dynamic_cast<LocalProductRepository*>(repository.get())) {
        return local->saleIndex(session->locationId);
    }
    return ProductSearchIndex(*list.value);
});

const Cell<std::shared_ptr<const ProductEntryTables>> productEntryTablesProvider(
    "productEntryTablesProvider", [](const Ref& ref) {
        return std::make_shared<const ProductEntryTables>(ref.watch(productSearchIndexProvider));
    });

}  // namespace vyk
