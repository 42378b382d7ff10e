#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace vyk {

/// The light cart skin as paint functions, for delegates that draw a line's
/// cells without a widget per cell, and for the few skin widgets outside
/// lists. Every `hover` is a fade value from 0 (not hovered) to 1 (hovered)
/// kept by the caller; `scale` is the sale text scale.
namespace cart_skin {

inline constexpr QRgb kRowEven = 0xFFFFFFFF;
inline constexpr QRgb kRowOdd = 0xFFF7F7F8;
inline constexpr QRgb kRowHover = 0xFFECEDEF;
inline constexpr QRgb kRule = 0xFFE3E4E6;
inline constexpr QRgb kAccent = 0xFF3C3C3C;
inline constexpr QRgb kInk = 0xFF1C1C1E;     ///< near-black text
inline constexpr QRgb kInkSoft = 0xFF45474B;  ///< dark grey text
inline constexpr QRgb kGrey = 0xFF7C7F86;     ///< grey text and icons
inline constexpr QRgb kPale = 0xFFB9BCC2;     ///< pale hints and outlines
inline constexpr QRgb kFill = 0xFFEEEFF1;     ///< light grey fills
inline constexpr QRgb kAmberInk = 0xFF8A5300;
inline constexpr QRgb kAmberFill = 0xFFFFF2D6;
inline constexpr QRgb kAmberLine = 0xFFE9A23B;
inline constexpr QRgb kAmber = 0xFFD48806;
inline constexpr QRgb kRed = 0xFFC62828;
inline constexpr QRgb kRedFaded = 0xFFE59C9C;
inline constexpr QRgb kRedFill = 0xFFFDE3E3;
/// The focus ring on the light skin: the kit's yellow is too pale on white.
inline constexpr QRgb kFocus = 0xFF1F6FEB;

/// `from` moved toward `to` by t (0 … 1).
QColor mix(QColor from, QColor to, qreal t);
/// The skin's font at `pixelSize` × `scale`.
QFont font(qreal pixelSize, qreal scale, QFont::Weight weight = QFont::Normal);

/// A line's row: zebra by index (white for even, very light grey for odd),
/// light hover grey while hovered, a thin rule at the bottom and a 3-wide
/// accent bar on the left edge that shows while hovered.
void paintRow(QPainter& painter, const QRectF& box, int index, qreal hover);

/// An 18 × 18 step button centred in `box`: a minus or a plus.
void paintStepButton(QPainter& painter, const QRectF& box, bool plus, qreal hover);

/// Where the quantity stepper's parts go inside its cell.
struct StepperParts {
    QRectF pill, minus, label, plus;
};
inline constexpr qreal kStepButton = 18;
inline constexpr qreal kMinLabelWidth = 24;
inline constexpr qreal kMaxLabelWidth = 96;
/// The label's width for a text (bold 13, tabular), kept between 24 and 96.
qreal stepperLabelWidth(const QString& text, qreal scale);
/// The stepper's whole width for a label width.
qreal stepperWidth(qreal labelWidth);
StepperParts stepperParts(const QRectF& cell, qreal labelWidth);
/// The pill with its buttons and the quantity text, scaled down to fit.
void paintQtyStepper(QPainter& painter, const StepperParts& parts, const QString& label, qreal minusHover,
                     qreal labelHover, qreal plusHover, qreal scale);

/// The line discount: an amber chip when active, else grey placeholder text;
/// right-aligned, led by a lock when `lock`.
void paintDiscountCell(QPainter& painter, const QRectF& box, bool active, const QString& text, qreal hover,
                       bool lock, qreal scale);
/// A money value, right-aligned and underlined; a grey fill while hovered.
void paintMoneyCell(QPainter& painter, const QRectF& box, const QString& text, qreal hover, bool lock, qreal scale);
/// The 18 × 18 note button: filled amber with a note, outlined grey without.
void paintNoteButton(QPainter& painter, const QRectF& box, bool hasNote, qreal hover);
/// A round remove button of `box`'s smaller side with a cross.
void paintRemoveButton(QPainter& painter, const QRectF& box, qreal hover);

// Icons drawn by the skin.
void paintCross(QPainter& painter, const QRectF& box, const QColor& color, qreal width);
void paintLockIcon(QPainter& painter, const QRectF& box, const QColor& color);
void paintNoteIcon(QPainter& painter, const QRectF& box, const QColor& color, bool filled);
void paintReceiptIcon(QPainter& painter, const QRectF& box, const QColor& color);
void paintPersonIcon(QPainter& painter, const QRectF& box, const QColor& color);

/// The skin's focus ring around a tap target.
void paintFocus(QPainter& painter, const QRectF& box, qreal radius, const QColor& color = QColor::fromRgba(kFocus));

}  // namespace cart_skin

}  // namespace vyk
