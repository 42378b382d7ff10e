/*
 * Draws the cells, buttons and icons of a cart line straight onto a caller's QPainter, holding no
 * state between calls. Cell painters work from the outside in: they measure the text, shrink it
 * where the room is too small, place an optional lock before it, then draw. A stepper is handled
 * in three calls: stepperLabelWidth gives the label's width, stepperParts turns that and the cell
 * into rectangles, and paintQtyStepper draws them. Painters that change the pen, brush or font
 * save the painter first and restore it, so they can be nested or called in a row.
 */
#include "ui/widgets/cart/cart_skin.h"

#include <QFontMetricsF>
#include <cmath>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/kit_text.h"

namespace vyk::cart_skin {

// The clamp keeps the result between the two colours even if a fade value overshoots. Alpha is
// blended along with red, green and blue. For example, red going from 255 to 236 at t = 0.5 gives
// about 245.5 of 255.
QColor mix(QColor from, QColor to, qreal t) {
    t = qBound<qreal>(0, t, 1);
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

// Scale acts on text alone: the 18-wide buttons and the paddings in this file stay as they are.
// Larger text therefore has to be shrunk, elided or capped by the painter that uses it.
QFont font(qreal pixelSize, qreal scale, QFont::Weight weight) {
    return kitFont(pixelSize * scale, weight);
}

void paintRow(QPainter& painter, const QRectF& box, int index, qreal hover) {
    const QColor zebra = QColor::fromRgba(index % 2 ? kRowOdd : kRowEven);
    painter.fillRect(box, mix(zebra, QColor::fromRgba(kRowHover), hover));
    // Drawn after the background, which would otherwise cover it. QRectF's bottom() is top plus
    // height, so one less is where the last pixel row starts.
    painter.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), QColor::fromRgba(kRule));
    if (hover > 0) {
        QColor accent = QColor::fromRgba(kAccent);
        // The bar's opacity is the fade itself, so it appears gradually over the row colour and
        // the left end of the rule.
        accent.setAlphaF(hover);
        painter.fillRect(QRectF(box.left(), box.top(), 3, box.height()), accent);
    }
}

// The box may be taller than the button, as the stepper's parts are, but the circle keeps its
// fixed diameter and sits in the middle. Without hover there is no disc, just the grey sign.
void paintStepButton(QPainter& painter, const QRectF& box, bool plus, qreal hover) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(box.center().x() - kStepButton / 2, box.center().y() - kStepButton / 2, kStepButton,
                        kStepButton);
    if (hover > 0) {
        QColor fill = QColor::fromRgba(0xFFDADCE0);
        fill.setAlphaF(hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
    }
    // Set after the disc, which needs NoPen. The sign darkens from grey to ink with the same fade
    // that brings in the disc.
    painter.setPen(QPen(mix(QColor::fromRgba(kGrey), QColor::fromRgba(kInk), hover), 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = circle.center();
    const qreal arm = 4.5;  // half of the 14 px icon's stroke length, less its margins
    painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
    if (plus) painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    painter.restore();
}

qreal stepperLabelWidth(const QString& text, qreal scale) {
    // The extra 4 is the 2 px that paintQtyStepper trims from each side of the label. A text 30.2
    // wide gives 34.2, rounded up to 35; one 10 wide is raised to 24, and one 100 wide is held at
    // 96 and shrunk when drawn.
    const qreal width = tabularTextWidth(font(13, scale, QFont::Bold), text) + 4;
    return qBound(kMinLabelWidth, std::ceil(width), kMaxLabelWidth);
}

qreal stepperWidth(qreal labelWidth) {
    // Two px of padding at each end around button, label and button: a label of 24 makes 64, one
    // of 96 makes 136.
    return 2 + kStepButton + labelWidth + kStepButton + 2;
}

// The parts touch each other without gaps, so each one starts where the last ends. In a cell from
// 0 to 100 with a label of 24, the pill spans 18 to 82, minus 20 to 38, label 38 to 62 and plus 62
// to 80. The pill is centred and not narrowed, so a cell smaller than the stepper is overrun
// equally on both sides.
StepperParts stepperParts(const QRectF& cell, qreal labelWidth) {
    const qreal width = stepperWidth(labelWidth);
    // Four px less than the cell, held between 22 and 24: a cell of 30 gives 24, and one of 25
    // gives 22 rather than 21.
    const qreal height = qMax<qreal>(22, qMin<qreal>(cell.height() - 4, 24));
    const QRectF pill(cell.center().x() - width / 2, cell.center().y() - height / 2, width, height);
    StepperParts parts;
    parts.pill = pill;
    parts.minus = QRectF(pill.left() + 2, pill.top(), kStepButton, pill.height());
    parts.label = QRectF(parts.minus.right(), pill.top(), labelWidth, pill.height());
    parts.plus = QRectF(parts.label.right(), pill.top(), kStepButton, pill.height());
    return parts;
}

namespace {

// One line fitted into `box` by shrinking the font rather than cutting.
void drawShrunkTabular(QPainter& painter, const QRectF& box, const QString& text, QFont font) {
    // The font is a copy, so shrinking it leaves the caller's alone. The size falls in proportion
    // to the excess and is rounded down so that it doesn't end up too wide: 13 px text measuring
    // 120 in a box of 92 gives 9.97, so 9. It stops at 6 px, where a very long text can still be
    // wider than the box.
    const qreal natural = tabularTextWidth(font, text);
    if (natural > box.width() && natural > 0) {
        const qreal size = qMax<qreal>(6, font.pixelSize() * box.width() / natural);
        font.setPixelSize(qMax(1, static_cast<int>(std::floor(size))));
    }
    // The chosen font stays set on the painter; paintQtyStepper reads it back to size the
    // underline.
    painter.setFont(font);
    drawTabularText(painter, box, Qt::AlignCenter, text);
}

}  // namespace

void paintQtyStepper(QPainter& painter, const StepperParts& parts, const QString& label, qreal minusHover,
                     qreal labelHover, qreal plusHover, qreal scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(kRule), 1));
    painter.setBrush(QColor::fromRgba(0xFFF3F4F6));
    const qreal radius = parts.pill.height() / 2;
    // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the pill.
    painter.drawRoundedRect(parts.pill.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    paintStepButton(painter, parts.minus, false, minusHover);
    paintStepButton(painter, parts.plus, true, plusHover);
    // Needed after the buttons, because they restore the painter to the pale outline pen, which
    // would then colour the text.
    painter.setPen(QColor::fromRgba(kInk));
    QFont labelFont = font(13, scale, QFont::Bold);
    drawShrunkTabular(painter, parts.label.adjusted(2, 0, -2, 0), label, labelFont);
    if (labelHover > 0) {
        // painter.font() is the possibly shrunk font left by drawShrunkTabular, not labelFont, so
        // the line matches the text as drawn. The cap of 4 less than the label equals the box the
        // text was fitted into.
        const qreal width = qMin(tabularTextWidth(painter.font(), label), parts.label.width() - 4);
        const qreal y = parts.label.center().y() + QFontMetricsF(painter.font()).ascent() / 2 + 2;
        QColor line = QColor::fromRgba(kInk);
        line.setAlphaF(labelHover);
        painter.setPen(QPen(line, 1));
        painter.drawLine(QPointF(parts.label.center().x() - width / 2, y), QPointF(parts.label.center().x() + width / 2, y));
    }
    painter.restore();
}

namespace {

// The lock before a value: its box of `size` at the left of `content`,
// which loses that room and a gap of 2.
QRectF withLeadingLock(QPainter& painter, QRectF content, qreal size, qreal textWidth, const QColor& color) {
    // The value is right-aligned, so the lock goes directly before the text and not at the cell's
    // left edge. With content from 0 to 50, a size of 11 and text of 30, the lock spans 7 to 18
    // and the content left over starts at 20. Text of 60 is capped at 37, which puts the lock at 0
    // and the content at 13.
    const qreal contentWidth = qMin(content.width() - size - 2, textWidth);
    const QRectF lock(content.right() - contentWidth - 2 - size, content.center().y() - size / 2, size, size);
    paintLockIcon(painter, lock, color);
    content.setLeft(lock.right() + 2);
    return content;
}

}  // namespace

void paintDiscountCell(QPainter& painter, const QRectF& box, bool active, const QString& text, qreal hover,
                       bool lock, qreal scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF content = box.adjusted(0, 0, -2, 0);
    if (active) {
        QFont chipFont = font(11, scale, QFont::Bold);
        // What the text may use once the right inset of 2, the lock of 11 with its gap of 2, and
        // the chip's padding of 4 on each side are taken off. A box of 56 leaves 46, or 33 with a
        // lock.
        const qreal room = box.width() - 2 - (lock ? 13 : 0) - 8;
        if (const qreal natural = tabularTextWidth(chipFont, text); natural > room && natural > 0)
            chipFont.setPixelSize(qMax(8, static_cast<int>(std::floor(chipFont.pixelSize() * room / natural))));
        // Measured again because the font may just have shrunk. At the 8 px minimum the text can
        // still be too wide, so the chip is capped to the content below.
        const qreal chipWidth = tabularTextWidth(chipFont, text) + 8;
        // Must come before the chip is placed: it moves the content's left edge, and the chip's
        // width is limited by what remains.
        if (lock) content = withLeadingLock(painter, content, 11, chipWidth, QColor::fromRgba(kAmberInk));
        const qreal height = qMax<qreal>(19, QFontMetricsF(chipFont).height() + 4);
        const qreal width = qMin(chipWidth, content.width());
        const QRectF chip(content.right() - width, content.center().y() - height / 2, width, height);
        painter.setPen(QPen(QColor::fromRgba(kAmberLine), 1));
        painter.setBrush(mix(QColor::fromRgba(kAmberFill), QColor::fromRgba(0xFFFFE7B0), hover));
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.setPen(QColor::fromRgba(kAmberInk));
        painter.setFont(chipFont);
        drawTabularText(painter, chip.adjusted(4, 0, -4, 0), Qt::AlignCenter, text);
    } else {
        QFont placeholder = font(11.5, scale);
        // Set before measuring, since the spacing widens the text and the lock is placed from that
        // width.
        placeholder.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        const qreal width = QFontMetricsF(placeholder).horizontalAdvance(text) + 2;
        const QColor color = mix(QColor::fromRgba(kGrey), QColor::fromRgba(kInkSoft), hover);
        if (lock) content = withLeadingLock(painter, content, 11, width, color);
        painter.setPen(color);
        painter.setFont(placeholder);
        // Unlike the amber chip, the placeholder keeps its size and is elided when the cell is too
        // narrow.
        drawElidedText(painter, content, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.restore();
}

void paintMoneyCell(QPainter& painter, const QRectF& box, const QString& text, qreal hover, bool lock, qreal scale) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (hover > 0) {
        QColor fill = QColor::fromRgba(kFill);
        fill.setAlphaF(hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // The hover fill is 4 px lower than the cell but stays between 22 and 26, and it spans the
        // full width of the box.
        const qreal height = qMax<qreal>(22, qMin<qreal>(box.height() - 4, 26));
        painter.drawRoundedRect(QRectF(box.left(), box.center().y() - height / 2, box.width(), height), 5, 5);
    }
    QFont money = font(14, scale, QFont::DemiBold);
    QRectF content = box.adjusted(2, 0, -3, 0);
    // An amount is shrunk a little rather than cut: a cut amount misleads.
    const qreal room = content.width() - (lock ? 14 : 0);
    // With a lock, 14 px go to its size of 12 and the gap of 2. A box of 80 then leaves 61, so 14
    // px text measuring 70 drops to 12.2, rounded down to 12. The size doesn't go below 10.
    qreal textWidth = tabularTextWidth(money, text);
    if (textWidth > room && textWidth > 0) {
        money.setPixelSize(qMax(10, static_cast<int>(std::floor(money.pixelSize() * room / textWidth))));
        // The lock and the underline are both placed from this width, so it has to follow the new
        // font.
        textWidth = tabularTextWidth(money, text);
    }
    if (lock) content = withLeadingLock(painter, content, 12, textWidth, QColor::fromRgba(kGrey));
    painter.setPen(QColor::fromRgba(kInk));
    painter.setFont(money);
    drawTabularText(painter, content, Qt::AlignRight | Qt::AlignVCenter, text);
    // Always underlined: the value can be tapped.
    const qreal width = qMin(textWidth, content.width());
    // Half the ascent below the centre is roughly the baseline of centred text; 2.5 more puts the
    // line just under the digits.
    const qreal y = content.center().y() + QFontMetricsF(money).ascent() / 2 + 2.5;
    painter.setPen(QPen(mix(QColor::fromRgba(0xFFCDD0D5), QColor::fromRgba(kInkSoft), hover), 1));
    painter.drawLine(QPointF(content.right() - width, y), QPointF(content.right(), y));
    painter.restore();
}

void paintNoteButton(QPainter& painter, const QRectF& box, bool hasNote, qreal hover) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(box.center().x() - 9, box.center().y() - 9, 18, 18);
    if (hover > 0) {
        QColor fill = QColor::fromRgba(kFill);
        fill.setAlphaF(hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(square, 4, 4);
    }
    const QRectF icon(square.center().x() - 7.5, square.center().y() - 7.5, 15, 15);
    // With a note the icon keeps its amber and hover shows in the square behind it alone; without
    // one the outline darkens too.
    if (hasNote)
        paintNoteIcon(painter, icon, QColor::fromRgba(kAmber), true);
    else
        paintNoteIcon(painter, icon, mix(QColor::fromRgba(kPale), QColor::fromRgba(kGrey), hover), false);
    painter.restore();
}

void paintRemoveButton(QPainter& painter, const QRectF& box, qreal hover) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal d = qMin(box.width(), box.height());
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    if (hover > 0) {
        QColor fill = QColor::fromRgba(kRedFill);
        fill.setAlphaF(hover);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
    }
    // The cross shrinks with the circle. At a diameter of 18 it is 11, and a fifth trimmed from
    // each side leaves strokes across 6.6 px. Their thickness is a eleventh of the diameter, here
    // 1.64, and never under 1.6.
    const qreal cross = d - 7;
    const QRectF crossBox(circle.center().x() - cross / 2, circle.center().y() - cross / 2, cross, cross);
    paintCross(painter, crossBox.adjusted(cross * 0.2, cross * 0.2, -cross * 0.2, -cross * 0.2),
               mix(QColor::fromRgba(kRedFaded), QColor::fromRgba(kRed), hover), qMax<qreal>(1.6, d / 11));
    painter.restore();
}

void paintCross(QPainter& painter, const QRectF& box, const QColor& color, qreal width) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Round caps reach half the pen's width past the corners, so a caller needs to leave that
    // margin around the box.
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
    painter.restore();
}

void paintLockIcon(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(box.width(), box.height());
    const QRectF square(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // Proportions are fractions of the smaller side, so the lock scales with its box and stays
    // square in an oblong one.
    const QRectF body(square.left() + s * 0.16, square.top() + s * 0.45, s * 0.68, s * 0.5);
    painter.setPen(QPen(color, qMax<qreal>(1.1, s * 0.12)));
    painter.setBrush(Qt::NoBrush);
    const QRectF shackle(square.left() + s * 0.3, square.top() + s * 0.08, s * 0.4, s * 0.6);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half of the ellipse. It ends at 0.38 of the height while the body starts at 0.45;
    // the two short lines close that gap. At a size of 12 they run from 4.56 to 5.4.
    painter.drawArc(shackle, 0, 180 * 16);
    painter.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    painter.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(body, s * 0.08, s * 0.08);
    painter.restore();
}

void paintNoteIcon(QPainter& painter, const QRectF& box, const QColor& color, bool filled) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(box.width(), box.height());
    const QRectF page(box.center().x() - s * 0.38, box.center().y() - s * 0.45, s * 0.76, s * 0.9);
    // The top right corner is cut off diagonally by this much. It takes about 29% of the page's
    // height, so the first text line at 42% passes below it.
    const qreal fold = s * 0.26;
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    const qreal pen = qMax<qreal>(1.1, s * 0.09);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
        // Both branches leave the pen that the text lines below use: white on a filled page, the
        // icon's own colour on an outlined one.
        painter.setPen(QPen(Qt::white, pen, Qt::SolidLine, Qt::RoundCap));
    } else {
        painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    for (int i = 0; i < 3; ++i) {
        const qreal y = page.top() + page.height() * (0.42 + i * 0.18);
        const qreal right = page.right() - page.width() * (i == 2 ? 0.4 : 0.22);
        painter.drawLine(QPointF(page.left() + page.width() * 0.22, y), QPointF(right, y));
    }
    painter.restore();
}

void paintReceiptIcon(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(box.width(), box.height());
    const QRectF page(box.center().x() - s * 0.34, box.center().y() - s * 0.45, s * 0.68, s * 0.9);
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.topRight());
    path.lineTo(page.bottomRight());
    const int teeth = 4;
    const qreal tooth = page.width() / teeth;
    // Walks the bottom edge from right to left; each step goes up to a notch and back down. At a
    // size of 15 the page is 10.2 wide, so a tooth takes 2.55 and a notch is 1.5 deep. The last
    // step ends at the bottom left corner, and closing the path draws the left side.
    for (int i = 0; i < teeth; ++i) {
        const qreal x = page.right() - tooth * i;
        path.lineTo(x - tooth / 2, page.bottom() - s * 0.1);
        path.lineTo(x - tooth, page.bottom());
    }
    path.closeSubpath();
    const qreal pen = qMax<qreal>(1.1, s * 0.07);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    for (int i = 0; i < 3; ++i) {
        const qreal y = page.top() + page.height() * (0.25 + i * 0.2);
        painter.drawLine(QPointF(page.left() + page.width() * 0.22, y),
                         QPointF(page.right() - page.width() * (i == 2 ? 0.45 : 0.22), y));
    }
    painter.restore();
}

void paintPersonIcon(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(box.width(), box.height());
    const QPointF c = box.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(c.x(), c.y() - s * 0.16), s * 0.2, s * 0.2);
    QPainterPath body;
    const QRectF shoulders(c.x() - s * 0.36, c.y() + s * 0.1, s * 0.72, s * 0.6);
    // Starts where the arc begins, at 180 degrees, so no stray line joins them. The negative sweep
    // runs clockwise over the top, and closing the path gives the flat base. The shoulders start
    // 0.06 of the size below the head, which keeps the two shapes apart.
    body.moveTo(shoulders.left(), shoulders.center().y());
    body.arcTo(shoulders, 180, -180);
    body.closeSubpath();
    painter.drawPath(body);
    painter.restore();
}

void paintFocus(QPainter& painter, const QRectF& box, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 2));
    // A 2 px pen reaches 1 px to either side of its path, so the inset of 1 keeps the ring inside
    // the box, where a widget's edge would not clip it.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

}  // namespace vyk::cart_skin
