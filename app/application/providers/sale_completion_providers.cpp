/*
 * Keeps one factory for the whole process and lets the cell call it with its own container.
 */
#include "application/providers/sale_completion_providers.h"

#include "application/container/provider_container.h"
#include "application/sale/sale_completion.h"

namespace vyk {

namespace {

SaleCompletionFactory& installedSaleCompletionFactory() {
    static SaleCompletionFactory factory;
    return factory;
}

}  // namespace

void installSaleCompletionFactory(SaleCompletionFactory factory) {
    installedSaleCompletionFactory() = std::move(factory);
}

// The factory is not a watched cell, so installing one later does not by itself rebuild a value
// already made, null included.
const Cell<std::shared_ptr<SaleCompletion>> saleCompletionProvider("saleCompletionProvider", [](const Ref& ref) {
    const SaleCompletionFactory& factory = installedSaleCompletionFactory();
    return factory ? factory(ref.container()) : std::shared_ptr<SaleCompletion>();
});

}  // namespace vyk
