/*
 * Shows text in two ways: a painted single line that shrinks and then gets cut, and a wrapping
 * label for prose. For the single line, the font actually shown is worked out from the current
 * width whenever it is needed, both for painting and for deciding on the tooltip. Changes that
 * affect the text's width therefore refresh the tooltip as well as the picture.
 */
#include "ui/widgets/kit_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include "ui/widgets/kit_text.h"

namespace vyk {

KitElidedLabel::KitElidedLabel(const QString& text, QFont font, QColor color, QWidget* parent, Qt::Alignment alignment)
    : QWidget(parent), _text(text), _font(std::move(font)), _color(std::move(color)), _alignment(alignment) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text);
}

void KitElidedLabel::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    showWholeTextAsTip();
    updateGeometry();
    update();
}

void KitElidedLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showWholeTextAsTip();
}

void KitElidedLabel::showWholeTextAsTip() {
    if (!toolTip().isEmpty() && !_tipIsWholeText) return;  // a tooltip of its own
    const bool cut = textWidth(shownFont()) > width();
    // Remembers that the tooltip is the label's own, so a later call may replace or clear it.
    _tipIsWholeText = cut;
    setToolTip(cut ? _text : QString());
}

void KitElidedLabel::setTextFont(const QFont& font) {
    _font = font;
    showWholeTextAsTip();
    updateGeometry();
    update();
}

void KitElidedLabel::setMinimumPixelSize(qreal pixelSize) {
    _minPixelSize = pixelSize;
    showWholeTextAsTip();
    update();
}

void KitElidedLabel::setTabularFigures(bool on) {
    _tabular = on;
    showWholeTextAsTip();
    updateGeometry();
    update();
}

// Must measure the way paintEvent() draws, or shrinking and tooltip would go by a different width
// than the one painted.
qreal KitElidedLabel::textWidth(const QFont& font) const {
    return _tabular ? tabularTextWidth(font, _text) : QFontMetricsF(font).horizontalAdvance(_text);
}

QFont KitElidedLabel::shownFont() const {
    // No minimum means no shrinking; a font sized in points reports a pixel size of -1 and is left
    // alone too.
    if (_minPixelSize <= 0 || _font.pixelSize() <= 0) return _font;
    // The label's own font made smaller (its spacing kept), a pixel at a time.
    QFont font = _font;
    while (font.pixelSize() - 1 >= _minPixelSize && textWidth(font) > width()) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void KitElidedLabel::setColor(const QColor& color) {
    _color = color;
    update();
}

QSize KitElidedLabel::sizeHint() const {
    // Measured with the full-size font: shownFont() depends on the present width, and a hint based
    // on it would keep a shrunken label small.
    return QSize(qCeil(textWidth(_font)) + 2, qCeil(QFontMetricsF(_font).height()));
}

QSize KitElidedLabel::minimumSizeHint() const {
    // A width of 0 lets a layout squeeze the label as far as it must, since the text can be cut.
    return QSize(0, qCeil(QFontMetricsF(_font).height()));
}

void KitElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(shownFont());
    painter.setPen(_color);
    if (_tabular)
        drawTabularText(painter, QRectF(rect()), _alignment, _text);
    else
        drawElidedText(painter, QRectF(rect()), _alignment, _text);
}

void setKitTextColor(QWidget* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

namespace {

// Wrapped text of a fixed width: a layout asks its height for the width it
// offers, which may be wider than the label will ever be, so the lines are
// counted at the label's own width.
class ProseLabel : public QLabel {
public:
    using QLabel::QLabel;
    int heightForWidth(int width) const override { return QLabel::heightForWidth(qMin(width, maximumWidth())); }
};

}  // namespace

QLabel* kitProse(const QString& text, qreal pixelSize, int wrapWidth, QWidget* parent) {
    auto* label = new ProseLabel(text, parent);
    label->setFont(kitFont(pixelSize));
    label->setWordWrap(true);
    // Markup in the text is shown as written, not interpreted.
    label->setTextFormat(Qt::PlainText);
    setKitTextColor(label, Qt::white);
    if (wrapWidth > 0) {
        const QFontMetrics metrics(label->font());
        const int natural = metrics.horizontalAdvance(text) + 2;
        // Short text gets only the width it needs: with a wrap width of 300, a text 120 wide is
        // fixed at 122, a longer one at 300.
        label->setFixedWidth(qMin(natural, wrapWidth));
    }
    return label;
}

}  // namespace vyk
