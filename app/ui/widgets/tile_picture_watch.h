#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

namespace vyk {

class ProductImageStore;

/// Repaints the tiles of a painted grid whose picture arrived, and only
/// those: a download that settled for a tile's address, or a file that the
/// account's picture store gained, replaced or lost for a tile's product.
/// The grid tells it each tile it paints, so that it knows which store file
/// a tile shows.
class TilePictureWatch : public QObject {
    Q_OBJECT
public:
    struct Grid {
        std::function<QString(int index)> pictureOf;  ///< a tile's image text
        std::function<std::pair<int, int>()> inView;  ///< the first and one past the last tile shown
        std::function<void(int index)> repaint;
    };

    TilePictureWatch(Grid grid, QObject* parent);

    /// The tile is being painted: it now shows the store's current file.
    void painted(int index);

private:
    void addressSettled(const QString& url);
    void storeChanged();
    /// Follows the store open now (one opens or closes with the account).
    void followStore();
    /// The store's file for an address with its stamp ("" for none).
    QString storeFileOf(const QString& url) const;

    Grid _grid;
    QPointer<ProductImageStore> _store;
    QMetaObject::Connection _storeConnection;
    /// The store file each address was last painted with ("" for none).
    QHash<QString, QString> _shownFiles;
};

}  // namespace vyk
