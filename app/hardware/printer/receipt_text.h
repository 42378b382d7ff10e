#pragma once

#include <QString>
#include <Qt>
#include <memory>

#include "hardware/printer/receipt_block.h"

class QFont;

namespace vyk {

/// How receipt text looks: pixel size (one pixel per printer dot), weight,
/// line height as a multiple of the size, horizontal alignment.
struct ReceiptTextStyle {
    int pixelSize = 23;
    bool bold = false;
    double lineHeight = 1.35;
    Qt::AlignmentFlag align = Qt::AlignLeft;

    ReceiptTextStyle withBold(bool value = true) const {
        ReceiptTextStyle copy = *this;
        copy.bold = value;
        return copy;
    }
    ReceiptTextStyle withSize(int value) const {
        ReceiptTextStyle copy = *this;
        copy.pixelSize = value;
        return copy;
    }
    ReceiptTextStyle withAlign(Qt::AlignmentFlag value) const {
        ReceiptTextStyle copy = *this;
        copy.align = value;
        return copy;
    }
    /// The receipt font (the bundled theme family) at this size and weight.
    QFont font() const;
};

/// Text in black: wrapped over as many lines as it needs (at word
/// boundaries, inside a word only when a word is wider than the line), or
/// kept on one line and shrunk until it fits.
class ReceiptText final : public ReceiptBlock {
public:
    enum class Fit { wrap, shrinkToOneLine };

    ReceiptText(QString text, ReceiptTextStyle style, Fit fit = Fit::wrap);
    ~ReceiptText() override;

    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

    const QString& text() const { return _text; }

private:
    struct Laid;
    const Laid& laidOut(int width) const;

    QString _text;
    ReceiptTextStyle _style;
    Fit _fit;
    mutable std::unique_ptr<Laid> _laid;  // the layout of the last width asked
};

}  // namespace vyk
