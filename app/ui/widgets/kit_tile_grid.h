#pragma once

#include <QAbstractScrollArea>

class QPainter;

namespace vyk {

/// The kit's grid of equal painted tiles: a tile's place follows from its
/// index (index / columns, index % columns), so neither a layout pass nor a
/// widget per tile is needed and a long list costs only the tiles on screen.
/// It keeps the current tile in view, scrolls by the wheel and the bar, and
/// moves the current tile by Left, Right, Home and End; subclasses paint the
/// tiles and give the other keys and the clicks their meaning.
class KitTileGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Metrics {
        int maxWidth = 140;  ///< a fixed grid's tile width
        int height = 140;
        int gapX = 16;  ///< between tiles, and from the edges
        int gapY = 12;
        /// Tiles keep `maxWidth`; otherwise they share the width, each at most `maxWidth`.
        bool fixedWidth = false;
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
    virtual int count() const = 0;
    int columns() const;
    int current() const { return _current; }
    void setCurrent(int index);
    /// The tile's box in viewport coordinates.
    QRect tileRect(int index) const;
    /// The tile under a viewport point, or -1.
    int indexAt(QPoint point) const;

protected:
    virtual void paintTile(QPainter& painter, const QRect& box, int index, bool current, bool focused) = 0;
    /// After the tiles changed: the current tile stays within them, or the
    /// grid starts again at its first tile (`fromStart`).
    void tilesChanged(bool fromStart = false);
    /// Left, Right, Home and End; whether the key was one of them.
    bool stepByKey(int key);
    /// Tiles a page down or up holds.
    int tilesPerPage() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int tileWidth() const;
    void updateScrollRange();
    void ensureVisible(int index);

    Metrics _metrics;
    int _current = 0;
};

}  // namespace vyk
