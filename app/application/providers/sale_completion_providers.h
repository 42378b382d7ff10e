#pragma once

#include <functional>
#include <memory>

#include "application/container/cell.h"

namespace vyk {

class ProviderContainer;
class SaleCompletion;

/// Builds the sale completion of a container; the screens' layer installs it
/// (the application layer has no dialogs).
using SaleCompletionFactory = std::function<std::shared_ptr<SaleCompletion>(ProviderContainer&)>;
void installSaleCompletionFactory(SaleCompletionFactory factory);

/// The pay pipeline and line-editing dialogs the sale screens share: the
/// installed factory's, null while none is installed (tests override it).
extern const Cell<std::shared_ptr<SaleCompletion>> saleCompletionProvider;

}  // namespace vyk
