#pragma once

#include "application/sale/picked_customer.h"
#include "domain/sale/sale_document.h"

namespace vyk {

/// Writes a picked customer onto a table order: id, category, name, code,
/// phone, address and the walk-in flag.
void putCustomerOnOrder(SaleDocument& order, const PickedCustomer& customer);

}  // namespace vyk
