#pragma once

#include <QAbstractScrollArea>
#include <functional>

class QAbstractItemModel;

namespace vyk {

/// A grid of equal tiles over a list model, painted by the caller's
/// function: a tile's place follows from its row (row / columns, row %
/// columns), so neither a layout pass nor a widget per item is needed, and a
/// model of 20 000 rows costs only the tiles on screen. Arrows move the
/// current tile, Enter and Space activate it, Backspace asks to go back; a
/// printable key is handed on (`typed`) so a scan never becomes type-ahead.
class TileGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRect& box, int row, bool current, bool focused)>;

    TileGridView(Painter painter, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    /// Tiles at most `maxWidth` wide and `height` high, `gapX` and `gapY` apart.
    void setTileMetrics(int maxWidth, int height, int gapX, int gapY);
    int columns() const;
    int current() const { return _current; }
    void setCurrent(int row);
    int count() const;
    /// The tile's box in viewport coordinates.
    QRect tileRect(int row) const;
    int rowAt(QPoint point) const;

signals:
    void activated(int row);
    void backRequested();
    void typed(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    /// A tile's tooltip is the model's tooltip text of its row.
    bool viewportEvent(QEvent* event) override;

private:
    int tileWidth() const;
    void modelReset();
    void updateScrollRange();
    void ensureVisible(int row);

    Painter _painter;
    QAbstractItemModel* _model = nullptr;
    int _maxWidth = 140;
    int _height = 140;
    int _gapX = 16;
    int _gapY = 12;
    int _current = 0;
};

}  // namespace vyk
