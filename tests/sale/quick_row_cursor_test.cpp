/*
 * Replays short key sequences on a QuickRowCursor and checks where it ends. Position 0 is the row
 * itself, negative positions are buttons to its left and positive ones buttons to its right. The
 * number of buttons is passed with each move and not kept by the caller's setup, so it can change
 * between keys, and fit() brings the position back into range when it does.
 */
#include "application/sale/quick/quick_row_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyk {
namespace {

struct QuickRowCursorCase {
    const char* name;
    const char* keys;  ///< 'L' Left, 'R' Right, 'F' fit to the buttons after the keys
    int buttonsLeft;
    int buttonsRight;
    int fitLeft;  ///< the buttons left once 'F' runs
    int position;
};

class QuickRowCursorMoves : public ::testing::TestWithParam<QuickRowCursorCase> {};

TEST_P(QuickRowCursorMoves, StepsBetweenTheRowAndItsButtons) {
    const QuickRowCursorCase& c = GetParam();
    QuickRowCursor cursor;
    for (const char* k = c.keys; *k; ++k) {
        if (*k == 'L') cursor.left(c.buttonsLeft);
        if (*k == 'R') cursor.right(c.buttonsRight);
        if (*k == 'F') cursor.fit(c.fitLeft, c.buttonsRight);
    }
    EXPECT_EQ(cursor.position(), c.position);
}

// Moves stop at the last button: with two on the right "RRR" goes 1, 2, 2. In "LF" the cursor
// stands at -1 when the left button disappears, and fit() takes it back to 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, QuickRowCursorMoves,
    ::testing::Values(QuickRowCursorCase{"RightReachesAdd", "R", 1, 1, 1, 1},
                      QuickRowCursorCase{"RightStopsAtTheLastButton", "RRR", 1, 1, 1, 1},
                      QuickRowCursorCase{"LeftReachesEdit", "L", 1, 1, 1, -1},
                      QuickRowCursorCase{"LeftWithoutEditStaysOnTheRow", "LL", 0, 1, 0, 0},
                      QuickRowCursorCase{"BackToTheRow", "RL", 1, 1, 1, 0},
                      QuickRowCursorCase{"CustomerRowHasTwoOnTheRight", "RRR", 0, 2, 0, 2},
                      QuickRowCursorCase{"EditColumnHiddenMeanwhile", "LF", 1, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyk
