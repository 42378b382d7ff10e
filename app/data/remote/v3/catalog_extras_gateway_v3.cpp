/*
 * Reads store parameters, the units of a product and its stock, and forwards the staff list to
 * another gateway. Parameters and units are needed as a whole, so a refused reply throws with the
 * server's reason. Stock is looked up in two steps: a direct route first, then an inventory search
 * if that route gave no usable answer. Rows that name another store or product are skipped while
 * the replies are mapped.
 */
#include "data/remote/v3/catalog_extras_gateway_v3.h"

#include <QHash>
#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

using namespace v3;

namespace {

/// The reply's message in brackets, or "empty body".
QString reasonOf(const HttpResponse& response) {
    // Used only to build exception texts; a null body or a missing message still gives a readable
    // reason.
    const Json& body = response.data();
    const Json& message = json::member(body, "message");
    if (body.is_null() || message.is_null()) return QStringLiteral("empty body");
    return str(message);
}

}  // namespace

CatalogExtrasGatewayV3::CatalogExtrasGatewayV3(std::shared_ptr<HttpClient> client,
                                               std::shared_ptr<CatalogExtrasGateway> users)
    : _client(std::move(client)), _users(std::move(users)) {}

QCoro::Task<SystemParams> CatalogExtrasGatewayV3::getSystemParams(PosIdentity identity) {
    // The trimmed id is used for both the query and the row comparison below, so stray spaces
    // cannot make the store's own rows look foreign.
    const QString locationId = identity.locationId.trimmed();
    if (locationId.isEmpty()) throw std::runtime_error("getSystemParams: missing locationId");
    auto client = _client;
    const HttpQuery query{{"locationId", locationId}};
    const HttpResponse response = co_await client->get(QStringLiteral("config"), query);
    if (!succeeded(response.data()))
        throw std::runtime_error(("config: server returned no params (" + reasonOf(response) + u')').toStdString());
    QHash<QString, QString> params;
    for (const Json* row : dataList(response.data())) {
        // A row without a location applies to every store and is kept; a row of another location
        // is skipped.
        const QString own = str(pick(*row, {"location_id", "locationId"})).trimmed();
        if (!own.isEmpty() && own != locationId) continue;
        const QString name = str(pick(*row, {"param_name", "paramName"}));
        if (name.isEmpty()) continue;
        // A later row with the same name replaces the earlier one, so the order of the reply
        // decides between duplicates.
        params.insert(name, str(pick(*row, {"param_value", "paramValue"})));
    }
    co_return SystemParams::fromParamMap(params);
}

QCoro::Task<std::vector<ProductUnitProduct>> CatalogExtrasGatewayV3::getProductUnits(PosIdentity identity,
                                                                                     QString productId) {
    // Throws before any request is made when there is no store scope; the path given here only
    // names the call in that error.
    const QString store = requireStoreScope(identity.locationId, QStringLiteral("product/{id}/units"));
    const QString path = QStringLiteral("product/") + pathSegment(productId) + QStringLiteral("/units");
    auto client = _client;
    const HttpQuery query{{QStringLiteral("locationId"), store}};
    const HttpResponse response = co_await client->get(path, query);
    if (!succeeded(response.data()))
        throw std::runtime_error(
            ("product/" + productId + "/units: server returned no units (" + reasonOf(response) + u')').toStdString());
    std::vector<ProductUnitProduct> units;
    for (const Json* row : dataList(response.data())) {
        // A row without a product id is taken to belong to the requested product; only a row that
        // names another one is skipped.
        const QString owner = id(pick(*row, {"product_id", "productId"}));
        if (!owner.isEmpty() && owner != productId) continue;
        // The mapping is shared with the master data gateway; a row it cannot turn into a unit is
        // left out.
        if (auto unit = MasterDataGatewayV3::_productUnitOf(*row, productId)) units.push_back(std::move(*unit));
    }
    co_return units;
}

// The result has three cases. Nothing at all means that the route gave no answer and the search
// should be tried; an Available without a value means that there is definitely no figure; an
// Available with a value is the quantity.
QCoro::Task<std::optional<CatalogExtrasGatewayV3::Available>> CatalogExtrasGatewayV3::_availableBalance(
    PosIdentity identity, QString storeId, QString productId) {
    auto client = _client;
    std::optional<HttpResponse> response;
    try {
        const HttpQuery query{{QStringLiteral("productId"), productId},
                              {QStringLiteral("storeId"), storeId},
                              {QStringLiteral("locationId"), identity.locationId}};
        response = co_await client->get(QStringLiteral("inventory/product/available"), query);
    } catch (const HttpError&) {
        // No answer from this route: the caller asks the inventory search.
    }
    if (!response) co_return std::nullopt;
    const Json& body = replyBody(*response);
    if (!succeeded(body)) {
        log::warn(QStringLiteral("http"), QStringLiteral("product available rejected: ") + messageOf(body));
        co_return std::nullopt;
    }
    const Json& data = json::member(body, "data");
    // A reply without the "available" member is no answer, whereas an explicit null, handled next,
    // is a definite one.
    if (!data.is_object() || !data.contains("available")) co_return std::nullopt;
    const Json& available = data["available"];
    if (available.is_null()) co_return Available{};
    // Text that does not parse as a number also gives an Available without a value, so the search
    // is not tried for it either.
    co_return Available{Decimal::tryParse(str(available).trimmed())};
}

QCoro::Task<std::optional<Decimal>> CatalogExtrasGatewayV3::getProductBalance(PosIdentity identity, QString storeId,
                                                                              QString productId) {
    if (storeId.isEmpty() || storeScopeOf(identity.locationId).isEmpty()) co_return std::nullopt;
    // This tests whether there was an answer, not whether it holds a figure: an empty value is
    // returned as it is and ends the lookup here.
    if (const auto available = co_await _availableBalance(identity, storeId, productId)) co_return available->value;
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    body["params"]["filter"]["product_id"]["equal"] = productId.toStdString();
    body["params"]["filter"]["store_id"]["equal"] = storeId.toStdString();
    // One row is enough, since the filter names one product in one store.
    body["params"]["paging"] = {{"pageSize", 1}, {"pageNumber", 1}};
    auto client = _client;
    const HttpResponse response =
        co_await client->post(QStringLiteral("inventory/product/search"), HttpBody::json(std::move(body)));
    for (const Json* row : dataList(response.data())) {
        // Guards against a reply that did not follow the filter: the balance of another product
        // must not be shown for this one.
        if (id(pick(*row, {"product_id", "productId"})) != productId) continue;
        const Json& balance = pick(*row, {"product_balance", "productBalance"});
        if (balance.is_null()) co_return std::nullopt;
        co_return Decimal::tryParse(str(balance).trimmed());
    }
    co_return std::nullopt;
}

QCoro::Task<std::vector<StaffUser>> CatalogExtrasGatewayV3::getUsers(QString accountId) {
    // The local copy keeps the other gateway alive until its task has finished.
    auto users = _users;
    co_return co_await users->getUsers(accountId);
}

}  // namespace vyk
