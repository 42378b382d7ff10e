#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/family.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/catalog/staff_user.h"
#include "domain/catalog/unit_barcode_hit.h"

namespace vyk {

class ProductUnitRepository;
class ProviderContainer;

/// The selling units of a product: the server's (stored for offline work),
/// waited for at most 6 s; the stored ones when the server gives none, fails
/// or is late. Empty signed out or for an empty id. Never fails.
extern const Family<QString, AsyncCell<std::vector<ProductUnitProduct>>> productUnitsProvider;
/// How long the server's units are waited for: 6 s (tests shorten it).
extern const Cell<std::chrono::milliseconds> productUnitsWaitProvider;

/// The account's staff, for choosing a salesperson; reloaded when the account,
/// user or store changes. Empty signed out or when the server refuses (logged).
extern const AsyncCell<std::vector<StaffUser>> staffUsersProvider;

/// The settled staff list; empty while it loads or reloads and after an error.
std::vector<StaffUser> currentStaffUsers(const AsyncState<std::vector<StaffUser>>& state);

/// Finds and stores the product of a unit barcode on the server: true when found.
using UnitBarcodePull = std::function<QCoro::Task<bool>(QString code)>;

/// The product and unit a typed or scanned unit barcode names in the store:
/// searched locally; when unknown and `pull` is given, pulled from the server
/// once (never for a code with a space inside) and searched again. Failures
/// are logged and give nothing.
QCoro::Task<std::optional<UnitBarcodeHit>> resolveUnitBarcode(std::shared_ptr<ProductUnitRepository> repository,
                                                              QString text, QString locationId,
                                                              UnitBarcodePull pull = {});

/// resolveUnitBarcode in the session's store, pulling through the master-data
/// sync only when `online` (the suggestion list searches offline).
QCoro::Task<std::optional<UnitBarcodeHit>> lookupUnitBarcode(ProviderContainer& container, QString text,
                                                             bool online = true);

}  // namespace vyk
