#pragma once

#include <memory>

#include "domain/gateway/maintenance_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class AppLocalizations;
class HttpClient;
struct HttpRequest;
class UtilGateway;

/// Areas, tables and invoice templates on the current JSON API; favourite
/// lists on the password-guarded legacy gateway. Writes check that the
/// server answers first and fail only with MaintenanceException, whose
/// message is in the language current when the gateway was made.
class MaintenanceGatewayV3 : public MaintenanceGateway {
public:
    MaintenanceGatewayV3(std::shared_ptr<HttpClient> client, std::shared_ptr<UtilGateway> util,
                         std::shared_ptr<MaintenanceGateway> favourites, const AppLocalizations& texts);

    QCoro::Task<QString> saveArea(PosIdentity identity, QString areaName, QString userName,
                                  AreaSaveOptions options) override;
    QCoro::Task<void> deleteArea(PosIdentity identity, QString areaId) override;
    QCoro::Task<QString> saveTable(PosIdentity identity, QString areaId, std::int64_t capacity, QString tableName,
                                   QString userName, TableSaveOptions options) override;
    QCoro::Task<void> deleteTable(PosIdentity identity, QString tableId) override;
    QCoro::Task<std::vector<FavouriteGroup>> getFavourites(PosIdentity identity) override;
    QCoro::Task<QString> saveFavourite(PosIdentity identity, std::optional<QString> groupId, QString groupName,
                                       QStringList productIds, QString userName, FavouriteSaveOptions options) override;
    QCoro::Task<void> deleteFavourite(PosIdentity identity, QString groupId) override;
    QCoro::Task<std::vector<InvoiceTemplateRecord>> getInvoiceTemplates(PosIdentity identity) override;
    QCoro::Task<QString> saveInvoiceTemplate(PosIdentity identity, QString templateDocument,
                                             std::optional<QString> templateId, QString templateName,
                                             QString templateType, QString userName) override;

    /// The families named in messages.
    enum class Thing { area, table, invoiceTemplate };

private:
    QString text(const char* vi, const char* en, const char* fr) const;
    QString thingName(Thing thing) const;
    QCoro::Task<void> _requireOnline();
    /// Runs the request; the reply's "data" of an accepted reply, else MaintenanceException.
    QCoro::Task<Json> _send(HttpRequest request, bool isDelete, Thing thing, QString name = {},
                            QString permissionDenied = {});
    QString _reject(int status, const Json& body, bool isDelete, const QString& name, const QString& permissionDenied,
                    Thing thing) const;
    QString _idOf(const Json& data, const char* key, const std::optional<QString>& fallback) const;
    QString tablePermissionText() const;

    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<UtilGateway> _util;
    std::shared_ptr<MaintenanceGateway> _favourites;
    const AppLocalizations& _texts;
};

}  // namespace vyk
