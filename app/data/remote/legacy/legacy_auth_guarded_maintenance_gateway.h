#pragma once

#include <memory>

#include "data/remote/legacy/legacy_auth_guard.h"
#include "domain/gateway/maintenance_gateway.h"

namespace vyk {

/// The legacy maintenance behind the password check: every operation throws
/// MaintenanceException with the password sign-in text, without a request,
/// unless the legacy client signs in with a password. Favourite lists are
/// always saved with type "1", position 0 and status "1".
class LegacyAuthGuardedMaintenanceGateway : public MaintenanceGateway {
public:
    /// `safeOrigin` empty: the address is not checked.
    LegacyAuthGuardedMaintenanceGateway(std::shared_ptr<MaintenanceGateway> inner, LegacyCredentialsCheck check,
                                        LegacyOriginCheck safeOrigin = {});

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

private:
    void requireCredentials() const;

    std::shared_ptr<MaintenanceGateway> _inner;
    LegacyCredentialsCheck _check;
    LegacyOriginCheck _safeOrigin;
};

}  // namespace vyk
