/*
 * Each public query builds a path, awaits `_getJson` for the reply as plain text, then lets the
 * parsing helpers of `MasterDataGatewayLegacy` split it into records that are mapped field by
 * field to domain types. The gateway keeps no state besides the shared client, so calls do not
 * depend on each other or on an order. Nothing here catches, so an error from the client or from
 * building a path ends the query and reaches whoever awaits it.
 */
#include "data/remote/legacy/catalog_extras_gateway_legacy.h"

#include <QHash>
#include <algorithm>

#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_record.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/path_segment.h"
#include "domain/json.h"

namespace vyk {

using legacy::dec;
using legacy::firstOf;
using legacy::idOf;
using legacy::textOr;

namespace {

// Shared lookup by field name for the mappings below. Treat the result as borrowed from the record
// and use it while that record is alive.
const Json* legacyField(const Json& record, std::string_view key) {
    return MasterDataGatewayLegacy::_ci(record, key);
}

}  // namespace

CatalogExtrasGatewayLegacy::CatalogExtrasGatewayLegacy(std::shared_ptr<HttpClient> client)
    : _client(std::move(client)) {}

// The path is taken by value because the coroutine suspends: a reference to the caller's temporary
// string might not outlive the wait. The body goes back undecoded, which leaves the choice of
// format to the parsers.
QCoro::Task<QString> CatalogExtrasGatewayLegacy::_getJson(QString path) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.headers.set("Accept", "application/json");
    request.replyType = HttpReplyType::text;
    // This copy lives in the coroutine frame and keeps the client alive until the reply arrives,
    // even if the gateway is destroyed meanwhile. After the wait no member is touched, so keep it
    // that way.
    auto client = _client;
    const HttpResponse response = co_await client->send(std::move(request));
    co_return response.bodyText();
}

QCoro::Task<std::vector<StaffUser>> CatalogExtrasGatewayLegacy::getUsers(QString accountId) {
    const QString reply = co_await _getJson(legacyAccountPrefix(accountId) + QStringLiteral("/users"));
    std::vector<StaffUser> users;
    for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(reply)) {
        // The full name falls back to `UserName`. A record without `DispStatus` takes "1" and
        // therefore passes the filter below, while one with "0" is dropped.
        StaffUser user{.userId = idOf(legacyField(record, "UserId")),
                       .userName = textOr(legacyField(record, "UserName"), QString()),
                       .fullName = textOr(firstOf(record, {"UserFullName", "UserName"}), QString()),
                       .userType = textOr(legacyField(record, "UserType"), QString()),
                       .dispStatus = textOr(legacyField(record, "DispStatus"), QStringLiteral("1"))};
        if (user.dispStatus == QLatin1String("1") || user.dispStatus.isEmpty()) users.push_back(std::move(user));
    }
    // Types compare as text, so "10" sorts before "2". The stable sort keeps the reply's order for
    // users equal in both type and name.
    std::stable_sort(users.begin(), users.end(), [](const StaffUser& a, const StaffUser& b) {
        if (a.userType != b.userType) return a.userType < b.userType;
        return a.fullName < b.fullName;
    });
    co_return users;
}

QCoro::Task<std::vector<ProductUnitProduct>> CatalogExtrasGatewayLegacy::getProductUnits(PosIdentity identity,
                                                                                         QString productId) {
    const QString path =
        legacyStorePrefix(identity) + QStringLiteral("/products/") + pathSegment(productId) + "/unitProducts";
    const QString reply = co_await _getJson(path);
    std::vector<ProductUnitProduct> units;
    for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(reply)) {
        // `PriceBigSale` is looked for before `Price`, so a record holding just a price of 12000
        // gets 12000 for both. The barcode and the default flag are not read from the reply but
        // set to fixed values.
        units.push_back(ProductUnitProduct{.productId = idOf(legacyField(record, "ProductId")),
                                           .unitId = idOf(legacyField(record, "ProductUnitId")),
                                           .unitName = textOr(legacyField(record, "UnitName"), QString()),
                                           .factor = dec(legacyField(record, "Quantity")),
                                           .price = dec(legacyField(record, "Price")),
                                           .priceBigSale = dec(firstOf(record, {"PriceBigSale", "Price"})),
                                           .wholesalePrice = dec(legacyField(record, "WholesalePrice")),
                                           .barcode = std::nullopt,
                                           .isDefault = false});
    }
    co_return units;
}

QCoro::Task<std::optional<Decimal>> CatalogExtrasGatewayLegacy::getProductBalance(PosIdentity identity, QString storeId,
                                                                                  QString productId) {
    // An empty id would leave a blank segment in the path, so the query ends before one is built.
    if (storeId.isEmpty()) co_return std::nullopt;
    // The path is spelled out because the store comes from the argument, whereas
    // `legacyStorePrefix` is given nothing but the identity.
    const QString path = QStringLiteral("pos/accounts/") + pathSegment(identity.accountId) +
                         QStringLiteral("/locations/") + pathSegment(identity.locationId) + QStringLiteral("/stores/") +
                         pathSegment(storeId) + QStringLiteral("/productBalanceAvailable/") + pathSegment(productId);
    const QString reply = co_await _getJson(path);
    // Holds its own record because the list it may come from is gone at the end of the inner
    // block, and `value` below is still needed after that.
    std::optional<Json> record;
    {
        std::vector<Json> records = MasterDataGatewayLegacy::_listOfMaps(reply);
        if (!records.empty()) record = std::move(records.front());
    }
    // A reply that yields no list is tried as one single record. With several records in a list,
    // the first one decides.
    if (!record) record = MasterDataGatewayLegacy::_singleMap(reply);
    if (!record) co_return std::nullopt;
    const Json* value = firstOf(*record, {"ProductBalance", "ProductBalanceAvailable", "Quantity"});
    // A missing figure stays distinct from a balance of zero: the first returns nothing, the
    // second a `Decimal` of 0.
    if (!value) co_return std::nullopt;
    co_return dec(value);
}

QCoro::Task<SystemParams> CatalogExtrasGatewayLegacy::getSystemParams(PosIdentity identity) {
    const QString reply = co_await _getJson(legacyStorePrefix(identity) + QStringLiteral("/systemParams"));
    QHash<QString, QString> params;
    // A record without `ParamName` is stored under the empty key rather than skipped.
    for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(reply))
        params.insert(textOr(legacyField(record, "ParamName"), QString()), textOr(legacyField(record, "ParamValue"), QString()));
    co_return SystemParams::fromParamMap(params);
}

}  // namespace vyk
