/*
 * Stacks blocks vertically and draws divider lines. A column hands its children the width left
 * inside its margins, both when measuring and when painting, so the two passes agree on where each
 * child goes.
 */
#include "hardware/printer/receipt_block.h"

#include <QPainter>
#include <QRect>
#include <algorithm>

namespace vyk {

ReceiptColumn::ReceiptColumn(std::vector<ReceiptBlockPtr> children, Margins margins)
    : _children(std::move(children)), _margins(margins) {}

ReceiptColumn& ReceiptColumn::add(ReceiptBlockPtr child) {
    // Null children are dropped here because heightFor and paint dereference every child without a
    // check.
    if (child) _children.push_back(std::move(child));
    return *this;
}

int ReceiptColumn::heightFor(int width) const {
    const int inner = std::max(0, width - _margins.left - _margins.right);
    int height = _margins.top + _margins.bottom;
    for (const ReceiptBlockPtr& child : _children) height += child->heightFor(inner);
    return height;
}

void ReceiptColumn::paint(QPainter& painter, const QRect& rect) const {
    const int inner = std::max(0, rect.width() - _margins.left - _margins.right);
    int y = rect.top() + _margins.top;
    // Without a clip this rectangle is empty, which is why the loop asks hasClipping before
    // comparing with it.
    const QRect clip = painter.clipBoundingRect().toAlignedRect();
    for (const ReceiptBlockPtr& child : _children) {
        const int height = child->heightFor(inner);
        // Blocks wholly below a cut-off image are measured but not painted.
        if (!painter.hasClipping() || y < clip.bottom() + 1) {
            child->paint(painter, QRect(rect.left() + _margins.left, y, inner, height));
        }
        y += height;
    }
}

void ReceiptDivider::paint(QPainter& painter, const QRect& rect) const {
    const int y = rect.top() + _above;
    if (!_dashed) {
        painter.fillRect(QRect(rect.left(), y, rect.width(), 1), Qt::black);
        return;
    }
    for (int x = 0; x < rect.width(); x += 13) {
        // The last dash is cut at the right edge: a width of 30 starts dashes at 0, 13 and 26, and
        // the third is 4 pixels long.
        painter.fillRect(QRect(rect.left() + x, y, std::min(8, rect.width() - x), 1), Qt::black);
    }
}

}  // namespace vyk
