#pragma once

#include "core/current_sale.h"

namespace vyk {

struct Customer;

/// A customer chosen in the customer picker or by the invoice-rule gate:
/// id, category id, name, code, phone, address and the walk-in flag
/// (`isDefault`), exactly what the cart's `setCustomer` takes.
using PickedCustomer = CurrentSale::CustomerChoice;

/// What the cart takes for `customer`, however it was chosen (a list, a
/// tile, one just created): the phone shown is the mobile, else the landline.
/// `keepDefaultFlag` false drops the walk-in flag (a customer just created).
PickedCustomer pickedCustomerOf(const Customer& customer, bool keepDefaultFlag = true);

}  // namespace vyk
