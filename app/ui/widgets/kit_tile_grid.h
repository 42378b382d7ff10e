#pragma once

#include <QAbstractScrollArea>
#include <QMargins>
#include <functional>
#include <optional>
#include <utility>

class QPainter;

namespace vyk {

class TilePictureWatch;

/// The kit's grid of equal painted tiles: a tile's place follows from its
/// index (index / columns, index % columns), so neither a layout pass nor a
/// widget per tile is needed and a long list costs only the tiles on screen.
/// A strip is the same tiles in one row that scrolls sideways.
/// It keeps the current tile in view, scrolls by the wheel and the bar, and
/// moves the current tile by Left, Right, Home and End; subclasses paint the
/// tiles and give the other keys and the clicks their meaning.
class KitTileGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Metrics {
        int maxWidth = 140;  ///< a fixed grid's (and a strip's) tile width
        int height = 140;
        int gapX = 16;  ///< between tiles, and from the edges unless `insets` says
        int gapY = 12;
        /// Tiles keep `maxWidth`; otherwise they share the width, each at most `maxWidth`.
        bool fixedWidth = false;
        /// Room around the tiles; none: `gapX` at the sides, `gapY` above and below.
        std::optional<QMargins> insets{};
        /// One row of `maxWidth` tiles that scrolls sideways.
        bool strip = false;
    };

    explicit KitTileGrid(QWidget* parent = nullptr);

    /// Tiles sharing `usable` (the width less the outer gaps): as few
    /// columns as keep each tile at most `maxWidth` wide, and the tiles'
    /// width then (never below 40).
    struct SharedWidth {
        int columns;
        int tileWidth;
    };
    static SharedWidth shareWidth(int usable, int maxWidth, int gap);

    void setTileMetrics(const Metrics& metrics);
    const Metrics& tileMetrics() const { return _metrics; }
    QMargins insets() const;
    virtual int count() const = 0;
    int columns() const;
    int current() const { return _current; }
    void setCurrent(int index);
    /// The tile's box in viewport coordinates.
    QRect tileRect(int index) const;
    /// The tile under a viewport point, or -1.
    int indexAt(QPoint point) const;
    /// Scrolls a strip (no animation) so the tile stands in the middle, as
    /// far as the ends allow.
    void centreOn(int index);
    /// The whole text a tile stands for and its tooltip, for checks of what
    /// a tile cuts ("" when the grid does not say).
    virtual QString tileText(int index) const;
    virtual QString tileToolTip(int index) const;
    /// Tiles that show product pictures: `pictureOf` gives a tile's image
    /// text, and a tile in view repaints alone when its picture arrives.
    void watchTilePictures(std::function<QString(int index)> pictureOf);

protected:
    virtual void paintTile(QPainter& painter, const QRect& box, int index, bool current, bool focused) = 0;
    /// After the tiles changed: the current tile stays within them, or the
    /// grid starts again at its first tile (`fromStart`).
    void tilesChanged(bool fromStart = false);
    /// The current tile moves without scrolling (its row moved, or a press).
    void keepCurrent(int index);
    /// Repaints the tiles `first` to `last` that are in view, and nothing else.
    void repaintTiles(int first, int last);
    /// Shows the tooltip of the tile under a tooltip event, or hides any
    /// shown when that tile has none; true, the event is handled.
    bool showTileToolTip(QEvent* event);
    /// Left, Right, Home and End; whether the key was one of them.
    bool stepByKey(int key);
    /// Tiles a page down or up holds.
    int tilesPerPage() const;
    void ensureVisible(int index);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int tileWidth() const;
    void updateScrollRange();
    /// The first and one past the last tile that may show now.
    std::pair<int, int> visibleTiles() const;

    Metrics _metrics;
    int _current = 0;
    TilePictureWatch* _pictureWatch = nullptr;
};

}  // namespace vyk
