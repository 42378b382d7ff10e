/*
 * Holds the dark look in two forms, a palette for colours that widgets take by role and a style
 * sheet for shapes, sizes and hover or focus states, along with the drawing of money amounts. A
 * page takes the palette through `applyPageBackground`. Amounts take a font and colour from
 * `moneyStyle`, which `drawMoney` then applies.
 */
#include "ui/pos_theme.h"

#include <QPainter>
#include <QWidget>

#include "ui/widgets/kit_text.h"

namespace vyk {

QPalette posDarkPalette() {
    using namespace theme_colors;
    QPalette palette;
    const QColor background(kBackground);
    const QColor raised(kRaised);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(kField));
    palette.setColor(QPalette::AlternateBase, raised);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(kHint));
    palette.setColor(QPalette::Button, QColor(kFilledButton));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(kAccent));
    palette.setColor(QPalette::HighlightedText, QColor(kOnAccent));
    palette.setColor(QPalette::ToolTipBase, raised);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Link, QColor(kAccent));
    palette.setColor(QPalette::Mid, QColor(kLine));
    palette.setColor(QPalette::Dark, QColor(kOutline));
    // Setting a colour without a group writes it to all groups, Disabled included. These lines
    // therefore have to come after the general ones, or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(kFilledButtonDisabled));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(kHint));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(kHint));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(kHint));
    return palette;
}

// The colours are written out here and do not follow `theme_colors`, so a change of shade has to
// be made in both places. The focus border is as wide as the normal one, so a button keeps its
// size when the focus moves.
QString posDarkStyleSheet() {
    return QStringLiteral(
        "QToolTip { background: #232323; color: white; border: 2px solid #7F7F7F; padding: 4px; }"
        "QMenu { background: #232323; color: white; border: 1px solid #4B4B4B; border-radius: 3px; }"
        "QMenu::item:selected { background: #3D3D3D; }"
        "QPushButton { background: #2D2D2D; color: white; border: 1px solid #3D3D3D; border-radius: 3px;"
        " min-width: 75px; min-height: 40px; font-size: 14px; font-weight: 500; padding: 0 12px; }"
        "QPushButton:hover { background: #363636; }"
        "QPushButton:disabled { background: #363636; color: #9A9A9A; }"
        "QPushButton:focus { border: 1px solid #F9D134; }"
        "QCheckBox::indicator { border: 1px solid #4B4B4B; border-radius: 2px; width: 16px; height: 16px; }"
        "QCheckBox::indicator:checked { background: #F9D134; }"
        "QScrollBar:vertical { background: transparent; width: 10px; }"
        "QScrollBar::handle:vertical { background: #4B4B4B; border-radius: 3px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
        "QScrollArea { background: transparent; border: none; }"
        "QProgressBar { background: #3D3D3D; border: none; border-radius: 3px; }"
        "QProgressBar::chunk { background: #F9D134; border-radius: 3px; }");
}

void applyPageBackground(QWidget* page) {
    // A plain child widget does not paint its palette's Window colour unless this is on. Child
    // widgets inherit the palette as well.
    page->setAutoFillBackground(true);
    page->setPalette(posDarkPalette());
}

MoneyStyle moneyStyle(qreal pixelSize, QFont::Weight weight) {
    // Figures of one width in every widget that takes the style's font, not
    // only where drawMoney paints them.
    QFont font = kitFiguresFont(pixelSize, weight);
    // The extra pixel after each character is part of the font, so text measured with the style's
    // font includes it: an amount of 8 characters comes out 8 pixels wider.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    return MoneyStyle{font, Qt::white};
}

void drawMoney(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text,
               const MoneyStyle& style) {
    // `drawTabularText` is passed neither font nor colour, so both are set on the painter first.
    // Saving and restoring gives the caller its own font and pen back.
    painter.save();
    painter.setFont(style.font);
    painter.setPen(style.color);
    drawTabularText(painter, box, alignment, text);
    painter.restore();
}

}  // namespace vyk
