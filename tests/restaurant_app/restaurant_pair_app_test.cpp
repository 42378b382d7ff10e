// The restaurant screen's whole road on two applications sharing Bàn 3 over
// loopback, by keys and mouse: A takes the order and sends it to the kitchen,
// B adopts A's addition, splits the bill by items and pays both parts.
#include "restaurant_pair_fixture.h"

namespace vyk::test {
namespace {

class RestaurantPairAppTest : public RestaurantPairFixture {};

TEST_F(RestaurantPairAppTest, BothTerminalsOpenTheRestaurantAndPairOverLoopback) {
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    ASSERT_NE(openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0)), nullptr);
    pairTheTerminals();
    EXPECT_EQ(a.path(), QStringLiteral("/restaurant"));
    EXPECT_EQ(b.path(), QStringLiteral("/restaurant"));
}

}  // namespace
}  // namespace vyk::test
