#pragma once

#include <vector>

#include "hardware/printer/receipt_block.h"

namespace vyk {

/// Blocks side by side: fixed widths first, the rest of the width shared by
/// the weighted cells in proportion to their weights. The row is as tall as
/// its tallest cell; cells sit at the top.
class ReceiptRow final : public ReceiptBlock {
public:
    struct Cell {
        ReceiptBlockPtr block;  ///< null: blank
        int weight = 1;         ///< share of the width left after fixed cells
        int fixedWidth = -1;    ///< 0 or more: exactly this many pixels
    };

    static Cell weighted(ReceiptBlockPtr block, int weight) { return Cell{std::move(block), weight, -1}; }
    static Cell fixed(int width, ReceiptBlockPtr block = nullptr) { return Cell{std::move(block), 0, width}; }

    explicit ReceiptRow(std::vector<Cell> cells) : _cells(std::move(cells)) {}

    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

private:
    /// The width of each cell at `width`.
    std::vector<int> widthsFor(int width) const;

    std::vector<Cell> _cells;
};

}  // namespace vyk
