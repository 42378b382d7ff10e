/*
 * Computes table column widths in three passes over the available width: required minimums, growth
 * of eliding columns towards their widest text, then a split of the rest by weight.
 */
#include "application/orders/orders_column_fit.h"

#include <algorithm>
#include <cmath>

namespace vyk {

std::vector<double> fitOrdersColumns(const std::vector<OrdersColumnNeed>& columns, double available) {
    std::vector<double> widths;
    widths.reserve(columns.size());
    double used = 0;
    for (const OrdersColumnNeed& column : columns) {
        double width = std::max(column.base, column.header);
        if (!column.elides) width = std::max(width, column.text);
        // Rounded up to whole pixels so that no text loses a fraction.
        widths.push_back(std::ceil(width));
        used += widths.back();
    }
    double spare = available - used;
    // Columns are served from left to right, so an earlier eliding column can use up the space
    // before a later one grows.
    for (std::size_t i = 0; i < columns.size() && spare > 0; ++i) {
        if (!columns[i].elides || columns[i].text <= widths[i]) continue;
        const double grow = std::min(spare, std::ceil(columns[i].text) - widths[i]);
        widths[i] += grow;
        spare -= grow;
    }
    int weights = 0;
    for (const OrdersColumnNeed& column : columns) weights += std::max(0, column.weight);
    if (spare <= 0 || weights == 0) return widths;
    const double share = std::floor(spare);
    double given = 0;
    int lastWeighted = -1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].weight <= 0) continue;
        // Rounded down: 100 over three equal weights gives 33 each, and the remaining 1 goes to
        // the last.
        const double part = std::floor(share * columns[i].weight / weights);
        widths[i] += part;
        given += part;
        lastWeighted = static_cast<int>(i);
    }
    // Rounding leftovers go to the last weighted column so the table fills its width.
    widths[static_cast<std::size_t>(lastWeighted)] += share - given;
    return widths;
}

}  // namespace vyk
