// Pulling the collapsed table strip past an end: the rule on its own, and
// the strip's scroll gestures on the restaurant screen's tables workspace.

#include <gtest/gtest.h>

#include "application/restaurant/strip_pull_switch.h"

namespace vyk::test {
namespace {

TEST(StripPullSwitchTest, APullOf40ChangesThePageOncePerGesture) {
    struct Case {
        const char* name;
        std::vector<qreal> amounts;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"short of 40 does nothing", {15, 20, 4}, {0, 0, 0}},
        {"40 past the end takes the next page", {15, 25}, {0, 1}},
        {"past the start takes the one before", {-30, -10}, {0, -1}},
        {"the same gesture never switches twice", {50, 60, -200}, {1, 0, 0}},
        {"pulling back counts against the pull", {30, -20, 25}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StripPullSwitch pull;
        pull.gestureBoundary();
        std::vector<int> steps;
        for (qreal amount : c.amounts) steps.push_back(pull.overscrolled(amount));
        EXPECT_EQ(steps, c.steps);
    }
    StripPullSwitch pull;
    EXPECT_EQ(pull.overscrolled(45), 1);
    pull.gestureBoundary();  // the next gesture may switch again
    EXPECT_EQ(pull.overscrolled(-45), -1);
}

TEST(StripPullSwitchTest, NoPageBeyondEitherEnd) {
    EXPECT_EQ(StripPullSwitch::target(0, 1, 3), 1);
    EXPECT_EQ(StripPullSwitch::target(2, -1, 3), 1);
    EXPECT_EQ(StripPullSwitch::target(2, 1, 3), std::nullopt);
    EXPECT_EQ(StripPullSwitch::target(0, -1, 3), std::nullopt);
    EXPECT_EQ(StripPullSwitch::target(1, 0, 3), std::nullopt);
}

}  // namespace
}  // namespace vyk::test
