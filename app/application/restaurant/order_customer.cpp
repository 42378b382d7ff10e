/*
 * Overwrites the order's customer fields together, so nothing of the customer who was on it before
 * stays behind, not even an address the new one lacks.
 */
#include "application/restaurant/order_customer.h"

namespace vyk {

void putCustomerOnOrder(SaleDocument& order, const PickedCustomer& customer) {
    order.customerId = customer.customerId;
    order.customerCategoryId = customer.customerCategoryId;
    order.customerName = customer.customerName;
    order.customerCode = customer.customerCode;
    order.customerPhone = customer.customerPhone;
    order.customerAddress = customer.customerAddress;
    order.isDefaultCustomer = customer.isDefault;
}

}  // namespace vyk
