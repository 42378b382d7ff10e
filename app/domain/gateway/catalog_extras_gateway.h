/*
 * Abstract, asynchronous lookups that complement the main catalogue: each returns a QCoro task to
 * be awaited. Arguments are passed by value, so a coroutine that implements a call owns its copies
 * across suspension.
 */
#pragma once

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/catalog/product_unit_product.h"
#include "domain/catalog/staff_user.h"
#include "domain/decimal.h"
#include "domain/gateway/pos_identity.h"
#include "domain/params/system_params.h"

namespace vyk {

/// Units, stock, store parameters and staff.
class CatalogExtrasGateway {
public:
    virtual ~CatalogExtrasGateway() = default;

    virtual QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity identity, QString productId) = 0;
    /// Stock on hand of a product in a store.
    virtual QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity identity, QString storeId,
                                                                  QString productId) = 0;
    virtual QCoro::Task<SystemParams> getSystemParams(PosIdentity identity) = 0;
    // Takes an account id instead of a PosIdentity, so the request cannot be narrowed to one
    // location or terminal.
    virtual QCoro::Task<std::vector<StaffUser>> getUsers(QString accountId) = 0;
};

}  // namespace vyk
