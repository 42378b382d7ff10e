// The kit's tile grid: the width tiles share (the quick sale's grid and the
// restaurant's list-view grids), and the table layout's grid of whole tiles.
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/screens/table_layout/table_tile_grid.h"
#include "ui/widgets/kit_tile_grid.h"

namespace vyk::test {
namespace {

// Shared widths: as few columns as keep tiles at most the widest, never below 40.
TEST(KitTileGridLayout, SharedWidthsNarrowTilesToFit) {
    struct Case {
        int usable, maxWidth, gap, columns, tileWidth;
    };
    const Case cases[] = {
        {140, 140, 16, 1, 140},  // one whole tile
        {156, 140, 16, 1, 140},  // a tile and a gap
        {157, 140, 16, 2, 70},   // a pixel more: two narrower tiles
        {296, 140, 16, 2, 140},  // two whole tiles and their gap
        {600, 140, 16, 4, 138},
        {10, 140, 16, 1, 40},  // never below 40
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usable);
        const KitTileGrid::SharedWidth shared = KitTileGrid::shareWidth(c.usable, c.maxWidth, c.gap);
        EXPECT_EQ(shared.columns, c.columns);
        EXPECT_EQ(shared.tileWidth, c.tileWidth);
    }
}

TEST(KitTileGridLayout, TheTableGridKeepsWholeTilesAndItsKeys) {
    TableTileGrid grid;
    std::vector<TableTileItem> tables;
    for (const char* name : {"T1", "T2", "T3"})
        tables.push_back(TableTileItem{.name = QString::fromLatin1(name), .detail = {}, .occupied = false});
    grid.setItems(tables, QStringLiteral("Add"));
    grid.resize(2 * TableTileGrid::kTile + 3 * TableTileGrid::kGap + 40, 600);
    grid.show();
    pump();
    EXPECT_EQ(grid.columns(), 2);
    EXPECT_EQ(grid.tileRect(1), QRect(TableTileGrid::kGap * 2 + TableTileGrid::kTile, TableTileGrid::kGap,
                                      TableTileGrid::kTile, TableTileGrid::kTile));
    EXPECT_EQ(grid.indexAt(grid.tileRect(3).center()), 3);
    int added = 0;
    QObject::connect(&grid, &TableTileGrid::addRequested, [&] { ++added; });
    grid.setFocus();
    press(&grid, Qt::Key_Up);  // the top row stays
    EXPECT_EQ(grid.current(), 0);
    press(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.current(), 2);
    press(&grid, Qt::Key_Right);
    press(&grid, Qt::Key_Return);  // the add tile
    EXPECT_EQ(grid.current(), 3);
    EXPECT_EQ(added, 1);
    press(&grid, Qt::Key_Down);  // no row below
    EXPECT_EQ(grid.current(), 3);
}

}  // namespace
}  // namespace vyk::test
