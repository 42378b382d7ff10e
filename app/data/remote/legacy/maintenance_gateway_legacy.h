#pragma once

#include <functional>
#include <memory>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/gateway/maintenance_gateway.h"

namespace vyk {

class AppLocalizations;
class HttpClient;
class UtilGateway;

/// Areas, tables, favourite lists and invoice templates on the legacy XML
/// service, written as hand-built XML documents. Saves and deletes first ask
/// the util gateway whether the server answers; they fail only with
/// MaintenanceException, in the language of the texts given at construction.
class MaintenanceGatewayLegacy : public MaintenanceGateway {
public:
    using Clock = std::function<DateTime()>;

    MaintenanceGatewayLegacy(std::shared_ptr<HttpClient> client, std::shared_ptr<UtilGateway> util,
                             const AppLocalizations& texts, Clock clock = {});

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
    /// Only templates whose DispStatus is exactly "1" (or absent).
    QCoro::Task<std::vector<InvoiceTemplateRecord>> getInvoiceTemplates(PosIdentity identity) override;
    QCoro::Task<QString> saveInvoiceTemplate(PosIdentity identity, QString templateDocument,
                                             std::optional<QString> templateId, QString templateName,
                                             QString templateType, QString userName) override;

    /// The number a save reply carries: plain text (quotes dropped), or the
    /// first "dataValue", else "DataValue", element of an XML reply, else the
    /// root's text. Nothing for a blank or unreadable reply.
    static std::optional<Decimal> _parseDataValue(const QString& reply);
    /// A CDATA section holding `value` exactly, even when it contains "]]>".
    static QString _cdata(const QString& value);

private:
    struct Document;

    QCoro::Task<void> _requireOnline();
    QCoro::Task<QString> _postXml(QString path, QString document, QString word);
    QCoro::Task<void> _delete(QString path, QString word);
    QCoro::Task<QString> _getText(QString path);
    QString _nowIso() const;

    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<UtilGateway> _util;
    const AppLocalizations& _texts;
    Clock _clock;
};

}  // namespace vyk
