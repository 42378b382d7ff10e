#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vyk {

/// The kit's font: the bundled Inter at a size in logical pixels.
QFont kitFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

/// The kit's font for figures: the bundled Roboto, whose digits are all of
/// one width, so a changing amount or count keeps its place in any widget
/// (Inter's digits are proportional and Qt 6.4 cannot switch on its "tnum"
/// feature).
QFont kitFiguresFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

/// The kit's font at the largest size from `pixelSize` down to `minPixelSize`
/// (whole pixels) at which `text` fits in `width`; the smallest when none does.
QFont kitFontToFit(const QString& text, qreal width, qreal pixelSize, qreal minPixelSize,
                   QFont::Weight weight = QFont::Normal);

/// Width of `text` when its digits are drawn in equal cells (see drawTabularText).
qreal tabularTextWidth(const QFont& font, const QString& text);

/// Draws one line with figures of equal width: every digit is centred in a
/// cell as wide as the font's widest digit, so columns of amounts line up.
/// (Inter's own digits are proportional and Qt 6.4 cannot switch on the
/// font's tabular figures; with Qt 6.7 this becomes the "tnum" feature.)
/// Aligns within `box` by `alignment` (left, right or centre; vertically
/// centred); a text wider than the box is cut with an ellipsis first.
void drawTabularText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

/// Draws one line cut with an ellipsis to fit `box`.
void drawElidedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

/// `text` laid out in `width` in at most two lines, the second cut with an
/// ellipsis when the rest does not fit.
QStringList kitTwoLines(const QString& text, const QFont& font, qreal width);

/// `text` broken at word boundaries into two lines no wider than `width`,
/// or nothing when it takes more lines or a word is wider than that.
QStringList twoWholeLines(const QString& text, const QFont& font, qreal width);

}  // namespace vyk
