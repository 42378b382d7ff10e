// The kit tile grid over a list model painted by an item delegate (the
// restaurant's tables, dishes, folders and customer groups): where tiles
// stand in a grid and in a strip, its keys, the current tile through the
// model's changes, a changed row repainting its own tile alone, tooltips and
// asking the model for more rows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeySequence>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <memory>

#include "kit_test_support.h"
#include "ui/widgets/delegate_tile_grid.h"

namespace vyk::test {
namespace {

/// The restaurant's table map: tiles at most 112 wide, 76 high, 10 apart and 10 in.
KitTileGrid::Metrics tileMapMetrics() {
    return {.maxWidth = 112, .height = 76, .gapX = 10, .gapY = 10, .insets = QMargins(10, 10, 10, 10)};
}

/// Remembers the rows it paints.
class RowCountingDelegate : public QStyledItemDelegate {
public:
    mutable std::vector<int> painted;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        painted.push_back(index.row());
    }
};

/// The grid's parent: hears the keys the grid leaves to the screen.
class KeysLeftOver : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

/// The regions a viewport was asked to paint.
class PaintedRegions : public QObject {
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

class DelegateTileGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A0", "B1", "C2", "B3", "E4", "F5", "G6", "H7", "I8", "J9"})
            model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        grid = new DelegateTileGrid(tileMapMetrics(), &screen);
        grid->setModel(&model);
        grid->setItemDelegate(&delegate);
        // Four whole columns: 10 + 4 × 112 + 3 × 10 + 10.
        screen.resize(498, 300);
        grid->resize(498, 300);
        screen.show();
        pump();
        grid->setFocus();
        QObject::connect(grid, &DelegateTileGrid::tileActivated, [this](const QModelIndex& index) {
            activated.push_back(index.row());
        });
    }

    QString currentName() const { return grid->currentIndex().data().toString(); }

    QStandardItemModel model;
    RowCountingDelegate delegate;
    KeysLeftOver screen;
    DelegateTileGrid* grid = nullptr;
    std::vector<int> activated;
};

TEST_F(DelegateTileGridTest, TilesStandInTheirInsetsAndGaps) {
    ASSERT_EQ(grid->columns(), 4);
    EXPECT_EQ(grid->tileRect(0), QRect(10, 10, 112, 76));
    EXPECT_EQ(grid->visualRect(model.index(5, 0)), QRect(10 + 122, 10 + 86, 112, 76));
    EXPECT_EQ(grid->modelIndexAt(QPoint(10 + 122 + 50, 10 + 86 + 30)).row(), 5);
    EXPECT_FALSE(grid->modelIndexAt(QPoint(10 + 115, 20)).isValid()) << "between two tiles";
    EXPECT_FALSE(grid->modelIndexAt(QPoint(5, 5)).isValid()) << "in the inset";
    EXPECT_EQ(grid->tileText(3), QStringLiteral("B3"));
}

TEST_F(DelegateTileGridTest, KeysMoveTheCurrentTileActivateItAndLeaveTheRestToTheScreen) {
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        const char* current;  ///< the current tile after the key
        std::vector<int> activated;
        std::vector<int> leftOver;  ///< keys the screen heard so far
    };
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, "", "B1", {}, {}},
        {Qt::Key_Down, Qt::NoModifier, "", "F5", {}, {}},
        {Qt::Key_Down, Qt::NoModifier, "", "J9", {}, {}},
        {Qt::Key_Down, Qt::NoModifier, "", "J9", {}, {}},   // no row below: stays
        {Qt::Key_Right, Qt::NoModifier, "", "J9", {}, {}},  // the last tile: stays, the key taken
        {Qt::Key_Up, Qt::NoModifier, "", "F5", {}, {}},
        {Qt::Key_Home, Qt::NoModifier, "", "A0", {}, {}},
        {Qt::Key_Left, Qt::NoModifier, "", "A0", {}, {}},
        {Qt::Key_Up, Qt::NoModifier, "", "A0", {}, {}},
        {Qt::Key_End, Qt::NoModifier, "", "J9", {}, {}},
        {Qt::Key_PageUp, Qt::NoModifier, "", "B1", {}, {}},  // a page up, in its column, to the first row
        {Qt::Key_PageDown, Qt::NoModifier, "", "J9", {}, {}},
        {Qt::Key_Return, Qt::NoModifier, "\r", "J9", {9}, {}},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", "J9", {9, 9}, {}},  // the keypad's Enter too
        {Qt::Key_Space, Qt::NoModifier, " ", "J9", {9, 9, 9}, {}},
        {Qt::Key_B, Qt::NoModifier, "b", "B1", {9, 9, 9}, {}},  // the next tile named so, round the end
        {Qt::Key_B, Qt::NoModifier, "b", "B3", {9, 9, 9}, {}},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", "B3", {9, 9, 9}, {Qt::Key_Escape}},
        {Qt::Key_F4, Qt::NoModifier, "", "B3", {9, 9, 9}, {Qt::Key_Escape, Qt::Key_F4}},
        {Qt::Key_Return, Qt::ControlModifier, "\r", "B3", {9, 9, 9}, {Qt::Key_Escape, Qt::Key_F4, Qt::Key_Return}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        press(grid, step.key, step.modifiers, QString::fromLatin1(step.text));
        EXPECT_EQ(currentName(), QString::fromLatin1(step.current));
        EXPECT_EQ(activated, step.activated);
        EXPECT_EQ(screen.keys, step.leftOver);
    }
}

TEST_F(DelegateTileGridTest, TheCurrentTileFollowsItsRowThroughTheModelsChanges) {
    grid->setCurrentIndex(model.index(5, 0));
    model.insertRow(0, new QStandardItem(QStringLiteral("New")));
    EXPECT_EQ(currentName(), QStringLiteral("F5"));
    model.removeRows(0, 2);
    EXPECT_EQ(currentName(), QStringLiteral("F5"));
    EXPECT_EQ(grid->current(), 4);
    model.removeRow(4);  // the current one goes: the next takes its place
    EXPECT_EQ(currentName(), QStringLiteral("G6"));
    grid->setCurrentIndex(model.index(model.rowCount() - 1, 0));
    model.removeRow(model.rowCount() - 1);  // the last one goes: the one before it
    EXPECT_EQ(currentName(), QStringLiteral("I8"));
    model.clear();
    EXPECT_FALSE(grid->currentIndex().isValid());
}

TEST_F(DelegateTileGridTest, AChangedRowRepaintsItsOwnTileAndNoOther) {
    pump();
    const QRect tile = grid->tileRect(6);
    PaintedRegions regions;
    grid->viewport()->installEventFilter(&regions);
    delegate.painted.clear();
    model.item(6)->setText(QStringLiteral("G6 changed"));
    ASSERT_TRUE(waitUntil([&] { return regions.paints > 0; }, 2000));
    pump();
    grid->viewport()->removeEventFilter(&regions);
    EXPECT_EQ(delegate.painted, std::vector<int>{6}) << "one row changed, one tile painted";
    EXPECT_TRUE(tile.adjusted(-4, -4, 4, 4).contains(regions.painted.boundingRect()));
    for (int other : {2, 5, 7, 9}) EXPECT_FALSE(regions.painted.intersects(grid->tileRect(other))) << other;
}

TEST_F(DelegateTileGridTest, ATilesTooltipIsItsRowsTooltip) {
    model.item(2)->setToolTip(QStringLiteral("C2, the whole name"));
    const QPoint at = grid->tileRect(2).center();
    QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("C2, the whole name"));
    EXPECT_EQ(grid->tileToolTip(2), QStringLiteral("C2, the whole name"));
    QToolTip::hideText();
}

TEST_F(DelegateTileGridTest, AClickActivatesTheTileReleasedOnItAlone) {
    clickAt(grid->viewport(), grid->tileRect(6).center());
    EXPECT_EQ(activated, std::vector<int>{6});
    EXPECT_EQ(currentName(), QStringLiteral("G6"));
    // Pressed on one tile and let go over another: nothing.
    const QPointF from = grid->tileRect(1).center(), to = grid->tileRect(2).center();
    QMouseEvent down(QEvent::MouseButtonPress, from, grid->viewport()->mapToGlobal(from), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, to, grid->viewport()->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &up);
    EXPECT_EQ(activated, std::vector<int>{6});
}

TEST_F(DelegateTileGridTest, AssistiveToolsReadEachTileAsANamedButton) {
    model.item(4)->setData(QStringLiteral("E4, Occupied, 65.000"), Qt::AccessibleTextRole);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 10);
    QAccessibleInterface* tile = list->child(4);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_EQ(tile->text(QAccessible::Name), QStringLiteral("E4, Occupied, 65.000"));
    EXPECT_EQ(list->child(3)->text(QAccessible::Name), QStringLiteral("B3")) << "the display text when no more is said";
    EXPECT_EQ(list->indexOfChild(tile), 4);
    const QRect box = grid->tileRect(4);
    EXPECT_EQ(tile->rect(), QRect(grid->viewport()->mapToGlobal(box.topLeft()), box.size()));
    EXPECT_EQ(list->childAt(tile->rect().center().x(), tile->rect().center().y()), tile);
    EXPECT_EQ(tile->parent(), list);
}

TEST(DelegateTileGridLifetime, AModelOrDelegateThatGoesFirstLeavesTheGridEmptyOrPlain) {
    auto model = std::make_unique<QStandardItemModel>();
    for (int i = 0; i < 3; ++i) model->appendRow(new QStandardItem(QString::number(i)));
    auto delegate = std::make_unique<RowCountingDelegate>();
    DelegateTileGrid grid(tileMapMetrics());
    grid.setModel(model.get());
    grid.setItemDelegate(delegate.get());
    grid.resize(300, 200);
    grid.show();
    pump();
    delegate.reset();
    grid.repaint();  // plain tiles
    model.reset();
    EXPECT_EQ(grid.count(), 0);
    EXPECT_FALSE(grid.currentIndex().isValid());
    grid.repaint();
    press(&grid, Qt::Key_Return);
    EXPECT_FALSE(grid.modelIndexAt(QPoint(20, 20)).isValid());
}

TEST(DelegateTileGridStrip, AStripIsOneRowThatScrollsSidewaysAndCentresATile) {
    QStandardItemModel model;
    for (int i = 0; i < 12; ++i) model.appendRow(new QStandardItem(QStringLiteral("Bàn %1").arg(i + 1)));
    DelegateTileGrid strip({.maxWidth = 98, .height = 76, .gapX = 10, .gapY = 0, .insets = QMargins(16, 8, 12, 8),
                            .strip = true});
    strip.setModel(&model);
    strip.resize(400, 96);
    strip.show();
    pump();
    EXPECT_EQ(strip.columns(), 12);
    EXPECT_EQ(strip.tileRect(0), QRect(16, 8, 98, 76));
    EXPECT_EQ(strip.tileRect(3), QRect(16 + 3 * 108, 8, 98, 76));
    // The inset, the tiles and their gaps, the end's inset.
    EXPECT_EQ(strip.horizontalScrollBar()->maximum(), 16 + 12 * 108 - 10 + 12 - 400);
    strip.centreOn(5);
    EXPECT_NEAR(strip.tileRect(5).center().x(), 200, 1);
    strip.centreOn(0);
    EXPECT_EQ(strip.horizontalScrollBar()->value(), 0) << "no further than the start";
    strip.centreOn(11);
    EXPECT_EQ(strip.horizontalScrollBar()->value(), strip.horizontalScrollBar()->maximum());
    EXPECT_EQ(strip.tileRect(11).right() + 1 + 12, 400) << "the last tile and the end's inset";
    strip.setFocus();
    press(&strip, Qt::Key_Home);
    EXPECT_EQ(strip.horizontalScrollBar()->value(), 0) << "the current tile is brought into view";
    press(&strip, Qt::Key_Down);
    EXPECT_EQ(strip.current(), 0) << "one row: nothing below";
    EXPECT_EQ(strip.modelIndexAt(strip.tileRect(2).center()).row(), 2);
}

/// A model that has more rows to give, one page at a time.
class PagedModel : public QStandardItemModel {
public:
    int wanted = 0;
    int left = 1;
    bool canFetchMore(const QModelIndex&) const override { return left > 0; }
    void fetchMore(const QModelIndex&) override { ++wanted; }
};

TEST(DelegateTileGridPaging, TheModelIsAskedForMoreOnceItsLastTileIsInView) {
    PagedModel model;
    for (int i = 0; i < 40; ++i) model.appendRow(new QStandardItem(QString::number(i)));
    DelegateTileGrid grid(tileMapMetrics());
    grid.setModel(&model);
    grid.resize(498, 300);
    grid.show();
    pump();
    EXPECT_EQ(model.wanted, 0) << "ten rows of tiles, three in view";
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    pump();
    EXPECT_EQ(model.wanted, 1);
    model.left = 0;
    grid.verticalScrollBar()->setValue(0);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    pump();
    EXPECT_EQ(model.wanted, 1) << "nothing more to give";
}

}  // namespace
}  // namespace vyk::test
