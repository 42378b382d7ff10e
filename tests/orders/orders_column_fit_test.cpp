#include <gtest/gtest.h>

#include "application/orders/orders_column_fit.h"

namespace vyk {

namespace {

struct ColumnFitCase {
    const char* name;
    std::vector<OrdersColumnNeed> columns;
    double available;
    std::vector<double> expected;
};

class OrdersColumnFitTest : public ::testing::TestWithParam<ColumnFitCase> {};

TEST_P(OrdersColumnFitTest, Widths) {
    EXPECT_EQ(fitOrdersColumns(GetParam().columns, GetParam().available), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrdersColumnFitTest,
    ::testing::Values(
        // Base widths only: the spare goes by the weights, leftovers to the last weighted column.
        ColumnFitCase{"weights", {{44, 0, 0, false, 0}, {0, 0, 0, false, 3}, {0, 0, 0, false, 2}}, 145, {44, 60, 41}},
        // A header or a text wider than the base widens its column before any sharing.
        ColumnFitCase{"header_and_text", {{40, 90, 20, false, 0}, {40, 10, 130, false, 1}}, 200, {90, 130}},
        // An eliding column takes the spare up to its widest text, the rest goes by weight.
        ColumnFitCase{"eliding_grows_first", {{50, 60, 200, true, 0}, {100, 0, 80, false, 1}}, 260, {160, 100}},
        ColumnFitCase{"eliding_then_weights", {{50, 60, 100, true, 0}, {100, 0, 80, false, 1}}, 260, {100, 160}},
        // Too narrow: whole texts are kept (the table scrolls), the eliding column keeps its header.
        ColumnFitCase{"too_narrow", {{50, 60, 300, true, 1}, {100, 0, 180, false, 1}}, 150, {60, 180}},
        // No weights: the spare stays unused.
        ColumnFitCase{"no_weights", {{40, 0, 0, false, 0}}, 400, {40}}),
    [](const ::testing::TestParamInfo<ColumnFitCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace vyk
