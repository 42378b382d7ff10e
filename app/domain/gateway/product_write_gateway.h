#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/catalog/product.h"
#include "domain/catalog/product_draft.h"
#include "domain/gateway/pos_identity.h"

namespace vyk {

/// Products created and edited on the device; failures are ProductWriteException.
class ProductWriteGateway {
public:
    virtual ~ProductWriteGateway() = default;

    virtual QCoro::Task<Product> createProduct(PosIdentity identity, ProductDraft draft) = 0;
    virtual QCoro::Task<Product> updateProduct(PosIdentity identity, QString productId, ProductDraft draft) = 0;
};

}  // namespace vyk
