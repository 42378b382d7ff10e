#pragma once

#include <QString>

#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/promotion/promotion_program.h"

namespace vyk {

class ProviderContainer;

/// The local writes of the manage dialogs and lists, bound to the container's
/// repositories. Each throws what the database throws.
namespace manage_writes {

/// A product saved without a write gateway: stored and marked as this
/// terminal's own, so pulls neither sweep nor replace it.
void storeLocalProduct(ProviderContainer& container, const Product& product);
/// The server's copy after an accepted save: the product and its selling
/// units in one transaction; the row is the server's again.
void storeServerProduct(ProviderContainer& container, const Product& product);
/// A promotion edited here: stored and marked as this terminal's own.
void storePromotion(ProviderContainer& container, const PromotionProgram& program);
/// Stores the customer, then asks the uploader to send it (not awaited).
void storeCustomer(ProviderContainer& container, const Customer& customer);

void deleteProduct(ProviderContainer& container, const QString& productId);
void deleteCustomer(ProviderContainer& container, const QString& customerId);
void deletePromotion(ProviderContainer& container, const QString& promotionId);

/// The account number fresh ids start with ("" when signed out).
QString accountPrefix(ProviderContainer& container);

}  // namespace manage_writes

}  // namespace vyk
