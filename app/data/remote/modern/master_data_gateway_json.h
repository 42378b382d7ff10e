#pragma once

#include <memory>

#include "data/remote/api_config.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Catalogue, customers, restaurant layout and loyalty from the intermediate
/// JSON service: the legacy service's paths, camelCase keys read exactly, ISO
/// dates, no paging and no product images. A download that read no record
/// reports no total (-1), so a blank reply never lets the pull remove rows.
/// Operations of the current API only (products by id, barcode lookup,
/// customer search) answer empty without a request.
class MasterDataGatewayJson : public MasterDataGateway {
public:
    explicit MasterDataGatewayJson(std::shared_ptr<HttpClient> client);

    /// Which back end this is: never the current API.
    static constexpr ApiBackend backend() { return ApiBackend::modern; }

    QCoro::Task<ProductPage> getProductsByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                     std::int64_t page) override;
    QCoro::Task<std::vector<Product>> getProductsByIds(PosIdentity identity, QStringList productIds) override;
    QCoro::Task<std::optional<QString>> findProductIdByUnitBarcode(PosIdentity identity, QString barcode) override;
    QCoro::Task<std::vector<ProductCategory>> getProductCategories(PosIdentity identity) override;
    QCoro::Task<std::vector<ProductPrinter>> getProductPrinters(PosIdentity identity) override;
    QCoro::Task<CustomerPage> getCustomersByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                       std::int64_t page) override;
    QCoro::Task<std::vector<Customer>> searchCustomers(PosIdentity identity, QString search) override;
    QCoro::Task<std::optional<Customer>> getDefaultCustomer(PosIdentity identity) override;
    QCoro::Task<std::vector<CustomerCategory>> getCustomerCategories(PosIdentity identity) override;
    QCoro::Task<std::optional<CustomerBalance>> getCustomerBalance(PosIdentity identity, QString customerId) override;
    QCoro::Task<std::optional<CustomerPrepaidCard>> getPrepaidCardByNumber(PosIdentity identity,
                                                                           QString cardNumber) override;
    QCoro::Task<std::optional<LoyaltyProgram>> getLoyaltyProgram(PosIdentity identity) override;
    QCoro::Task<std::optional<std::int64_t>> getLoyaltyPoint(PosIdentity identity, QString customerId) override;
    QCoro::Task<std::vector<PromotionProgram>> getPromotionPrograms(PosIdentity identity) override;
    QCoro::Task<std::vector<Area>> getAreas(PosIdentity identity) override;
    QCoro::Task<std::vector<DiningTable>> getTables(PosIdentity identity) override;

    /// Record readers; each throws ModernReplyTypeError for a value of the wrong kind.
    static Product productFromJson(const Json& object);
    static PromotionProgram promotionFromJson(const Json& object);
    static Customer customerFromJson(const Json& object);

private:
    /// "main/accounts/<account>/locations/<location>", ids as path segments.
    static QString storePrefix(const PosIdentity& identity);
    /// GET `path` and give the decoded reply (null when empty).
    QCoro::Task<std::shared_ptr<const Json>> fetch(QString path, QList<std::pair<QString, QString>> query);
    QCoro::Task<std::shared_ptr<const Json>> fetch(QString path);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
