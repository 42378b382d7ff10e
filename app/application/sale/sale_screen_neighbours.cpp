#include "application/sale/sale_screen_neighbours.h"

namespace vyk {

const Cell<std::shared_ptr<SaleScreenNeighbours>> saleScreenNeighboursProvider(
    "saleScreenNeighboursProvider", [](const Ref&) { return std::make_shared<SaleScreenNeighbours>(); });

}  // namespace vyk
