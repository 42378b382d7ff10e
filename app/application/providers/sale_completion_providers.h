#pragma once

#include <memory>

#include "application/container/cell.h"

namespace vyk {

class SaleCompletion;

/// The pay pipeline and line-editing dialogs the sale screens share. Null
/// until the sale-completion services are bound (tests override it).
extern const Cell<std::shared_ptr<SaleCompletion>> saleCompletionProvider;

}  // namespace vyk
