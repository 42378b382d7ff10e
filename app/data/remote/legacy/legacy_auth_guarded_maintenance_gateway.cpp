/*
 * Guards another maintenance gateway, letting calls for areas, tables, favourites and invoice
 * templates through only when the address and the sign-in method both pass. Each operation checks
 * first, takes its own hold on the inner gateway and then awaits the matching call there. Results
 * and exceptions of the inner gateway come back unchanged. Saving a favourite list is the
 * exception to plain forwarding, as the caller's options are replaced.
 */
#include "data/remote/legacy/legacy_auth_guarded_maintenance_gateway.h"

#include "data/remote/password_origin.h"
#include "domain/errors/maintenance_exception.h"

namespace vyk {

// `inner` must not be null, since the operations use it without a check. Either callback may be
// empty; requireCredentials decides what that means.
LegacyAuthGuardedMaintenanceGateway::LegacyAuthGuardedMaintenanceGateway(std::shared_ptr<MaintenanceGateway> inner,
                                                                         LegacyCredentialsCheck check,
                                                                         LegacyOriginCheck safeOrigin)
    : _inner(std::move(inner)), _check(std::move(check)), _safeOrigin(std::move(safeOrigin)) {}

void LegacyAuthGuardedMaintenanceGateway::requireCredentials() const {
    // An address in the clear would expose the password: say so rather than
    // asking for a sign-in that could not help.
    if (_safeOrigin && !_safeOrigin()) throw MaintenanceException(httpsLegacyAddressText());
    // The address comes first, so with both conditions unmet the caller reads about the address. A
    // missing `_check` counts as not signed in with a password.
    if (!_check || !_check()) throw MaintenanceException(legacyPasswordSignInText());
}

QCoro::Task<QString> LegacyAuthGuardedMaintenanceGateway::saveArea(PosIdentity identity, QString areaName,
                                                                   QString userName, AreaSaveOptions options) {
    // A refusal thrown here is stored in the task and surfaces at the caller's co_await, so a task
    // that is never awaited hides it.
    requireCredentials();
    // Held in the coroutine frame so that the inner gateway outlives the suspended call; `this` is
    // not used after this line.
    auto inner = _inner;
    co_return co_await inner->saveArea(identity, areaName, userName, options);
}

QCoro::Task<void> LegacyAuthGuardedMaintenanceGateway::deleteArea(PosIdentity identity, QString areaId) {
    requireCredentials();
    auto inner = _inner;
    co_await inner->deleteArea(identity, areaId);
}

QCoro::Task<QString> LegacyAuthGuardedMaintenanceGateway::saveTable(PosIdentity identity, QString areaId,
                                                                    std::int64_t capacity, QString tableName,
                                                                    QString userName, TableSaveOptions options) {
    requireCredentials();
    auto inner = _inner;
    // Area id, table name and user name share one string type, so swapping them here would still
    // compile; keep the interface's order.
    co_return co_await inner->saveTable(identity, areaId, capacity, tableName, userName, options);
}

QCoro::Task<void> LegacyAuthGuardedMaintenanceGateway::deleteTable(PosIdentity identity, QString tableId) {
    requireCredentials();
    auto inner = _inner;
    co_await inner->deleteTable(identity, tableId);
}

QCoro::Task<std::vector<FavouriteGroup>> LegacyAuthGuardedMaintenanceGateway::getFavourites(PosIdentity identity) {
    // Reads are guarded just like writes: without a password sign-in the caller gets the
    // exception, not an empty list.
    requireCredentials();
    auto inner = _inner;
    co_return co_await inner->getFavourites(identity);
}

// The last parameter is unnamed because the caller's options are ignored; the inner gateway
// receives default ones.
QCoro::Task<QString> LegacyAuthGuardedMaintenanceGateway::saveFavourite(PosIdentity identity,
                                                                        std::optional<QString> groupId,
                                                                        QString groupName, QStringList productIds,
                                                                        QString userName, FavouriteSaveOptions) {
    requireCredentials();
    auto inner = _inner;
    const FavouriteSaveOptions options;  // a named local: GCC 12 may destroy a temporary in co_await twice
    // A missing groupId is passed on as missing, so its meaning is left to the inner gateway.
    co_return co_await inner->saveFavourite(identity, groupId, groupName, productIds, userName, options);
}

QCoro::Task<void> LegacyAuthGuardedMaintenanceGateway::deleteFavourite(PosIdentity identity, QString groupId) {
    requireCredentials();
    auto inner = _inner;
    co_await inner->deleteFavourite(identity, groupId);
}

QCoro::Task<std::vector<InvoiceTemplateRecord>> LegacyAuthGuardedMaintenanceGateway::getInvoiceTemplates(
    PosIdentity identity) {
    requireCredentials();
    auto inner = _inner;
    co_return co_await inner->getInvoiceTemplates(identity);
}

QCoro::Task<QString> LegacyAuthGuardedMaintenanceGateway::saveInvoiceTemplate(PosIdentity identity,
                                                                              QString templateDocument,
                                                                              std::optional<QString> templateId,
                                                                              QString templateName,
                                                                              QString templateType, QString userName) {
    requireCredentials();
    auto inner = _inner;
    // The document, name, type and user are all plain strings, and a string also converts to the
    // optional id, so the compiler would not catch a wrong order.
    co_return co_await inner->saveInvoiceTemplate(identity, templateDocument, templateId, templateName, templateType,
                                                  userName);
}

}  // namespace vyk
