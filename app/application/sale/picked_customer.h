#pragma once

#include "core/current_sale.h"

namespace vyk {

/// A customer chosen in the customer picker or by the invoice-rule gate:
/// id, category id, name, code, phone, address and the walk-in flag
/// (`isDefault`), exactly what the cart's `setCustomer` takes.
using PickedCustomer = CurrentSale::CustomerChoice;

}  // namespace vyk
