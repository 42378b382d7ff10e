#pragma once

#include <QRectF>
#include <vector>

namespace vyk {

/// The columns of the cart table for an available width W and a quantity
/// column width Q: narrow (W − 476 − Q < 160) drops the discount column and
/// writes the discount under the amount; stacked (W − 386 − Q < 100) breaks
/// every line into rows: remove, name and note first, the figures under them
/// aligned to the right.
struct CartTableLayout {
    enum class Cell { remove, name, quantity, unit, price, discount, amount, note };
    struct Place {
        Cell cell;
        QRectF box;  ///< relative to the row's top-left corner
    };

    qreal width = 0;
    qreal qtyWidth = 63;
    bool narrow = false;
    bool stacked = false;
    qreal rowHeight = 40;
    std::vector<Place> places;

    static constexpr qreal kRemove = 50, kUnit = 70, kPrice = 100, kDiscount = 90, kAmount = 130, kNote = 32;
    static constexpr qreal kAmountInset = 20;
    static constexpr qreal kHeaderHeight = 28;

    /// The quantity column for the widest quantity label: rounded up, plus 32
    /// and 2, kept between 63 and 150.
    static qreal quantityColumn(qreal widestLabel);
    /// `lineHeight` is the height of one row of cells (40 at text scale 1).
    static CartTableLayout of(qreal width, qreal qtyWidth, qreal lineHeight = 40);

    QRectF boxOf(Cell cell) const;
};

}  // namespace vyk
