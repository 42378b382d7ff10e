/*
 * Keeps one process-wide pointer to the open store, null once that object is destroyed, and emits
 * openChanged when a different one is registered.
 */
#include "data/images/product_image_store.h"

#include <QPointer>

namespace vyk {

namespace {
QPointer<ProductImageStore>& openStore() {
    static QPointer<ProductImageStore> store;
    return store;
}
}  // namespace

ProductImageStore* ProductImageStore::open() {
    return openStore().data();
}

void ProductImageStore::setOpen(ProductImageStore* store) {
    if (openStore() == store) return;
    openStore() = store;
    emit openAnnouncer().openChanged();
}

ProductImageStoreSlot& ProductImageStore::openAnnouncer() {
    // Never deleted, so it outlasts static destruction.
    static ProductImageStoreSlot* announcer = new ProductImageStoreSlot;
    return *announcer;
}

}  // namespace vyk
