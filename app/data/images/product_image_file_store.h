#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "data/images/product_image_entries.h"

namespace vyk {

/// The cached product pictures of one store account: shrunken JPEG files
/// beside an "index.json" that records each product's picture version, file
/// name and size. The prefetcher is the only writer; the tiles only look up.
/// Every file operation stays inside the account folder.
class ProductImageFileStore : public QObject {
    Q_OBJECT
public:
    using Entry = ProductImageEntry;

    /// Creates the folder and reads its index; an unreadable index gives an
    /// empty store. Never fails.
    static std::shared_ptr<ProductImageFileStore> open(const QString& directory);
    /// The account's folder below the image root; null when the account id is
    /// not a plain file name.
    static std::shared_ptr<ProductImageFileStore> openAccount(const QString& root, const QString& accountId);

    /// Stores JPEG bytes as the product's picture of that version. Throws
    /// std::runtime_error on a file error or an id that is not a plain name.
    void put(const QString& productId, const QString& version, const QByteArray& bytes);
    /// Forgets the product's picture and deletes its file.
    void remove(const QString& productId);
    /// Writes the index. Never fails; a failed write leaves the store dirty.
    void flush();
    /// Deletes every file of the folder that the index does not name.
    int sweepOrphans();

    std::optional<QString> fileFor(const QString& productId) const;
    bool knownWithoutImage(const QString& productId) const;
    void setKnownWithImage(QSet<QString> productIds);
    std::optional<Entry> entryFor(const QString& productId) const;
    /// The products with a picture, in the order they were first stored.
    QStringList productIds() const { return _entries.ids(); }
    int entryCount() const { return int(_entries.size()); }
    qint64 totalBytes() const { return _entries.totalBytes(); }
    int changeCounter() const { return _changeCounter; }
    /// The change counter when the product's file was last stored in this
    /// run (0 for a file the index named at opening, or none).
    int fileStamp(const QString& productId) const { return _fileStamps.value(productId); }
    bool autoFlush() const { return _autoFlush; }
    void setAutoFlush(bool on) { _autoFlush = on; }
    bool isDirty() const { return _dirty; }
    QString directory() const { return _directory; }

    /// The file name of a picture version: id, "_", 12 hex digits of SHA-1, ".jpg".
    static QString fileNameFor(const QString& productId, const QString& version);
    /// True for a name that stays in its folder: no separators, not "." or "..".
    static bool isPlainName(const QString& name);

    /// The store of the signed-in account, or null.
    static std::shared_ptr<ProductImageFileStore> current();
    static void setCurrent(std::shared_ptr<ProductImageFileStore> store);
    /// Empties the slot only when it still holds `store`.
    static void clearCurrent(const ProductImageFileStore* store);

    explicit ProductImageFileStore(QString directory);

signals:
    /// The change counter moved.
    void changed();

private:
    void readIndex();
    void _deleteQuietly(const QString& fileName);
    void touched();

    QString _directory;
    ProductImageEntries _entries;
    std::optional<QSet<QString>> _known;
    int _changeCounter = 0;
    QHash<QString, int> _fileStamps;
    bool _autoFlush = true;
    bool _dirty = false;
};

/// The product id a picture address names ("/product/<digits>/image"
/// followed by "?", "#" or the end), or nothing.
std::optional<QString> productIdFromImageUrl(const QString& address);

}  // namespace vyk
