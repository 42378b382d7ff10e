/*
 * Maps a customer record to the value the cart takes, in one expression.
 */
#include "application/sale/picked_customer.h"

#include "domain/catalog/customer.h"
#include "domain/search/customer_search.h"

namespace vyk {

PickedCustomer pickedCustomerOf(const Customer& customer, bool keepDefaultFlag) {
    // The initialisers are positional, so their order must match the cart type's own. A missing
    // category id becomes an empty string.
    return PickedCustomer{customer.customerId,
                          customer.customerCategoryId.value_or(QString()),
                          customer.customerName,
                          customer.customerCode,
                          customerDisplayPhone(customer),
                          customer.address,
                          keepDefaultFlag && customer.isDefault};
}

}  // namespace vyk
