#pragma once

// A product picture store in a folder of the test's own, registered as the
// open store while the scope lives (the store open before comes back after):
// tests of the tiles never touch the user's picture folder.
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

#include "application/images/product_image_store_bridge.h"
#include "data/images/product_image_file_store.h"

namespace vyk::test {

class PictureStoreScope {
public:
    /// `withPicture`: the products the server says have a picture; any
    /// other is known to have none, so its tile asks nobody.
    explicit PictureStoreScope(QSet<QString> withPicture)
        : _files(ProductImageFileStore::openAccount(_folder.path(), QStringLiteral("A1"))),
          _bridge(_files),
          _before(ProductImageStore::open()) {
        _files->setKnownWithImage(std::move(withPicture));
        ProductImageStore::setOpen(&_bridge);
    }
    ~PictureStoreScope() { ProductImageStore::setOpen(_before); }
    PictureStoreScope(const PictureStoreScope&) = delete;
    PictureStoreScope& operator=(const PictureStoreScope&) = delete;

    /// The store gains a picture of one colour for the product, as a
    /// download of the prefetcher puts it.
    void land(const QString& productId, QColor colour) {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 95);
        _files->put(productId, colour.name(), jpeg);
    }

private:
    QTemporaryDir _folder;
    std::shared_ptr<ProductImageFileStore> _files;
    ProductImageStoreBridge _bridge;
    QPointer<ProductImageStore> _before;
};

}  // namespace vyk::test
