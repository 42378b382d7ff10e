/*
 * Works out where the cells of a cart line stand, as plain geometry without widgets. The factory
 * picks wide, narrow or stacked from the width, fills the places relative to the row's corner and
 * sets the row height; boxOf then looks cells up by kind, as their order differs between forms.
 */
#include "ui/widgets/cart/cart_table_layout.h"

#include <algorithm>
#include <cmath>

namespace vyk {

qreal CartTableLayout::quantityColumn(qreal widestLabel) {
    // The added 34 is the room of the minus and plus, so a label 40 wide gets a column of 74 and
    // fits exactly.
    return std::clamp(std::ceil(widestLabel) + 32 + 2, 63.0, 150.0);
}

CartTableLayout CartTableLayout::of(qreal width, qreal qtyWidth, qreal lineHeight) {
    CartTableLayout layout;
    layout.width = width;
    layout.qtyWidth = qtyWidth;
    // Stacked implies narrow, so testing narrow is enough to know that the discount has no place.
    // With a quantity column of 63, lines turn narrow below 699 and stacked below 549.
    layout.narrow = width - 476 - qtyWidth < 160;
    layout.stacked = width - 386 - qtyWidth < 100;
    if (!layout.stacked) {
        layout.rowHeight = lineHeight;
        // Right to left from the note, then the name takes what is left.
        qreal right = width;
        auto fromRight = [&](Cell cell, qreal cellWidth) {
            right -= cellWidth;
            layout.places.push_back({cell, QRectF(right, 0, cellWidth, lineHeight)});
        };
        fromRight(Cell::note, kNote);
        fromRight(Cell::amount, kAmount);
        if (!layout.narrow) fromRight(Cell::discount, kDiscount);
        fromRight(Cell::price, kPrice);
        fromRight(Cell::unit, kUnit);
        fromRight(Cell::quantity, qtyWidth);
        layout.places.push_back({Cell::remove, QRectF(0, 0, kRemove, lineHeight)});
        layout.places.push_back({Cell::name, QRectF(kRemove, 0, qMax<qreal>(0, right - kRemove), lineHeight)});
    } else {
        // First row: remove, name, note; then the figures, right-aligned,
        // wrapping onto a further row where they do not fit.
        layout.places.push_back({Cell::remove, QRectF(0, 0, kRemove, lineHeight)});
        layout.places.push_back({Cell::name, QRectF(kRemove, 0, qMax<qreal>(0, width - kRemove - kNote), lineHeight)});
        layout.places.push_back({Cell::note, QRectF(width - kNote, 0, kNote, lineHeight)});
        const std::pair<Cell, qreal> figures[] = {
            {Cell::amount, kAmount}, {Cell::price, kPrice}, {Cell::unit, kUnit}, {Cell::quantity, qtyWidth}};
        qreal top = lineHeight;
        qreal right = width - kNote;
        bool rowUsed = false;
        for (const auto& [cell, cellWidth] : figures) {
            // At a width of 320 and a quantity of 63, amount and price reach down to 58; the unit
            // needs 70 and wraps, so the line is three rows high. The first figure never wraps,
            // which avoids an empty row.
            if (rowUsed && right - cellWidth < 0) {
                top += lineHeight;
                right = width - kNote;
            }
            right -= cellWidth;
            layout.places.push_back({cell, QRectF(qMax<qreal>(0, right), top, cellWidth, lineHeight)});
            rowUsed = true;
        }
        layout.rowHeight = top + lineHeight;
    }
    return layout;
}

QRectF CartTableLayout::boxOf(Cell cell) const {
    for (const Place& place : places)
        if (place.cell == cell) return place.box;
    // A null box tells the caller that this form has no such cell.
    return {};
}

}  // namespace vyk
