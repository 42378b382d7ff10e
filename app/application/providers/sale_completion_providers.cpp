#include "application/providers/sale_completion_providers.h"

#include "application/sale/sale_completion.h"

namespace vyk {

const Cell<std::shared_ptr<SaleCompletion>> saleCompletionProvider("saleCompletionProvider", [](const Ref&) {
    return std::shared_ptr<SaleCompletion>();
});

}  // namespace vyk
