#pragma once

#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace vyk {

/// One piece of a receipt layout: measured at a width, painted black on white
/// into a rectangle of that width. Receipts, tickets and slips are trees of
/// blocks painted into a QImage at pixel ratio 1, one pixel per printer dot.
class ReceiptBlock {
public:
    virtual ~ReceiptBlock() = default;
    /// The height the block takes at `width` pixels.
    virtual int heightFor(int width) const = 0;
    /// Paints into `rect` (its height is heightFor(rect.width())).
    virtual void paint(QPainter& painter, const QRect& rect) const = 0;
};

using ReceiptBlockPtr = std::shared_ptr<const ReceiptBlock>;

/// White paper around a block.
struct ReceiptMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// Blocks one under the other, inside white margins.
class ReceiptColumn final : public ReceiptBlock {
public:
    using Margins = ReceiptMargins;

    explicit ReceiptColumn(std::vector<ReceiptBlockPtr> children = {}, Margins margins = {});
    ReceiptColumn& add(ReceiptBlockPtr child);

    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

private:
    std::vector<ReceiptBlockPtr> _children;
    Margins _margins;
};

/// Blank paper of a fixed height.
class ReceiptSpace final : public ReceiptBlock {
public:
    explicit ReceiptSpace(int height) : _height(height) {}
    int heightFor(int) const override { return _height; }
    void paint(QPainter&, const QRect&) const override {}

private:
    int _height;
};

/// A 1-pixel line across the width, dashed (8 on, 5 off, from the left
/// edge) or solid, with blank space above and below.
class ReceiptDivider final : public ReceiptBlock {
public:
    explicit ReceiptDivider(int spaceAbove = 5, int spaceBelow = 5, bool dashed = true)
        : _above(spaceAbove), _below(spaceBelow), _dashed(dashed) {}
    int heightFor(int) const override { return _above + 1 + _below; }
    void paint(QPainter& painter, const QRect& rect) const override;

private:
    int _above;
    int _below;
    bool _dashed;
};

}  // namespace vyk
