#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "application/container/cell.h"

namespace vyk {

class CustomerFieldValuesSync;
class InvoiceRulesSync;
class MasterDataSync;
class ProviderContainer;
struct ShellNeighbours;

/// The gateway offers the current API's look-ups (products by id or unit
/// barcode, customer search): master data on the current API.
extern const Cell<bool> masterDataLookupsProvider;

/// Binds the local customers, walk-in customer and promotions to a chosen
/// account and store (see bindLocalDataToSession); the store selection calls
/// it before publishing the session.
using BindLocalData =
    std::function<QCoro::Task<void>(QString accountId, QString locationId, std::optional<QString> lastLocationId)>;
extern const Cell<BindLocalData> bindLocalDataProvider;

/// The master-data pull of the session: rebuilt with the session, the
/// database, the gateway, the customer uploader, the promotion engine and the
/// two invoice-rule syncs; the old one is disposed. None while no back end
/// offers master data.
extern const Cell<std::shared_ptr<MasterDataSync>> masterDataSyncProvider;

/// Puts the real binding, periodic pull, background pull and promotion load
/// into the shell's hooks (in place of their do-nothing forms). Each hook
/// reads the current pull object when called and does nothing once the
/// container is gone or no back end offers master data.
void installMasterDataHooks(ShellNeighbours& hooks, ProviderContainer& container);

}  // namespace vyk
