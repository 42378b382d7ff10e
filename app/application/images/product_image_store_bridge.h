#pragma once

#include <memory>

#include "data/images/product_image_store.h"

namespace vyk {

class ProductImageFileStore;

/// Shows the account's picture cache to the product tiles through their
/// store interface, and passes its changes on.
class ProductImageStoreBridge : public ProductImageStore {
    Q_OBJECT
public:
    explicit ProductImageStoreBridge(std::shared_ptr<ProductImageFileStore> store);

    std::optional<QString> fileFor(const QString& productId) const override;
    bool knownWithoutImage(const QString& productId) const override;
    std::optional<QString> productIdFromImageUrl(const QString& url) const override;
    int changeCounter() const override;
    int fileStamp(const QString& productId) const override;

private:
    std::shared_ptr<ProductImageFileStore> _store;
};

}  // namespace vyk
