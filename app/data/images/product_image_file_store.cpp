/*
 * Stores picture files in one folder and mirrors them in an index that is held in memory and
 * written as JSON. open() restores the entries through readIndex(), which drops members whose file
 * name does not fit their id. put() and remove() change the files and entries, then go through
 * touched(), which moves the change counter, emits changed() and writes the index unless automatic
 * flushing is off. With it off, the caller has to call flush() itself while isDirty() is true. The
 * functions at the end hold the shared current store and read product ids out of picture
 * addresses.
 */
#include "data/images/product_image_file_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <stdexcept>

#include "data/images/product_image_index_json.h"
#include "domain/log.h"

namespace vyk {
namespace {

// sweepOrphans() keeps this name although no entry holds it.
const QString kIndexName = QStringLiteral("index.json");

/// "<product id>_<12 lower-case hex digits>.jpg", as fileNameFor makes them.
bool isOwnFileName(const QString& name, const QString& productId) {
    const qsizetype idLength = productId.size();
    // The 17 characters after the id are "_", 12 digits and ".jpg". For id "42" the name has 19
    // characters, with the underscore at index 2 and the digits at 3 to 14. The length test comes
    // first so that the indexing stays in range.
    if (name.size() != idLength + 17 || !name.startsWith(productId) || name[idLength] != u'_' ||
        !name.endsWith(QStringLiteral(".jpg")))
        return false;
    for (qsizetype i = idLength + 1; i < idLength + 13; ++i) {
        const QChar c = name[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    }
    return true;
}

std::shared_ptr<ProductImageFileStore>& currentSlot() {
    static std::shared_ptr<ProductImageFileStore> slot;
    return slot;
}

/// Writes bytes under "<path>.tmp", flushed to disk, then moves them onto path.
bool writeThroughTemporary(const QString& path, const QByteArray& bytes, QString* error) {
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        file.close();
        QFile::remove(temporary);
        return false;
    }
    file.close();
    // QFile::rename refuses to overwrite an existing file, so the old one has to go first.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        *error = QStringLiteral("cannot move %1 into place").arg(QFileInfo(path).fileName());
        QFile::remove(temporary);
        return false;
    }
    return true;
}

}  // namespace

ProductImageFileStore::ProductImageFileStore(QString directory) : _directory(std::move(directory)) {}

// Colons are refused as well as separators, since "C:" would name a drive on Windows.
bool ProductImageFileStore::isPlainName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) return false;
    }
    return true;
}

QString ProductImageFileStore::fileNameFor(const QString& productId, const QString& version) {
    // Hashing gives a fixed-length name whatever characters the version text holds, and the same
    // version gives the same name again.
    const QByteArray digest = QCryptographicHash::hash(version.toUtf8(), QCryptographicHash::Sha1).toHex();
    return productId + u'_' + QString::fromLatin1(digest.left(12)) + QStringLiteral(".jpg");
}

std::shared_ptr<ProductImageFileStore> ProductImageFileStore::open(const QString& directory) {
    auto store = std::make_shared<ProductImageFileStore>(directory);
    store->readIndex();
    return store;
}

std::shared_ptr<ProductImageFileStore> ProductImageFileStore::openAccount(const QString& root,
                                                                          const QString& accountId) {
    if (!isPlainName(accountId)) {
        log::warn(log::tag::images, QStringLiteral("account id is not a plain folder name; no picture cache"));
        return nullptr;
    }
    return open(QDir(root).filePath(accountId));
}

// A missing index file or one whose top value is not an object leaves the store empty without a
// warning. Other failures throw inside the try block and end in the catch, which drops whatever
// was read up to then.
void ProductImageFileStore::readIndex() {
    try {
        if (!QDir().mkpath(_directory)) throw std::runtime_error("cannot create the picture folder");
        QFile file(QDir(_directory).filePath(kIndexName));
        if (!file.exists()) return;
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
        const ImageIndexContent content = readImageIndexJson(file.readAll());
        if (!content.isObject) return;
        _entries.reserve(qsizetype(content.items.size()));
        for (const ImageIndexItem& item : content.items) {
            // An unusable member is skipped alone and the rest of the index still counts.
            if (!item.isObject || !item.vIsText || !item.fIsText) continue;
            Entry entry{item.v, item.f, 0};
            // Only our own file names: nothing outside the folder is ever named.
            if (!isPlainName(item.productId) || !isOwnFileName(entry.f, item.productId)) continue;
            // A missing "b" leaves the size at 0, while a "b" that is not a number rejects the
            // whole index.
            if (item.hasB) {
                if (!item.bIsNumber) throw std::runtime_error("\"b\" is not a number");
                entry.b = item.b;
            }
            _entries.assign(item.productId, std::move(entry));
        }
        if (content.known) _known = *content.known;
    } catch (const std::exception& error) {
        log::warn(log::tag::images, QStringLiteral("product image index unreadable"), QString::fromUtf8(error.what()));
        _entries.clear();
        _known.reset();
    }
}

// The file is written before the entry is recorded, so a failed write throws with the index
// unchanged.
void ProductImageFileStore::put(const QString& productId, const QString& version, const QByteArray& bytes) {
    if (!isPlainName(productId)) throw std::runtime_error("product id is not a plain name");
    const QString fileName = fileNameFor(productId, version);
    QString error;
    if (!writeThroughTemporary(QDir(_directory).filePath(fileName), bytes, &error))
        throw std::runtime_error(error.toStdString());
    // A product already cached keeps its place in the index.
    const std::optional<Entry> previous = _entries.assign(productId, Entry{version, fileName, bytes.size()});
    // Storing the same version again gives the same file name, and deleting that would remove the
    // picture just written.
    if (previous && previous->f != fileName) _deleteQuietly(previous->f);
    // Set before touched() so that a receiver of changed() already sees the new stamp: with the
    // counter at 4, both become 5.
    _fileStamps.insert(productId, _changeCounter + 1);  // the count touched() moves to
    touched();
}

void ProductImageFileStore::remove(const QString& productId) {
    const std::optional<Entry> removed = _entries.take(productId);
    // An unknown id changes nothing, so the counter stays and changed() is not emitted.
    if (!removed) return;
    _deleteQuietly(removed->f);
    _fileStamps.remove(productId);
    touched();
}

// The signal goes out before the index is written, so directly connected receivers run while the
// store is still dirty.
void ProductImageFileStore::touched() {
    ++_changeCounter;
    _dirty = true;
    emit changed();
    if (_autoFlush) flush();
}

void ProductImageFileStore::_deleteQuietly(const QString& fileName) {
    if (!isPlainName(fileName)) return;
    QFile::remove(QDir(_directory).filePath(fileName));
}

void ProductImageFileStore::flush() {
    // Cleared up front and set again on failure. The index is written even when the store was not
    // dirty.
    _dirty = false;
    const QByteArray text = writeImageIndexJson(_entries, _known);
    QString error;
    if (!writeThroughTemporary(QDir(_directory).filePath(kIndexName), text, &error)) {
        // Stays dirty: the next flush, or the end of the run, writes it again.
        _dirty = true;
        log::warn(log::tag::images, QStringLiteral("product image index write failed"), error);
    }
}

// Looks at the folder itself, not at subfolders. Leftover ".tmp" files are not in the keep set and
// go too. Gives the number of files deleted.
int ProductImageFileStore::sweepOrphans() {
    QSet<QString> keep{kIndexName};
    _entries.forEach([&keep](const QString&, const Entry& entry) { keep.insert(entry.f); });
    int deleted = 0;
    QDirIterator listing(_directory, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (listing.hasNext()) {
        const QFileInfo info(listing.next());
        if (info.isSymLink() || !info.isFile()) continue;
        if (keep.contains(info.fileName())) continue;
        // The first file that cannot be deleted ends the sweep.
        if (!QFile::remove(info.filePath())) break;
        ++deleted;
    }
    return deleted;
}

std::optional<ProductImageFileStore::Entry> ProductImageFileStore::entryFor(const QString& productId) const {
    const Entry* found = _entries.find(productId);
    if (!found) return std::nullopt;
    return *found;
}

// The path comes from the index alone; the disk is not checked.
std::optional<QString> ProductImageFileStore::fileFor(const QString& productId) const {
    const Entry* found = _entries.find(productId);
    if (!found) return std::nullopt;
    return QDir(_directory).filePath(found->f);
}

// False as long as there is no list of known ids, so "not yet known" is not taken for "has no
// picture". A cached picture also outweighs a list that lacks its id.
bool ProductImageFileStore::knownWithoutImage(const QString& productId) const {
    return _known && !_known->contains(productId) && !_entries.contains(productId);
}

// Marks the index for writing but neither flushes nor emits changed(), even with automatic
// flushing on.
void ProductImageFileStore::setKnownWithImage(QSet<QString> productIds) {
    _known = std::move(productIds);
    _dirty = true;
}

std::shared_ptr<ProductImageFileStore> ProductImageFileStore::current() {
    return currentSlot();
}

void ProductImageFileStore::setCurrent(std::shared_ptr<ProductImageFileStore> store) {
    currentSlot() = std::move(store);
}

// If setCurrent() has already put another store in the slot, the late call for the earlier store
// leaves the newer one there.
void ProductImageFileStore::clearCurrent(const ProductImageFileStore* store) {
    if (currentSlot().get() == store) currentSlot().reset();
}

std::optional<QString> productIdFromImageUrl(const QString& address) {
    // "/product/42/image?v=3" gives "42", while "/product/42/images" gives nothing. The pattern
    // may match anywhere in the address, so a host in front does not matter.
    static const QRegularExpression pattern(QStringLiteral("/product/(\\d+)/image(?:[?#]|$)"));
    const auto match = pattern.match(address);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

}  // namespace vyk
