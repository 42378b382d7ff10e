#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "domain/catalog/product.h"
#include "domain/ids.h"
#include "domain/observable.h"

namespace vyk {

/// Products kept on the device. Calls are synchronous; database errors are
/// thrown to the caller.
class ProductRepository {
public:
    virtual ~ProductRepository() = default;

    /// The displayed products of a location.
    virtual std::vector<Product> activeProducts(const QString& locationId) = 0;
    /// The location's products now and after every committed change.
    virtual Observable<std::vector<Product>> watchAll(const QString& locationId) = 0;
    /// The note tags of a product; empty for an empty id.
    virtual QStringList noteTags(const QString& productId) = 0;
    virtual void upsert(const Product& product) = 0;
    /// The number of rows removed.
    virtual std::int64_t remove(const QString& productId) = 0;
    /// A new id for a product created on the device (prefix: the account
    /// number, "" when none).
    virtual QString newLocalId(const QString& prefix) { return genNextId(prefix); }
};

}  // namespace vyk
