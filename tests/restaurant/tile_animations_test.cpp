// The tiles' short animations on a clock the test moves: the press shrinks
// a tile to 0.96 over 80 ms and back, a colour change blends over 200 ms,
// and neither holds a tap.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QStandardItemModel>

#include "ui/screens/restaurant/tile_animations.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "widgets/kit_test_support.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

class TileAnimationsTest : public ::testing::Test {
protected:
    // The animations read the time from `clock`, which stands still until a test adds to it, so
    // each scale and colour can be checked at an exact millisecond.
    void SetUp() override {
        for (int i = 0; i < 4; ++i) model.appendRow(new QStandardItem(QStringLiteral("Tile %1").arg(i)));
        grid.setModel(&model);
        grid.resize(500, 200);
        grid.show();
        animations = TileAnimations::attach(&grid, true);
        animations->setClock([this] { return clock; });
    }

    qint64 clock = 1000;
    // Declared before the grid and so destroyed after it: the view never outlives the model it
    // shows.
    QStandardItemModel model;
    DelegateTileGrid grid{KitTileGrid::Metrics{.maxWidth = 112, .height = 76, .gapX = 10, .gapY = 10,
                                               .insets = QMargins(10, 10, 10, 10)}};
    TileAnimations* animations = nullptr;
};

// The scale goes evenly from 1.0 to 0.96 in 80 ms. After 40 ms half of the 0.04 is gone, giving
// 0.98; at 240 ms the time is long over and the scale rests at 0.96. The release takes the same
// way back: 0.98 after 40 ms and 1.0 after 80.
TEST_F(TileAnimationsTest, APressShrinksTheTileOver80MsAndTheReleaseGrowsItBack) {
    const QModelIndex tile = model.index(1, 0);
    EXPECT_EQ(TileAnimations::of(&grid), animations);
    animations->pressAt(tile);
    EXPECT_DOUBLE_EQ(animations->pressScale(tile), 1.0);
    clock += 40;
    EXPECT_DOUBLE_EQ(animations->pressScale(tile), 0.98);
    EXPECT_DOUBLE_EQ(animations->pressScale(model.index(2, 0)), 1.0) << "only the pressed tile";
    clock += 200;
    EXPECT_DOUBLE_EQ(animations->pressScale(tile), TileAnimations::kPressedScale);
    animations->release();
    clock += 40;
    EXPECT_DOUBLE_EQ(animations->pressScale(tile), 0.98);
    clock += 40;
    EXPECT_DOUBLE_EQ(animations->pressScale(tile), 1.0);
}

// The clock is not moved here, so press and release fall on the same millisecond. An activation
// that waited for the animation would leave the count at 0.
TEST_F(TileAnimationsTest, AClickOnATileStillActivatesItAtOnce) {
    int activated = 0;
    QObject::connect(&grid, &DelegateTileGrid::tileActivated, [&activated] { ++activated; });
    const QRect box = grid.visualRect(model.index(0, 0));
    clickAt(grid.viewport(), box.center());
    EXPECT_EQ(activated, 1) << "the animation never holds the tap";
    EXPECT_DOUBLE_EQ(animations->pressScale(model.index(0, 0)), 1.0) << "released at once";
}

TEST_F(TileAnimationsTest, AColourChangeBlendsOver200MsFromWhereItWas) {
    // Gives the colour for a state, so `blended` can work out both the old and the new end of the
    // blend by itself.
    const auto colourOf = [](int state) -> QRgb { return state ? qRgb(200, 100, 0) : qRgb(0, 100, 200); };
    animations->painted(QStringLiteral("T1"), 0);
    EXPECT_EQ(animations->blended(QStringLiteral("T1"), 0, colourOf), colourOf(0)) << "first seen: no blend";
    animations->painted(QStringLiteral("T1"), 1);
    // No time has passed since the change, so the tile still shows the old colour in full.
    EXPECT_EQ(animations->blended(QStringLiteral("T1"), 1, colourOf), colourOf(0));
    clock += 100;
    // Halfway through the 200 ms each channel is at its middle: red between 0 and 200, green 100
    // at both ends, blue between 200 and 0, so 100 each.
    EXPECT_EQ(animations->blended(QStringLiteral("T1"), 1, colourOf), qRgb(100, 100, 100));
    EXPECT_TRUE(animations->moving());
    // Changed back halfway: no second blend on top of the first.
    animations->painted(QStringLiteral("T1"), 0);
    clock += 200;
    EXPECT_FALSE(animations->moving());
    EXPECT_EQ(animations->blended(QStringLiteral("T1"), 0, colourOf), colourOf(0));
    EXPECT_EQ(animations->blended(QStringLiteral("T2"), 1, colourOf), colourOf(1)) << "another tile, unpainted";
}

/// The regions the viewport was asked to paint.
class TileAnimationsPaints : public QObject {
public:
    // Adds up the region of every paint, so a single repaint outside the tile is enough to widen
    // its bounding box.
    QRegion painted;
    int paints = 0;

protected:
    // Looks on without consuming: the event is passed to the base, so the viewport still paints as
    // usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(TileAnimationsTest, WhileATileBlendsOnlyThatTileIsRepainted) {
    const QRect box = grid.visualRect(model.index(1, 0));
    ASSERT_FALSE(box.isEmpty());
    // The grid's first paints are over before the watch starts.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100) vyk::test::processEventsWaiting(5);
    TileAnimationsPaints paints;
    grid.viewport()->installEventFilter(&paints);
    // The first call makes state 0 known and the second starts the blend. The tile's rectangle
    // goes along, so the animation knows which part of the viewport to repaint.
    animations->painted(QStringLiteral("T1"), 0, box);
    animations->painted(QStringLiteral("T1"), 1, box);
    // The test's clock stops at 100 of 200 ms, so the blend stays unfinished during the watch. The
    // wait below runs on real time, for at most about 200 ms or until two paints are seen.
    clock += 100;
    QElapsedTimer ticking;
    ticking.start();
    while (ticking.elapsed() < 200 && paints.paints < 2) vyk::test::processEventsWaiting(20);
    // The watch ends before the checks, so no later paint can change what they look at.
    grid.viewport()->removeEventFilter(&paints);
    ASSERT_GE(paints.paints, 1) << "the blend repaints";
    EXPECT_TRUE(box.contains(paints.painted.boundingRect())) << "the other tiles stay as they are";
}

}  // namespace
}  // namespace vyk::test
