#include "data/remote/v3/maintenance_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/maintenance_texts.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/gateway/util_gateway.h"
#include "domain/json.h"
#include "l10n/app_localizations.h"

namespace vyk {

using namespace v3;

MaintenanceGatewayV3::MaintenanceGatewayV3(std::shared_ptr<HttpClient> client, std::shared_ptr<UtilGateway> util,
                                           std::shared_ptr<MaintenanceGateway> favourites,
                                           const AppLocalizations& texts)
    : _client(std::move(client)), _util(std::move(util)), _favourites(std::move(favourites)), _texts(texts) {}

QString MaintenanceGatewayV3::text(const char* vi, const char* en, const char* fr) const {
    return _texts.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
}

QString MaintenanceGatewayV3::thingName(Thing thing) const {
    switch (thing) {
        case Thing::area:
            return maintenance_texts::word(_texts, maintenance_texts::Entity::area);
        case Thing::table:
            return maintenance_texts::word(_texts, maintenance_texts::Entity::table);
        case Thing::invoiceTemplate:
            break;
    }
    return maintenance_texts::word(_texts, maintenance_texts::Entity::invoiceTemplate);
}

QString MaintenanceGatewayV3::tablePermissionText() const {
    return text("Bạn không có quyền sửa sơ đồ bàn — chỉ chủ hoặc quản lý cửa hàng làm được.",
                "You are not allowed to edit the table layout — only the owner or the store manager can.",
                "Vous n'êtes pas autorisé à modifier la disposition des tables — seul le propriétaire ou le gérant "
                "du magasin le peut.");
}

QCoro::Task<void> MaintenanceGatewayV3::_requireOnline() {
    auto util = _util;
    co_await maintenance_texts::requireOnline(util, _texts);
}

QString MaintenanceGatewayV3::_reject(int status, const Json& body, bool isDelete, const QString& name,
                                      const QString& permissionDenied, Thing thing) const {
    const QString code = body.is_object() ? str(json::member(body, "message")) : QString();
    if (status == 403 || code == u"error_permission_denied")
        return permissionDenied.isEmpty() ? tablePermissionText() : permissionDenied;
    if (code == u"error_area_name_exists" || code == u"error_table_name_exists")
        return text("Tên '%1' đã tồn tại. Vui lòng chọn tên khác.",
                    "The name '%1' already exists. Please choose "
                    "another name.",
                    "Le nom '%1' existe déjà. S'il vous plaît choisir un autre nom.")
            .arg(name);
    const QString thingText = thingName(thing);
    if (!code.isEmpty()) {
        return isDelete ? maintenance_texts::deleteRefused(_texts, thingText, code)
                        : maintenance_texts::saveRefused(_texts, thingText, code);
    }
    return isDelete ? maintenance_texts::deleteHttp(_texts, thingText, status)
                    : maintenance_texts::saveHttp(_texts, thingText, status);
}

QCoro::Task<Json> MaintenanceGatewayV3::_send(HttpRequest request, bool isDelete, Thing thing, QString name,
                                              QString permissionDenied) {
    auto client = _client;
    HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    std::optional<HttpResponse> response = std::move(outcome.response);
    std::optional<HttpError> failure = std::move(outcome.failure);
    if (failure) {
        if (failure->response())
            throw MaintenanceException(
                _reject(failure->statusCode(), failure->response()->data(), isDelete, name, permissionDenied, thing));
        const QString thingText = thingName(thing);
        throw MaintenanceException(isDelete ? maintenance_texts::deleteConnectionLost(_texts, thingText)
                                            : maintenance_texts::saveConnectionLost(_texts, thingText));
    }
    const Json& body = response->data();
    if (succeeded(body)) co_return json::member(body, "data");
    throw MaintenanceException(_reject(response->statusCode, body, isDelete, name, permissionDenied, thing));
}

QString MaintenanceGatewayV3::_idOf(const Json& data, const char* key, const std::optional<QString>& fallback) const {
    if (data.is_object()) {
        const QString value = str(json::member(data, key));
        if (!value.isEmpty()) return value;
    }
    if (fallback) return *fallback;
    throw MaintenanceException(
        maintenance_texts::saveRefused(_texts, QString::fromLatin1(key), maintenance_texts::emptyCode(_texts)));
}

namespace {

HttpRequest jsonRequest(const QByteArray& method, const QString& path, Json body) {
    HttpRequest request;
    request.method = method;
    request.path = path;
    request.body = HttpBody::json(std::move(body));
    return request;
}

HttpRequest deleteRequest(const QString& path, const QString& locationId) {
    HttpRequest request;
    request.method = "DELETE";
    request.path = path;
    request.query = {{QStringLiteral("locationId"), locationId}};
    return request;
}

}  // namespace

QCoro::Task<QString> MaintenanceGatewayV3::saveArea(PosIdentity identity, QString areaName, QString,
                                                    AreaSaveOptions options) {
    // The path is built before anything is sent: an id that cannot be one segment sends nothing.
    const QString path =
        options.areaId ? QStringLiteral("area/") + pathSegment(*options.areaId) : QStringLiteral("area");
    co_await _requireOnline();
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    body["area_name"] = areaName.toStdString();
    if (!options.areaId) body["position"] = 0;
    const Json data = co_await _send(jsonRequest(options.areaId ? "PUT" : "POST", path, std::move(body)), false,
                                     Thing::area, areaName);
    co_return _idOf(data, "area_id", options.areaId);
}

QCoro::Task<void> MaintenanceGatewayV3::deleteArea(PosIdentity identity, QString areaId) {
    const QString path = QStringLiteral("area/") + pathSegment(areaId);
    co_await _requireOnline();
    co_await _send(deleteRequest(path, identity.locationId), true, Thing::area);
}

QCoro::Task<QString> MaintenanceGatewayV3::saveTable(PosIdentity identity, QString areaId, std::int64_t capacity,
                                                     QString tableName, QString, TableSaveOptions options) {
    const QString path =
        options.tableId ? QStringLiteral("table/") + pathSegment(*options.tableId) : QStringLiteral("table");
    co_await _requireOnline();
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    if (!options.tableId) body["area_id"] = areaId.toStdString();
    body["table_name"] = tableName.toStdString();
    body["capacity"] = capacity;
    if (!options.tableId) body["position"] = 0;
    const Json data = co_await _send(jsonRequest(options.tableId ? "PUT" : "POST", path, std::move(body)), false,
                                     Thing::table, tableName);
    co_return _idOf(data, "table_id", options.tableId);
}

QCoro::Task<void> MaintenanceGatewayV3::deleteTable(PosIdentity identity, QString tableId) {
    const QString path = QStringLiteral("table/") + pathSegment(tableId);
    co_await _requireOnline();
    co_await _send(deleteRequest(path, identity.locationId), true, Thing::table);
}

QCoro::Task<QString> MaintenanceGatewayV3::saveInvoiceTemplate(PosIdentity identity, QString templateDocument,
                                                               std::optional<QString> templateId, QString templateName,
                                                               QString templateType, QString) {
    co_await _requireOnline();
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    body["template_type"] = templateType.toStdString();
    body["template_name"] = templateName.toStdString();
    body["template"] = templateDocument.toStdString();
    const QString permission =
        text("Bạn không có quyền sửa mẫu hoá đơn — chỉ chủ hoặc quản lý cửa hàng làm được.",
             "You are not allowed to edit the invoice template — only the owner or the store manager can.",
             "Vous n'êtes pas autorisé à modifier le modèle de facture — seul le propriétaire ou le gérant du "
             "magasin le peut.");
    const Json data = co_await _send(jsonRequest("POST", QStringLiteral("invoice-template"), std::move(body)), false,
                                     Thing::invoiceTemplate, {}, permission);
    co_return _idOf(data, "template_id", templateId);
}

QCoro::Task<std::vector<InvoiceTemplateRecord>> MaintenanceGatewayV3::getInvoiceTemplates(PosIdentity identity) {
    const QString store = requireStoreScope(identity.locationId, QStringLiteral("invoice-template"));
    auto client = _client;
    const HttpQuery query{{QStringLiteral("locationId"), store}};
    const HttpResponse response = co_await client->get(QStringLiteral("invoice-template"), query);
    std::vector<InvoiceTemplateRecord> templates;
    const Json& data = json::member(response.data(), "data");
    if (!data.is_array()) co_return templates;
    for (const Json& row : data) {
        if (!row.is_object()) continue;
        templates.push_back(InvoiceTemplateRecord{.templateId = str(json::member(row, "template_id")),
                                                  .templateType = str(json::member(row, "template_type")),
                                                  .templateText = str(json::member(row, "template"))});
    }
    co_return templates;
}

QCoro::Task<std::vector<FavouriteGroup>> MaintenanceGatewayV3::getFavourites(PosIdentity identity) {
    auto favourites = _favourites;
    co_return co_await favourites->getFavourites(identity);
}

QCoro::Task<QString> MaintenanceGatewayV3::saveFavourite(PosIdentity identity, std::optional<QString> groupId,
                                                         QString groupName, QStringList productIds, QString userName,
                                                         FavouriteSaveOptions) {
    auto favourites = _favourites;
    const FavouriteSaveOptions options;  // named: see scripts/check-await-temporaries
    co_return co_await favourites->saveFavourite(identity, groupId, groupName, productIds, userName, options);
}

QCoro::Task<void> MaintenanceGatewayV3::deleteFavourite(PosIdentity identity, QString groupId) {
    auto favourites = _favourites;
    co_await favourites->deleteFavourite(identity, groupId);
}

}  // namespace vyk
