#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QPainter;

namespace vyk {

/// Draws an icon inside `box` in `colour` (line drawings of the kit).
using FeatureGlyph = std::function<void(QPainter& painter, const QRectF& box, const QColor& colour)>;

/// The brand's icon tile: a rounded square filled with the colour at 14 %
/// opacity and bordered with it at 40 %, corners of radius 16 (less on small
/// tiles), and the icon at half the tile's size in the colour itself.
void paintFeatureIcon(QPainter& painter, const QRectF& tile, const QColor& colour, const FeatureGlyph& glyph);

/// paintFeatureIcon as a fixed-size widget (hub cards, settings sections).
class FeatureIcon : public QWidget {
    Q_OBJECT
public:
    FeatureIcon(FeatureGlyph glyph, QColor colour, int size, QWidget* parent = nullptr);

    QColor colour() const { return _colour; }
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FeatureGlyph _glyph;
    QColor _colour;
    int _size;
};

}  // namespace vyk
