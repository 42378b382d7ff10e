#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QPainter;
class QWidget;
class QRectF;

namespace vyk {

/// The dark theme's colours.
namespace theme_colors {
inline constexpr QRgb kAccent = 0xFFF9D134;
inline constexpr QRgb kOnAccent = 0xFF060606;
inline constexpr QRgb kBackground = 0xFF151515;
inline constexpr QRgb kRaised = 0xFF232323;
inline constexpr QRgb kLine = 0xFF3D3D3D;
inline constexpr QRgb kOutline = 0xFF4B4B4B;
inline constexpr QRgb kError = 0xFF9F3B19;
inline constexpr QRgb kField = 0xFF3A3A3A;
inline constexpr QRgb kHint = 0xFF9A9A9A;
inline constexpr QRgb kFilledButton = 0xFF2D2D2D;
inline constexpr QRgb kFilledButtonDisabled = 0xFF363636;
inline constexpr QRgb kFrame = 0xFF7F7F7F;
}  // namespace theme_colors

/// The palette of the application's stock widgets.
QPalette posDarkPalette();
/// The one style sheet for stock widgets (fields, buttons, menus, tool tips,
/// scroll bars); kit controls draw themselves.
QString posDarkStyleSheet();

/// Gives a page the theme's background of its own, so it looks the same
/// inside the root and rendered alone.
void applyPageBackground(QWidget* page);

/// How money figures are drawn: white, letter spacing 1, figures of equal width.
struct MoneyStyle {
    QFont font;
    QColor color = Qt::white;
};
MoneyStyle moneyStyle(qreal pixelSize, QFont::Weight weight = QFont::Bold);
/// Draws `text` in `style` with tabular figures.
void drawMoney(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
               const MoneyStyle& style);

}  // namespace vyk
