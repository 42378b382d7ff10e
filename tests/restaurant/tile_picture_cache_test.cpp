// Table and dish tiles copied from their kept pictures look exactly as
// drawn: pixel for pixel, for whole and half-shown tiles, and a tile whose
// content changes shows the new content, never a stale picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include "application/restaurant/restaurant_tile_models.h"
#include "ui/screens/restaurant/restaurant_tile_delegates.h"
#include "ui/screens/restaurant/tile_picture_cache.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/painted_text_probe.h"

namespace vyk::test {
namespace {

/// Listens for cut text: while installed, every tile is drawn, not copied.
struct DrawEveryTile : PaintedTextProbe {
    void elided(const QPainter&, const QRectF&, const QString&, const QString&) override {}
};

/// The grid as the screen shows it: tiles on the workspace's dark ground,
/// the last row cut by the bottom of the view.
class TilePictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        TilePictureCache::clear();
        host.setAutoFillBackground(true);
        QPalette ground = host.palette();
        ground.setColor(QPalette::Window, QColor(0x11, 0x11, 0x11));
        host.setPalette(ground);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(&grid);
        host.resize(520, 200);
    }
    void TearDown() override { TilePictureCache::clear(); }

    /// The shown grid as copied from pictures where it can be.
    QImage shown() { return host.grab().toImage(); }
    /// The same grid with every tile drawn.
    QImage drawn() {
        DrawEveryTile probe;
        PaintedTextProbe::install(&probe);
        const QImage image = host.grab().toImage();
        PaintedTextProbe::install(nullptr);
        return image;
    }

    QWidget host;
    DelegateTileGrid grid{KitTileGrid::Metrics{.maxWidth = 112, .height = 76, .gapX = 10, .gapY = 10,
                                               .insets = QMargins(15, 10, 15, 10)},
                          &host};
};

std::vector<TableTileView> tablesOfAnEvening() {
    std::vector<TableTileView> tiles;
    for (int i = 0; i < 12; ++i) {
        TableTileView tile{.id = QStringLiteral("T%1").arg(i), .name = QStringLiteral("Bàn %1").arg(i + 1)};
        tile.status = TableTileStatus(i % 4);
        tile.selected = i == 5;
        if (tile.status != TableTileStatus::free) {
            tile.second = QStringLiteral("%1.000").arg(100 + i * 35);
            tile.third = QStringLiteral("1h0%1 · %1 khách").arg(i % 10);
            tile.thirdBright = i % 3 == 0;
        }
        tiles.push_back(tile);
    }
    tiles[3].name = QStringLiteral("Sân thượng góc cửa sổ bên trái");  // scaled and cut
    return tiles;
}

TEST_F(TilePictureCacheTest, TableTilesCopiedFromPicturesAreTheDrawnPixelsAndFollowTheirContent) {
    TableTilesModel model;
    model.setTiles(tablesOfAnEvening());
    grid.setModel(&model);
    grid.setItemDelegate(new TableTileDelegate(&grid));
    host.show();
    ASSERT_GT(grid.tileRect(model.rowCount() - 1).bottom(), grid.viewport()->height()) << "a row is cut by the view";

    const QImage reference = drawn();
    EXPECT_EQ(shown(), reference) << "the first paint keeps the pictures";
    const int copies = TilePictureCache::copies();
    EXPECT_EQ(shown(), reference) << "the second one copies them";
    EXPECT_GT(TilePictureCache::copies(), copies);

    // A table's amount moves and another one is selected: both show it.
    std::vector<TableTileView> later = tablesOfAnEvening();
    later[1].second = QStringLiteral("985.000");
    later[5].selected = false;
    later[6].selected = true;
    model.setTiles(later);
    const QImage moved = drawn();
    EXPECT_NE(moved, reference);
    EXPECT_EQ(shown(), moved);
    // Focus rings are part of the picture too.
    grid.setFocus();
    grid.setCurrent(2);
    QApplication::processEvents();
    ASSERT_TRUE(grid.hasFocus());
    EXPECT_EQ(shown(), drawn());
}

TEST_F(TilePictureCacheTest, DishTilesCopiedFromPicturesAreTheDrawnPixelsAndShowTheNewCount) {
    DishTilesModel model;
    std::vector<DishTileView> dishes;
    for (int i = 0; i < 9; ++i) {
        dishes.push_back(DishTileView{.id = QStringLiteral("P%1").arg(i),
                                      .name = i == 2 ? QStringLiteral("Phở gà xé phay đặc biệt thêm trứng và hành")
                                                     : QStringLiteral("Món %1").arg(i + 1),
                                      .priceText = QStringLiteral("%1.000").arg(25 + i * 5),
                                      .priceZero = i == 4});
    }
    dishes[1].ordered = Decimal(2);
    model.setDishes(dishes, 60);
    grid.setTileMetrics({.maxWidth = 140, .height = DishTileDelegate::extent(false), .gapX = 12, .gapY = 12,
                         .insets = QMargins(18, 12, 18, 12)});
    grid.setModel(&model);
    grid.setItemDelegate(new DishTileDelegate(false, &grid));
    host.show();

    const QImage reference = drawn();
    EXPECT_EQ(shown(), reference);
    EXPECT_EQ(shown(), reference);

    // A tap: the dish's count goes from 2 to 3, another dish is lit.
    model.setOrdered({{QStringLiteral("P1"), Decimal(3)}, {QStringLiteral("P3"), Decimal(1)}});
    const QImage tapped = drawn();
    EXPECT_NE(tapped, reference);
    EXPECT_EQ(shown(), tapped);
}

}  // namespace
}  // namespace vyk::test
