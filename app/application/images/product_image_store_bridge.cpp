/*
 * Adapts a shared picture store to the interface the product tiles use: each query is handed
 * straight to the store, and the store's change signal is re-emitted as the bridge's own.
 */
#include "application/images/product_image_store_bridge.h"

#include "data/images/product_image_file_store.h"

namespace vyk {

ProductImageStoreBridge::ProductImageStoreBridge(std::shared_ptr<ProductImageFileStore> store)
    : _store(std::move(store)) {
    connect(_store.get(), &ProductImageFileStore::changed, this, &ProductImageStore::changed);
}

std::optional<QString> ProductImageStoreBridge::fileFor(const QString& productId) const {
    return _store->fileFor(productId);
}

bool ProductImageStoreBridge::knownWithoutImage(const QString& productId) const {
    return _store->knownWithoutImage(productId);
}

std::optional<QString> ProductImageStoreBridge::productIdFromImageUrl(const QString& url) const {
    // The vyk:: qualifier picks the free function; the bare name would find this method and call
    // itself without end.
    return vyk::productIdFromImageUrl(url);
}

int ProductImageStoreBridge::changeCounter() const {
    return _store->changeCounter();
}

int ProductImageStoreBridge::fileStamp(const QString& productId) const {
    return _store->fileStamp(productId);
}

}  // namespace vyk
