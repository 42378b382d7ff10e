/*
 * Places blocks side by side. widthsFor turns the cells into pixel widths, and both heightFor and
 * paint go through it, so a cell is measured and drawn at the same width.
 */
#include "hardware/printer/receipt_row.h"

#include <QRect>
#include <algorithm>

namespace vyk {

std::vector<int> ReceiptRow::widthsFor(int width) const {
    int fixedTotal = 0;
    int weights = 0;
    for (const Cell& cell : _cells) {
        if (cell.fixedWidth >= 0) {
            fixedTotal += cell.fixedWidth;
        } else {
            weights += std::max(0, cell.weight);
        }
    }
    // Fixed cells keep their width even when they exceed the row; the weighted cells then share
    // zero.
    const int shared = std::max(0, width - fixedTotal);
    std::vector<int> widths;
    widths.reserve(_cells.size());
    // Rounded on the running sum, so the cells fill the width exactly.
    int weightSoFar = 0;
    int givenSoFar = 0;
    for (const Cell& cell : _cells) {
        if (cell.fixedWidth >= 0) {
            widths.push_back(cell.fixedWidth);
            continue;
        }
        weightSoFar += std::max(0, cell.weight);
        // With 100 pixels and three weights of 1 the running ends are 33, 66 and 100, so the
        // widths are 33, 33 and 34. The product is taken in 64 bits to avoid int overflow, and a
        // weight total of zero skips the division.
        const int upTo = weights > 0 ? static_cast<int>(static_cast<long long>(shared) * weightSoFar / weights) : 0;
        widths.push_back(upTo - givenSoFar);
        givenSoFar = upTo;
    }
    return widths;
}

int ReceiptRow::heightFor(int width) const {
    const std::vector<int> widths = widthsFor(width);
    int height = 0;
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        if (_cells[i].block) height = std::max(height, _cells[i].block->heightFor(widths[i]));
    }
    return height;
}

void ReceiptRow::paint(QPainter& painter, const QRect& rect) const {
    const std::vector<int> widths = widthsFor(rect.width());
    int x = rect.left();
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        if (_cells[i].block) {
            const int height = _cells[i].block->heightFor(widths[i]);
            _cells[i].block->paint(painter, QRect(x, rect.top(), widths[i], height));
        }
        // Cells without a block advance the position too, so they act as gaps.
        x += widths[i];
    }
}

}  // namespace vyk
