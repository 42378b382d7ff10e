#pragma once

#include <QSet>
#include <memory>
#include <string_view>

#include "domain/gateway/master_data_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;
class QjXmlNode;

/// The legacy XML service's catalogue, customers, restaurant layout and
/// loyalty. Replies come as XML or JSON; records are read with the reply
/// reader below, whose keys match without regard to case. Every id placed in a
/// path goes through pathSegment: a refused one fails the call unsent.
class MasterDataGatewayLegacy : public MasterDataGateway {
public:
    explicit MasterDataGatewayLegacy(std::shared_ptr<HttpClient> client);

    // ---- reply reader ----

    /// One record (a JSON object) per child of the XML root, or per element of
    /// a JSON array; blank, a JSON non-array or an XML root without children
    /// give none. Malformed XML or JSON and a non-object array element throw.
    static std::vector<Json> _listOfMaps(const std::optional<QString>& body);
    /// The leaf children of an element as a record of texts (local names,
    /// untrimmed text, the later of two equal names wins).
    static Json _xmlToMap(const QjXmlNode& element);
    /// The value under `key`: the exact key first (even when it holds null),
    /// else the first key equal without regard to case; nullptr when none.
    /// Allocates nothing on an exact hit.
    static const Json* _ci(const Json& record, std::string_view key);
    /// One record from a reply: the XML root's leaf children, or a JSON
    /// object; nothing for a blank reply or any other JSON value.
    static std::optional<Json> _singleMap(const std::optional<QString>& body);

    // ---- catalogue ----

    QCoro::Task<std::vector<ProductCategory>> getProductCategories(PosIdentity identity) override;
    /// Page 0 holds every product changed since the time, with its default
    /// image; later pages are empty without a request. A reply that read no
    /// product reports no total (-1), so a blank reply never sweeps.
    QCoro::Task<ProductPage> getProductsByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                     std::int64_t page) override;
    QCoro::Task<std::vector<PromotionProgram>> getPromotionPrograms(PosIdentity identity) override;
    /// Served by the current API only: empty, without a request.
    QCoro::Task<std::vector<Product>> getProductsByIds(PosIdentity identity, QStringList productIds) override;
    QCoro::Task<std::optional<QString>> findProductIdByUnitBarcode(PosIdentity identity, QString barcode) override;
    QCoro::Task<std::vector<Customer>> searchCustomers(PosIdentity identity, QString search) override;

    // ---- customers, layout, loyalty ----

    /// Failures are logged and give an empty list.
    QCoro::Task<std::vector<CustomerCategory>> getCustomerCategories(PosIdentity identity) override;
    /// Account-wide pages of 2000. Without a count in the reply the count is
    /// the number read, and -1 (none) when nothing was read.
    QCoro::Task<CustomerPage> getCustomersByUpdateDate(PosIdentity identity, std::optional<DateTime> changedSince,
                                                       std::int64_t page) override;
    QCoro::Task<std::vector<Area>> getAreas(PosIdentity identity) override;
    QCoro::Task<std::vector<DiningTable>> getTables(PosIdentity identity) override;
    QCoro::Task<std::vector<ProductPrinter>> getProductPrinters(PosIdentity identity) override;
    /// Failures are logged and give nothing.
    QCoro::Task<std::optional<std::int64_t>> getLoyaltyPoint(PosIdentity identity, QString customerId) override;
    QCoro::Task<std::optional<LoyaltyProgram>> getLoyaltyProgram(PosIdentity identity) override;
    QCoro::Task<std::optional<CustomerBalance>> getCustomerBalance(PosIdentity identity, QString customerId) override;
    /// A blank number gives nothing unsent; a failed lookup throws
    /// PrepaidCardLookupException.
    QCoro::Task<std::optional<CustomerPrepaidCard>> getPrepaidCardByNumber(PosIdentity identity,
                                                                           QString cardNumber) override;
    /// The legacy service keeps no walk-in customer: nothing, without a request.
    QCoro::Task<std::optional<Customer>> getDefaultCustomer(PosIdentity identity) override;

    // ---- record readers (public for the benchmark and tests) ----

    static Product _productFromMap(const Json& record);
    static Customer _customerFromMap(const Json& record);

    /// Largest default image taken; a bigger one is dropped with a warning.
    static constexpr qsizetype kMaxImageBytes = 16 * 1024 * 1024;

private:
    /// A category of an XML category list: texts of `idElement`, ParentId and
    /// CategoryName trimmed, DispStatus as sent ("1" when absent).
    struct CategoryRow {
        QString id;
        QString parent;
        QString name;
        QString status;
    };
    /// The named categories of a reply, in order; none unless it is XML.
    static std::vector<CategoryRow> _categoryRows(const QString& reply, const QString& idElement);

    QCoro::Task<std::vector<Product>> _attachImages(PosIdentity identity, std::vector<Product> products);
    QCoro::Task<QSet<QString>> _productIdsWithImages(PosIdentity identity);
    QCoro::Task<std::optional<QString>> _productImageBase64(PosIdentity identity, QString productId);
    /// GET a path with "Accept: application/json" when `json`; the reply text.
    QCoro::Task<QString> _getText(QString path, QList<std::pair<QString, QString>> query = {}, bool json = false);

    std::shared_ptr<HttpClient> _client;
};

/// "main/accounts/{account}/locations/{location}", both through pathSegment.
QString legacyStorePrefix(const PosIdentity& identity);
/// "main/accounts/{account}", through pathSegment.
QString legacyAccountPrefix(const QString& accountId);

}  // namespace vyk
