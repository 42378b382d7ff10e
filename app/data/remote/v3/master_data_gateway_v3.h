#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "domain/gateway/master_data_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Catalogue, customers, loyalty, prepaid cards, promotions, restaurant
/// layout and kitchen printers from the current JSON API. Holds only the
/// client, whose base address also resolves image addresses.
class MasterDataGatewayV3 : public MasterDataGateway {
public:
    /// One page of a "…/search" download.
    struct SearchPage {
        std::int64_t count = -1;  ///< the server's count; −1 when absent or negative
        std::shared_ptr<const Json> body;
        std::vector<const Json*> rows;  ///< point into `body`
        std::optional<DateTime> serverTime;
    };

    static constexpr int kProductPageSize = 500;
    static constexpr int kCustomerPageSize = 2000;
    static constexpr int kCategoryPageSize = 1000;
    static constexpr int kCategoryMaxPages = 20;

    explicit MasterDataGatewayV3(std::shared_ptr<HttpClient> client);

    QCoro::Task<ProductPage> getProductsByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                     std::int64_t page) override;
    QCoro::Task<std::vector<Product>> getProductsByIds(PosIdentity identity, QStringList productIds) override;
    QCoro::Task<std::optional<QString>> findProductIdByUnitBarcode(PosIdentity identity, QString barcode) override;
    QCoro::Task<std::vector<ProductCategory>> getProductCategories(PosIdentity identity) override;
    QCoro::Task<std::vector<ProductPrinter>> getProductPrinters(PosIdentity identity) override;
    /// Pages of 2000 customers, whatever the caller's page size.
    QCoro::Task<CustomerPage> getCustomersByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                       std::int64_t page) override;
    QCoro::Task<std::vector<Customer>> searchCustomers(PosIdentity identity, QString search) override;
    /// The store's walk-in customer, else the account's.
    QCoro::Task<std::optional<Customer>> getDefaultCustomer(PosIdentity identity) override;
    QCoro::Task<std::vector<CustomerCategory>> getCustomerCategories(PosIdentity identity) override;
    QCoro::Task<std::optional<CustomerBalance>> getCustomerBalance(PosIdentity identity, QString customerId) override;
    /// Absent for an unknown card; PrepaidCardLookupException when the look-up failed.
    QCoro::Task<std::optional<CustomerPrepaidCard>> getPrepaidCardByNumber(PosIdentity identity,
                                                                           QString cardNumber) override;
    QCoro::Task<std::optional<LoyaltyProgram>> getLoyaltyProgram(PosIdentity identity) override;
    QCoro::Task<std::optional<std::int64_t>> getLoyaltyPoint(PosIdentity identity, QString customerId) override;
    QCoro::Task<std::vector<PromotionProgram>> getPromotionPrograms(PosIdentity identity) override;
    QCoro::Task<std::vector<Area>> getAreas(PosIdentity identity) override;
    QCoro::Task<std::vector<DiningTable>> getTables(PosIdentity identity) override;

    // ---- Readers, shared with the product-write and catalog-extras gateways ----

    /// A page of a ".../search" path with the changed-since filter.
    QCoro::Task<SearchPage> _searchPage(QString path, std::optional<DateTime> since, QString store, std::int64_t page,
                                        int pageSize, bool includeDeleted = false);
    /// The body _searchPage sends.
    static Json _searchPageBody(const std::optional<DateTime>& since, const QString& store, std::int64_t page,
                                int pageSize, bool includeDeleted);
    /// A server product; `base` resolves its image address.
    static Product _productOf(const Json& row, const QString& base,
                              const std::optional<QString>& locationId = std::nullopt);
    /// The product's unit list; absent when the reply carried none.
    static std::optional<std::vector<ProductUnitProduct>> _unitsOf(const Json& row, const QString& productId);
    /// One unit row; absent for a row without id, inactive, or with a factor of 0 or less.
    static std::optional<ProductUnitProduct> _productUnitOf(const Json& row, const QString& productId);
    static std::optional<QString> _imageUrlOf(const Json& row, const QString& productId, const QString& base);
    static Customer _customerOf(const Json& row);
    /// The first of the keys whose trimmed text is not empty, passing over blanks; "" when none.
    static QString _firstPhone(const Json& row, std::initializer_list<std::string_view> keys);
    static PromotionProgram _promotionOf(const Json& row);
    /// Ids under `keys` as given, else those of the list's objects joined with ",".
    static QString _joinIds(const Json& row, std::initializer_list<std::string_view> keys, std::string_view listKey,
                            std::string_view itemKey);

    /// Readers of whole pages (the master-data pull's hot path).
    static ProductPage _productPageOf(const SearchPage& page, const QString& locationId, const QString& base);
    static CustomerPage _customerPageOf(const SearchPage& page);
    /// The parts of a search reply: "data" a list of objects or absent, "count" a number or absent.
    static SearchPage _searchPageOf(std::shared_ptr<const Json> body, const std::optional<QString>& dateHeader);

private:
    QCoro::Task<std::optional<Customer>> _defaultCustomer(PosIdentity identity, bool scoped);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
