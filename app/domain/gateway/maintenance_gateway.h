#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "domain/catalog/favourite_group.h"
#include "domain/catalog/invoice_template_record.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

struct AreaSaveOptions {
    std::optional<QString> areaId{};  ///< nullopt: a new area
    std::int64_t position = 0;
    QString dispStatus = QStringLiteral("1");
};

struct TableSaveOptions {
    std::optional<QString> tableId{};  ///< nullopt: a new table
    std::int64_t position = 0;
    QString dispStatus = QStringLiteral("1");
};

struct FavouriteSaveOptions {
    QString favouriteType = QStringLiteral("1");
    std::int64_t position = 0;
    QString dispStatus = QStringLiteral("1");
};

/// Edits made on the device that the server stores at once. Saves complete
/// with the id of the saved object; failures are MaintenanceException.
class MaintenanceGateway {
public:
    virtual ~MaintenanceGateway() = default;

    virtual QCoro::Task<QString> saveArea(PosIdentity identity, QString areaName, QString userName,
                                          AreaSaveOptions options) = 0;
    virtual QCoro::Task<void> deleteArea(PosIdentity identity, QString areaId) = 0;
    virtual QCoro::Task<QString> saveTable(PosIdentity identity, QString areaId, std::int64_t capacity,
                                           QString tableName, QString userName, TableSaveOptions options) = 0;
    virtual QCoro::Task<void> deleteTable(PosIdentity identity, QString tableId) = 0;
    virtual QCoro::Task<std::vector<FavouriteGroup>> getFavourites(PosIdentity identity) = 0;
    /// `groupId` nullopt creates a list, else replaces the list with that id.
    virtual QCoro::Task<QString> saveFavourite(PosIdentity identity, std::optional<QString> groupId, QString groupName,
                                               QStringList productIds, QString userName,
                                               FavouriteSaveOptions options) = 0;
    virtual QCoro::Task<void> deleteFavourite(PosIdentity identity, QString groupId) = 0;
    virtual QCoro::Task<std::vector<InvoiceTemplateRecord>> getInvoiceTemplates(PosIdentity identity) = 0;
    /// `templateId` nullopt: a new template.
    virtual QCoro::Task<QString> saveInvoiceTemplate(PosIdentity identity, QString templateDocument,
                                                     std::optional<QString> templateId, QString templateName,
                                                     QString templateType, QString userName) = 0;
};

}  // namespace vyk
