/*
 * Lays out a shift slip as a tree of receipt blocks and turns it into the bytes of a print job.
 * The widget builds the tree once, in its constructor, and afterwards measuring and painting both
 * go to that same tree, so they agree on the layout. The products table has its own block, which
 * draws one framed row at a time. The job function picks font sizes for the paper, renders the
 * widget to a raster and wraps that in printer commands.
 */
#include "hardware/printer/session_slip_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>

#include "hardware/printer/escpos_builder.h"
#include "hardware/printer/receipt_row.h"
#include "hardware/printer/receipt_text.h"
#include "hardware/printer/thermal_raster.h"

namespace vyk {

namespace {

/// One row of the products table: every cell framed by a 1-pixel black line,
/// its text on one line, names cut with an ellipsis, quantities shrunk.
class SlipTableRow final : public ReceiptBlock {
public:
    // Header and product rows use the same class and differ just in the style passed in, so their
    // columns line up at equal width.
    SlipTableRow(SessionSlipProducts::Row row, ReceiptTextStyle style) : _row(std::move(row)), _style(style) {}

    // The width is ignored because a row never wraps. The extra dots are one of padding and one of
    // frame, above and below: at size 22 and line height 1.3 the text box is 28.6 rounded to 29,
    // and the row is 33 high.
    int heightFor(int) const override { return lineBox() + 2 * kPadY + 2; }

    void paint(QPainter& painter, const QRect& rect) const override {
        // One less than the width, because a rectangle drawn with a 1-pixel pen covers one pixel
        // more than its size; the right and bottom lines then stay inside the rect.
        const int inner = rect.width() - 1;
        // Relative widths 0.6, 5.5 and 1.0.
        const int first = inner * 6 / 71;
        // The weights add up to 7.1, hence 6/71 and 10/71 in whole numbers. For a width of 560,
        // inner is 559, the first column 47 and the third 78; the name column takes the remaining
        // 434, including what rounding cut off.
        const int third = inner * 10 / 71;
        const int edges[4] = {rect.left(), rect.left() + first, rect.left() + inner - third, rect.left() + inner};
        // Pen and font are changed below, so the painter's state is saved here and put back at the
        // end for the blocks painted after this one.
        painter.save();
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(QRect(rect.left(), rect.top(), inner, rect.height() - 1));
        painter.drawLine(edges[1], rect.top(), edges[1], rect.bottom());
        painter.drawLine(edges[2], rect.top(), edges[2], rect.bottom());
        const QString texts[3] = {_row.position, _row.name, _row.quantity};
        const Qt::Alignment aligns[3] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight};
        for (int i = 0; i < 3; ++i) {
            // The text area starts after the frame line and the padding and loses the padding on
            // both sides: a first column of 47 leaves 47 - 1 - 6 = 40 dots for the position.
            const QRect cell(edges[i] + 1 + kPadX, rect.top() + 1 + kPadY, edges[i + 1] - edges[i] - 1 - 2 * kPadX,
                             lineBox());
            QFont font = _style.font();
            QString text = texts[i];
            // The quantity column steps its font down one pixel at a time until the text fits, and
            // stops at 6 even if it is still too wide. Position and name keep their size and are
            // elided instead.
            if (i == 2) {
                // Quantities shrink rather than lose digits.
                for (int size = _style.pixelSize;
                     size > 6 && QFontMetricsF(font).horizontalAdvance(text) > cell.width(); --size)
                    font.setPixelSize(size - 1);
            } else {
                text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, cell.width());
            }
            painter.setFont(font);
            painter.drawText(cell, static_cast<int>(aligns[i] | Qt::AlignVCenter | Qt::TextSingleLine), text);
        }
        painter.restore();
    }

private:
    static constexpr int kPadX = 3;
    static constexpr int kPadY = 1;
    // Used for both the row height and the text cells, so the two cannot disagree.
    int lineBox() const { return static_cast<int>(std::lround(_style.pixelSize * _style.lineHeight)); }

    SessionSlipProducts::Row _row;
    ReceiptTextStyle _style;
};

// Gives the separators of the slip one common look.
ReceiptBlockPtr solidDivider() {
    return std::make_shared<ReceiptDivider>(4, 4, false);
}

}  // namespace

// build() reads the other members, so _layout must stay declared after them in the class: members
// are initialised in declaration order, whatever the order written here.
SessionSlipWidget::SessionSlipWidget(SessionSlip slip, bool wide, int baseFontSize, int titleFontSize)
    : _slip(std::move(slip)), _wide(wide), _baseSize(baseFontSize), _titleSize(titleFontSize), _layout(build()) {}

int SessionSlipWidget::heightFor(int width) const {
    return _layout->heightFor(width);
}

// The blocks draw in black and rely on this white ground, so the fill has to come first.
void SessionSlipWidget::paint(QPainter& painter, const QRect& rect) const {
    painter.fillRect(rect, Qt::white);
    _layout->paint(painter, rect);
}

ReceiptBlockPtr SessionSlipWidget::build() const {
    const ReceiptTextStyle base{.pixelSize = _baseSize, .bold = false, .lineHeight = 1.3, .align = Qt::AlignLeft};
    const ReceiptTextStyle bold = base.withBold();
    const auto text = [](const QString& value, ReceiptTextStyle style,
                         ReceiptText::Fit fit = ReceiptText::Fit::wrap) -> ReceiptBlockPtr {
        return std::make_shared<ReceiptText>(value, style, fit);
    };

    // The outer margins belong to this column; the nested section columns have none of their own
    // and keep the full inner width.
    auto column = std::make_shared<ReceiptColumn>(std::vector<ReceiptBlockPtr>{},
                                                  ReceiptMargins{.left = 8, .top = 6, .right = 8, .bottom = 6});
    column->add(text(_slip.title, base.withSize(_titleSize).withBold().withAlign(Qt::AlignHCenter)));
    if (!_slip.locationName.isEmpty()) column->add(text(_slip.locationName, base.withAlign(Qt::AlignHCenter)));
    column->add(std::make_shared<ReceiptSpace>(4));
    for (const SessionSlipLine& line : _slip.headerLines) column->add(text(line.label + u' ' + line.value, base));
    column->add(solidDivider());

    // Builds one section: a bold title, then a row per line with the label on the left and the
    // value right-aligned. Both halves have equal weight around a gap of 4 and shrink to one line,
    // so a long label cannot push its amount onto another line.
    const auto section = [&](const SessionSlipSection& s) {
        auto block = std::make_shared<ReceiptColumn>();
        block->add(text(s.title, bold));
        for (const std::optional<SessionSlipLine>& line : s.lines) {
            if (!line) {
                block->add(text(QString(), base));
                continue;
            }
            const ReceiptTextStyle style = line->bold ? bold : base;
            block->add(std::make_shared<ReceiptRow>(std::vector<ReceiptRow::Cell>{
                ReceiptRow::weighted(text(line->label, style, ReceiptText::Fit::shrinkToOneLine), 1),
                ReceiptRow::fixed(4),
                ReceiptRow::weighted(
                    text(line->value, style.withAlign(Qt::AlignRight), ReceiptText::Fit::shrinkToOneLine), 1)}));
        }
        return block;
    };
    // Empty sections are dropped first, so they leave neither a title nor a stray divider, and the
    // pairing below counts just what will print. The pointers refer into _slip, which does not
    // change while the tree is built.
    std::vector<const SessionSlipSection*> sections;
    for (const SessionSlipSection& s : _slip.sections) {
        if (!s.lines.empty()) sections.push_back(&s);
    }
    // The index of the first section not yet placed: 2 after a side-by-side pair, 1 after a single
    // one, 0 when there are none.
    std::size_t next = 0;
    if (_wide && sections.size() >= 2) {
        column->add(std::make_shared<ReceiptRow>(
            std::vector<ReceiptRow::Cell>{ReceiptRow::weighted(section(*sections[0]), 1), ReceiptRow::fixed(10),
                                          ReceiptRow::weighted(section(*sections[1]), 1)}));
        next = 2;
    } else if (!sections.empty()) {
        column->add(section(*sections[0]));
        next = 1;
    }
    // The divider goes in front of each remaining section; the first one already has the divider
    // under the header lines.
    for (; next < sections.size(); ++next) {
        column->add(solidDivider());
        column->add(section(*sections[next]));
    }

    // The table's own frame separates it from what surrounds it, so it gets spaces; without a
    // table a divider takes its place before the signatures.
    if (_slip.products) {
        column->add(std::make_shared<ReceiptSpace>(8));
        column->add(std::make_shared<SlipTableRow>(_slip.products->header, bold));
        for (const SessionSlipProducts::Row& row : _slip.products->rows)
            column->add(std::make_shared<SlipTableRow>(row, base));
        column->add(std::make_shared<ReceiptSpace>(12));
    } else {
        column->add(solidDivider());
    }
    column->add(text(_slip.signatures.caption, bold));
    column->add(std::make_shared<ReceiptRow>(
        std::vector<ReceiptRow::Cell>{ReceiptRow::weighted(text(_slip.signatures.outgoing, bold), 1),
                                      ReceiptRow::weighted(text(_slip.signatures.incoming, bold), 1)}));
    // Blank paper below the two names, scaled with the font: 88 dots at base size 22, 76 at 19.
    column->add(std::make_shared<ReceiptSpace>(4 * _baseSize));
    return column;
}

// The font sizes and the dot width both follow from the same flag and must change together, or the
// text no longer suits the paper. The builder's calls are in print order: the feed comes before
// the cut, so the paper moves on after the image before it is cut.
QByteArray buildSessionSlipBytes(const SessionSlip& slip, PaperSize paper) {
    const bool narrow = paper == PaperSize::k58;
    const SessionSlipWidget widget(slip, !narrow, narrow ? 19 : 22, narrow ? 27 : 33);
    const ThermalRaster raster = renderLayoutToRaster(widget, thermalDotWidth(narrow));
    EscPosBuilder builder;
    builder.imageRaster(raster.raster, raster.widthDots, raster.heightLines);
    builder.feed(3);
    builder.cut();
    return builder.build();
}

}  // namespace vyk
