#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace vyk {

class ProductImageStoreSlot;

/// The on-disk product pictures of the signed-in account, as the tiles see
/// them. The sync layer opens one per account and registers it here.
class ProductImageStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The picture file of a product, when the store holds one.
    virtual std::optional<QString> fileFor(const QString& productId) const = 0;
    /// True when the server said the product has no picture.
    virtual bool knownWithoutImage(const QString& productId) const = 0;
    /// The product id a picture address names, when it names one.
    virtual std::optional<QString> productIdFromImageUrl(const QString& url) const = 0;
    /// Grows whenever a file is added or removed.
    virtual int changeCounter() const = 0;
    /// Names the product's file as it is now: moves when that file is stored
    /// again, never when other products' files come and go, so a picture
    /// decoded once stays good until its own file changes.
    virtual int fileStamp(const QString& productId) const = 0;

    /// The store open for the signed-in account, or null.
    static ProductImageStore* open();
    /// Registers (or, with null, forgets) the open store; not owned.
    static void setOpen(ProductImageStore* store);
    /// Tells when another store is registered or the open one is forgotten.
    static ProductImageStoreSlot& openAnnouncer();

signals:
    void changed();
};

/// The announcer of the open store's replacement: views that show the
/// store's files follow the store that is open now.
class ProductImageStoreSlot : public QObject {
    Q_OBJECT
signals:
    void openChanged();
};

}  // namespace vyk
