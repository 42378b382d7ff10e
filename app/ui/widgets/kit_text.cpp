/*
 * Builds the kit's fonts and measures, draws and breaks text with them. Tabular drawing shares its
 * cell and width calculations with the measuring function, so a caller can tell beforehand whether
 * a text will fit. Text too wide for its box passes to the eliding function, which also reports
 * what was shown in place of the full text. The two line breakers both use QTextLayout, but one
 * cuts what is left over while the other refuses it.
 */
#include "ui/widgets/kit_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "core/app_fonts.h"
#include "ui/widgets/painted_text_probe.h"

namespace vyk {

QFont kitFont(qreal pixelSize, QFont::Weight weight) {
    // Comes before the family name is asked for, so that the font is built after the loading call.
    loadAppFonts();
    QFont font(appFontFamily());
    // Qt refuses pixel sizes of 0 or less, so tiny sizes end at 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont kitFiguresFont(qreal pixelSize, QFont::Weight weight) {
    QFont font = kitFont(pixelSize, weight);
    font.setFamily(documentFontFamily());
    return font;
}

QFont kitFontToFit(const QString& text, qreal width, qreal pixelSize, qreal minPixelSize, QFont::Weight weight) {
    QFont font = kitFont(pixelSize, weight);
    // From 18 down to 14, sizes 18, 17, 16 and 15 are measured in turn until one fits; 14 is
    // returned unmeasured as the last resort.
    for (qreal size = pixelSize - 1; size >= minPixelSize; size -= 1) {
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) break;
        font = kitFont(size, weight);
    }
    return font;
}

namespace {

// One character's advance. A letter-spaced font (the money style) spaces
// every character, digits included; only a laid-out text gets that spacing.
qreal advanceOf(const QFontMetricsF& metrics, const QFont& font, QChar c) {
    return font.letterSpacing() == 0 ? metrics.horizontalAdvance(c) : metrics.horizontalAdvance(QString(c));
}

qreal digitCell(const QFontMetricsF& metrics, const QFont& font) {
    qreal widest = 0;
    for (QChar digit = u'0'; digit <= u'9'; digit = QChar(digit.unicode() + 1))
        widest = qMax(widest, advanceOf(metrics, font, digit));
    return widest;
}

qreal widthWithCells(const QFontMetricsF& metrics, const QFont& font, qreal cell, const QString& text) {
    qreal width = 0;
    // isDigit() also accepts the digits of other scripts; only 0 to 9 were measured for the cell,
    // so the others keep their own advance.
    for (QChar c : text) width += c.isDigit() && c.unicode() < 128 ? cell : advanceOf(metrics, font, c);
    return width;
}

}  // namespace

qreal tabularTextWidth(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    return widthWithCells(metrics, font, digitCell(metrics, font), text);
}

void drawTabularText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    const QFont& font = painter.font();
    const QFontMetricsF metrics(font);
    const qreal cell = digitCell(metrics, font);
    const qreal width = widthWithCells(metrics, font, cell, text);
    // Once cut, the text is drawn with its natural digit widths rather than in cells.
    if (width > box.width()) {
        drawElidedText(painter, box, alignment, text);
        return;
    }
    qreal x = box.left();
    if (alignment & Qt::AlignRight)
        x = box.right() - width;
    else if (alignment & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    // Centres the line's height, then goes down by the ascent: in a box 40 high, a font of height
    // 20 and ascent 15 has its baseline at 25.
    const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    // Runs of non-digits are drawn whole so kerning and shaping still apply.
    QString run;
    // Draws the collected run at `x` and moves `x` past it; an empty run does nothing, as between
    // two adjacent digits.
    auto flush = [&] {
        if (run.isEmpty()) return;
        painter.drawText(QPointF(x, baseline), run);
        x += metrics.horizontalAdvance(run);
        run.clear();
    };
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            // The text before the digit has to be drawn first, since it moves `x` to where the
            // cell begins.
            flush();
            const qreal advance = advanceOf(metrics, font, c);
            // In a cell 10 wide, a digit 6 wide starts 2 in; `x` then moves by the whole cell
            // whatever the digit.
            painter.drawText(QPointF(x + (cell - advance) / 2, baseline), QString(c));
            x += cell;
        } else {
            run.append(c);
        }
    }
    // Text after the last digit, such as a currency sign, is still waiting in the run.
    flush();
}

void drawElidedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    const QFontMetricsF metrics(painter.font());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, box.width());
    reportElidedText(painter, box, text, shown);
    painter.drawText(box, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

QStringList kitTwoLines(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides where the line breaks, so its start and length are read only after
        // this.
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes all the remaining text, not just what the layout would put
            // there, so that the ellipsis stands for everything cut off. Line breaks within it
            // become spaces.
            lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, int(width));
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList twoWholeLines(const QString& text, const QFont& font, qreal width) {
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks only between words: a word that is too long stays whole and shows up as a natural
    // width above `width`.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool fits = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Two lines already stored means this is a third one, which rules the text out.
        if (line.naturalTextWidth() > width || lines.size() == 2) fits = false;
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // A text that fits on a single line gives an empty list too, so a caller must handle that case
    // itself.
    if (!fits || lines.size() != 2) return {};
    return lines;
}

}  // namespace vyk
