#pragma once

#include <vector>

namespace vyk {

/// What one column of the orders tables asks for, in pixels.
struct OrdersColumnNeed {
    double base = 0;      ///< the layout's own width for the column
    double header = 0;    ///< the header label with its padding
    double text = 0;      ///< the widest cell text with its padding
    bool elides = false;  ///< free texts (customer names) may be cut; their tooltip holds the whole
    int weight = 0;       ///< share of the width left over
};

/// Column widths that keep every header and every non-eliding cell whole:
/// each column first gets the larger of its base, its header and (unless it
/// elides) its text; an eliding column then takes what is left up to its
/// widest text; the rest is shared by the weights. When the whole needs more
/// than `available`, the widths add up to more and the table scrolls sideways.
std::vector<double> fitOrdersColumns(const std::vector<OrdersColumnNeed>& columns, double available);

}  // namespace vyk
