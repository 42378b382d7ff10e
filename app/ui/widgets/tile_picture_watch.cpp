#include "ui/widgets/tile_picture_watch.h"

#include "data/images/product_image_store.h"
#include "ui/widgets/product_image_cache.h"

namespace vyk {

namespace {
// The addresses remembered at once: many screens of tiles.
constexpr int kShownFilesBound = 2000;
}  // namespace

TilePictureWatch::TilePictureWatch(Grid grid, QObject* parent) : QObject(parent), _grid(std::move(grid)) {
    connect(&ProductImageCache::instance(), &ProductImageCache::addressSettled, this,
            &TilePictureWatch::addressSettled);
    connect(&ProductImageStore::openAnnouncer(), &ProductImageStoreSlot::openChanged, this, [this] {
        followStore();
        storeChanged();
    });
    followStore();
}

void TilePictureWatch::followStore() {
    disconnect(_storeConnection);
    _store = ProductImageStore::open();
    if (_store) _storeConnection = connect(_store, &ProductImageStore::changed, this, &TilePictureWatch::storeChanged);
}

QString TilePictureWatch::storeFileOf(const QString& url) const {
    if (!_store) return {};
    const auto id = _store->productIdFromImageUrl(url);
    if (!id) return {};
    // The file's stamp too: a file stored again under its name is another picture.
    const std::optional<QString> file = _store->fileFor(*id);
    return file ? QString::number(_store->fileStamp(*id)) + u':' + *file : QString();
}

void TilePictureWatch::painted(int index) {
    const QString url = _grid.pictureOf(index);
    if (!ProductImageCache::isHttpUrl(url)) return;
    if (_shownFiles.size() >= kShownFilesBound) _shownFiles.clear();
    _shownFiles.insert(url, storeFileOf(url));
}

void TilePictureWatch::addressSettled(const QString& url) {
    const auto [first, last] = _grid.inView();
    for (int index = first; index < last; ++index)
        if (_grid.pictureOf(index) == url) _grid.repaint(index);
}

void TilePictureWatch::storeChanged() {
    const auto [first, last] = _grid.inView();
    for (int index = first; index < last; ++index) {
        const QString url = _grid.pictureOf(index);
        if (!ProductImageCache::isHttpUrl(url)) continue;
        const QString file = storeFileOf(url);
        if (_shownFiles.value(url) == file) continue;
        _shownFiles.insert(url, file);
        _grid.repaint(index);
    }
}

}  // namespace vyk
