// The brand's icon tile: its fill, border and icon box.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/widgets/feature_icon.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

TEST(FeatureIconTest, TileIsTheColourAtFourteenPercentWithTheIconAtHalfSize) {
    QRectF glyphBox;
    QColor glyphColour;
    FeatureIcon icon([&](QPainter&, const QRectF& box, const QColor& colour) {
        glyphBox = box;
        glyphColour = colour;
    },
                     QColor(200, 0, 0), 40);
    EXPECT_EQ(icon.sizeHint(), QSize(40, 40));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(glyphBox, QRectF(10, 10, 20, 20));
    EXPECT_EQ(glyphColour, QColor(200, 0, 0));
    // Inside the tile: 14 % of the colour over black.
    const QColor inside = image.pixelColor(20, 20);
    EXPECT_NEAR(inside.red(), 28, 2);
    EXPECT_EQ(inside.green(), 0);
    // The corner stays outside the rounded tile.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
}

}  // namespace
}  // namespace vyk::test
