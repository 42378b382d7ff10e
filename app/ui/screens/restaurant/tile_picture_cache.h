#pragma once

#include <QCache>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace vyk {

/// Painted tiles kept as pictures: a tile that looks as it did when it was
/// last drawn is copied, not drawn again (its rounded frames and shaped text
/// cost many times a copy, and a screen repaints dozens of tiles).
///
/// A picture holds the tile over the ground it was drawn on, read from the
/// target where the tile goes, so it is opaque and the copy lands pixel for
/// pixel where the drawing would. The cache is only used where that holds:
/// a painter drawing into an image at whole pixels (no scale or rotation), a
/// tile whose part in view lies on an even ground, and no listener for cut
/// text (the drawing reports what it cuts). Everywhere else the tile is drawn,
/// and so is every tile with VYK_DRAW_EVERY_TILE set in the environment.
class TilePictureCache {
public:
    /// Draws into `painter` at `box` (viewport coordinates) grown by
    /// `overhang` on every side (what a tile draws past its box). `key` names
    /// everything the tile shows; `draw` paints it with the painter's own
    /// coordinates, as it would without the cache. `view` is the tile's
    /// viewport rectangle in the painter's coordinates.
    static void paint(QPainter& painter, const QRect& box, int overhang, const QRect& view, const QString& key,
                      const std::function<void(QPainter&)>& draw);

    /// How many tiles were copied and how many drawn into a new picture (tests).
    static int copies();
    static int pictures();
    /// Forgets every picture (tests).
    static void clear();

private:
    static QCache<QString, QImage>& store();
};

}  // namespace vyk
