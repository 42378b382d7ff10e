#pragma once

// Finds text a window shows cut: drawn past the edge of its widget, its cell
// or its clip, or cut with an ellipsis where no tooltip gives the whole text
// (a kit button's label cut with an ellipsis always counts).
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace vyk::test {

struct CutText {
    QString text;    ///< what was drawn
    QString whole;   ///< the whole text, when it was cut with an ellipsis
    QString widget;  ///< class and object name of the widget that drew it
    QRect box;       ///< where it was drawn, in the window's coordinates
    QString why;

    /// "QLabel#title "Discoun" (drawn 12 px past the right edge) at 10,20 50x16".
    QString describe() const;
};

struct PaintedRun {
    QString text;
    QRect box;  ///< in the window's coordinates
    QFont font;  ///< the font it was drawn in
};

struct TextCheck {
    std::vector<CutText> cut;
    std::vector<PaintedRun> painted;  ///< every run of text drawn, cut or not
};

/// Draws `window` (a shown top-level widget) once into a recording device and
/// checks every run of text drawn: labels, buttons, tabs, headers, chips and
/// delegate-painted rows alike. Text scrolled out of a scroll area and text in
/// editors is not counted as cut.
TextCheck checkCutText(QWidget* window);

/// The texts of `check` in one list, for messages.
QStringList paintedTexts(const TextCheck& check);

}  // namespace vyk::test
