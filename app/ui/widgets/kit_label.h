#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace vyk {

/// One line of text cut with an ellipsis when it does not fit; the whole
/// text is then its tooltip (unless it was given a tooltip of its own).
class KitElidedLabel : public QWidget {
    Q_OBJECT
public:
    KitElidedLabel(const QString& text, QFont font, QColor color, QWidget* parent = nullptr,
                   Qt::Alignment alignment = Qt::AlignLeft);

    const QString& text() const { return _text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    const QFont& textFont() const { return _font; }
    void setTextFont(const QFont& font);
    /// A text too wide for the label is first drawn smaller, down to this
    /// size in pixels, before it is cut.
    void setMinimumPixelSize(qreal pixelSize);
    /// Digits drawn in cells of equal width (drawTabularText), so amounts
    /// of as many digits take the same width: money figures.
    void setTabularFigures(bool on);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showWholeTextAsTip();
    QFont shownFont() const;
    qreal textWidth(const QFont& font) const;

    QString _text;
    QFont _font;
    QColor _color;
    Qt::Alignment _alignment;
    bool _tipIsWholeText = false;
    qreal _minPixelSize = 0;
    bool _tabular = false;
};

/// Gives a label its text colour through its palette: unlike a style sheet,
/// this does not make the label, nor anything it is later put into, go
/// through style sheet styling.
void setKitTextColor(QWidget* label, const QColor& color);

/// White prose that wraps, at `pixelSize`; `wrapWidth` > 0 confines it.
QLabel* kitProse(const QString& text, qreal pixelSize = 14, int wrapWidth = 0, QWidget* parent = nullptr);

}  // namespace vyk
