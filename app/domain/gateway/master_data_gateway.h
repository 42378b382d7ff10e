/*
 * Abstract, asynchronous source of the data a terminal sells from. Products and customers can be
 * pulled in pages selected by change time and page number: a full pull passes nullopt as the time,
 * a later one the time to continue from. Other lists arrive whole in one vector, and lookups of a
 * single item give an optional that must be tested before use.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "domain/catalog/area.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/customer_category.h"
#include "domain/catalog/customer_page.h"
#include "domain/catalog/customer_prepaid_card.h"
#include "domain/catalog/dining_table.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_page.h"
#include "domain/catalog/product_printer.h"
#include "domain/category/product_category.h"
#include "domain/date_time.h"
#include "domain/gateway/pos_identity.h"
#include "domain/payment/customer_balance.h"
#include "domain/promotion/loyalty_program.h"
#include "domain/promotion/promotion_program.h"

namespace vyk {

/// Catalogue, customers, restaurant layout and loyalty from the server.
class MasterDataGateway {
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~MasterDataGateway() = default;

    /// One page of the products changed since a time (all when nullopt).
    virtual QCoro::Task<ProductPage> getProductsByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                             std::int64_t page) = 0;
    // Match the results by product id: the signature promises neither the order of productIds nor
    // one product for each id.
    virtual QCoro::Task<std::vector<Product>> getProductsByIds(PosIdentity identity, QStringList productIds) = 0;
    // Gives just the id, so a caller that needs the product itself can pass it on to
    // getProductsByIds.
    virtual QCoro::Task<std::optional<QString>> findProductIdByUnitBarcode(PosIdentity identity, QString barcode) = 0;
    // Has no change time or page, so a refresh asks for the complete list again.
    virtual QCoro::Task<std::vector<ProductCategory>> getProductCategories(PosIdentity identity) = 0;
    virtual QCoro::Task<std::vector<ProductPrinter>> getProductPrinters(PosIdentity identity) = 0;
    /// One page of the customers changed since a time (all when nullopt).
    virtual QCoro::Task<CustomerPage> getCustomersByUpdateDate(PosIdentity identity,
                                                               std::optional<DateTime> changedSince,
                                                               std::int64_t page) = 0;
    /// At most 20 customers; an empty text gives none without a call.
    virtual QCoro::Task<std::vector<Customer>> searchCustomers(PosIdentity identity, QString search) = 0;
    /// The location's walk-in customer.
    virtual QCoro::Task<std::optional<Customer>> getDefaultCustomer(PosIdentity identity) = 0;
    virtual QCoro::Task<std::vector<CustomerCategory>> getCustomerCategories(PosIdentity identity) = 0;
    /// The customer's debt figures.
    virtual QCoro::Task<std::optional<CustomerBalance>> getCustomerBalance(PosIdentity identity,
                                                                           QString customerId) = 0;
    // nullopt carries no reason. PrepaidCardLookupException describes a lookup that failed, which
    // must be kept apart from an unknown card.
    virtual QCoro::Task<std::optional<CustomerPrepaidCard>> getPrepaidCardByNumber(PosIdentity identity,
                                                                                   QString cardNumber) = 0;
    virtual QCoro::Task<std::optional<LoyaltyProgram>> getLoyaltyProgram(PosIdentity identity) = 0;
    /// The customer's points.
    virtual QCoro::Task<std::optional<std::int64_t>> getLoyaltyPoint(PosIdentity identity, QString customerId) = 0;
    // Several programs may come back, unlike the single optional loyalty program; having none is
    // an empty vector.
    virtual QCoro::Task<std::vector<PromotionProgram>> getPromotionPrograms(PosIdentity identity) = 0;
    virtual QCoro::Task<std::vector<Area>> getAreas(PosIdentity identity) = 0;
    // Takes no area id, so the tables of one area cannot be requested separately.
    virtual QCoro::Task<std::vector<DiningTable>> getTables(PosIdentity identity) = 0;
};

}  // namespace vyk
