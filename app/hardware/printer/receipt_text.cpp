/*
 * Lays text out with QTextLayout and paints it in black. Measuring and painting both call laidOut,
 * which keeps the layout of the last width, so painting at the width just measured reuses it. That
 * cache is written from const methods without a lock, so one block must not be used by two threads
 * at once.
 */
#include "hardware/printer/receipt_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <cmath>

#include "core/app_fonts.h"

namespace vyk {

QFont ReceiptTextStyle::font() const {
    QFont font(appFontFamily());
    // Sized in pixels so the result does not depend on the device's resolution. Qt rejects pixel
    // sizes of zero or less, hence the lower bound.
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

struct ReceiptText::Laid {
    int width = -1;
    int lineHeight = 0;
    std::unique_ptr<QTextLayout> layout;
};

namespace {

int lineBoxHeight(int pixelSize, double factor) {
    return static_cast<int>(std::lround(pixelSize * factor));
}

}  // namespace

ReceiptText::ReceiptText(QString text, ReceiptTextStyle style, Fit fit)
    : _text(std::move(text)), _style(style), _fit(fit) {}

ReceiptText::~ReceiptText() = default;

const ReceiptText::Laid& ReceiptText::laidOut(int width) const {
    if (_laid && _laid->width == width) return *_laid;
    auto laid = std::make_unique<Laid>();
    laid->width = width;

    ReceiptTextStyle style = _style;
    if (_fit == Fit::shrinkToOneLine && !_text.isEmpty()) {
        // Smaller sizes until the text fits; a few steps at most.
        for (int guard = 0; guard < 8 && style.pixelSize > 1; ++guard) {
            const qreal natural = QFontMetricsF(style.font()).horizontalAdvance(_text);
            if (natural <= width) break;
            // Scales by the overshoot: 24 pixels with text 300 wide in a width of 200 gives 16.
            // The next line forces a drop of at least one pixel, so each round makes progress even
            // when rounding would keep the size.
            const int smaller = static_cast<int>(std::floor(style.pixelSize * width / natural));
            style.pixelSize = std::max(1, std::min(style.pixelSize - 1, smaller));
        }
    }
    // Line boxes keep the size asked for: shrunk text sits on the baseline
    // its neighbours in a row use.
    laid->lineHeight = lineBoxHeight(_style.pixelSize, _style.lineHeight);
    const QFontMetricsF box(_style.font());
    // Centres the font's ascent and descent in the line box: a box of 30 with ascent 18 and
    // descent 6 has its baseline at 3 + 18 = 21.
    const qreal baseline = (laid->lineHeight - (box.ascent() + box.descent())) / 2 + box.ascent();

    laid->layout = std::make_unique<QTextLayout>(_text, style.font());
    QTextOption option;
    option.setWrapMode(_fit == Fit::wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    laid->layout->setTextOption(option);
    laid->layout->setCacheEnabled(true);
    laid->layout->beginLayout();
    int index = 0;
    for (QTextLine line = laid->layout->createLine(); line.isValid(); line = laid->layout->createLine()) {
        // Text that must not wrap gets a practically unlimited line, and the alignment below is
        // worked out from its natural width.
        line.setLineWidth(_fit == Fit::wrap ? width : 1e6);
        const qreal naturalWidth = line.naturalTextWidth();
        qreal x = 0;
        if (_style.align == Qt::AlignRight) x = width - naturalWidth;
        if (_style.align == Qt::AlignHCenter) x = (width - naturalWidth) / 2;
        // A line is positioned by its top, so its own ascent is subtracted to land on the shared
        // baseline, whatever size the text was shrunk to.
        const qreal y = index * laid->lineHeight + baseline - line.ascent();
        line.setPosition(QPointF(std::round(x), std::round(y)));
        ++index;
    }
    laid->layout->endLayout();
    // Replaces the layout of the previous width, so a reference from an earlier call must not be
    // kept across a call with another width.
    _laid = std::move(laid);
    return *_laid;
}

int ReceiptText::heightFor(int width) const {
    const Laid& laid = laidOut(width);
    // At least one line is counted, so empty text still takes up a line's height although paint
    // draws nothing for it.
    return std::max(1, laid.layout->lineCount()) * laid.lineHeight;
}

void ReceiptText::paint(QPainter& painter, const QRect& rect) const {
    if (_text.isEmpty()) return;
    const Laid& laid = laidOut(rect.width());
    painter.setPen(Qt::black);
    laid.layout->draw(&painter, rect.topLeft());
}

}  // namespace vyk
