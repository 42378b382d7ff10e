/*
 * Measures and draws the pieces of a PDF page: text, columns, rows, boxes, table rows, images, QR
 * codes and barcodes. Containers ask their children for a height at a given width, then paint them
 * into rectangles of that same width, so each container derives its widths the same way in both
 * steps. Text keeps its last layout, which spares a second line-breaking pass when painting
 * follows measuring. Rows and table rows share one routine for dividing the width among cells.
 * Blocks that change the pen, brush or hints save and restore the painter around it, so siblings
 * do not inherit the change.
 */
#include "hardware/printer/pdf_blocks.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

#include "core/app_fonts.h"
#include "core/app_log.h"
#include "hardware/printer/code128.h"
#include "hardware/printer/qr_matrix.h"

namespace vyk {

QFont PdfTextStyle::font() const {
    QFont font(documentFontFamily());
    // QFont rejects point sizes of zero or less, so anything below 1 is raised to 1.
    font.setPointSizeF(std::max(1.0, size));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    // Metrics as designed: the same line breaks at every resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// ---- PdfText ----

struct PdfText::Laid {
    // No real width is negative, so this marks a layout not yet made.
    double width = -1;
    const QPaintDevice* device = nullptr;
    double height = 0;
    std::unique_ptr<QTextLayout> layout;
};

PdfText::PdfText(QString text, PdfTextStyle style, Qt::Alignment align)
    : _spans{PdfSpan{std::move(text), style}}, _align(align) {}

PdfText::PdfText(QList<PdfSpan> spans, Qt::Alignment align) : _spans(std::move(spans)), _align(align) {
    // Keeps at least one span, because layout and painting read `_spans.front()`.
    if (_spans.isEmpty()) _spans.append(PdfSpan{});
}

PdfText::~PdfText() = default;

const PdfText::Laid& PdfText::laidOut(QPainter& painter, double width) const {
    // The layout is reused only for the same width on the same device, since the device decides
    // the font metrics. The returned reference holds until a call with another width or device
    // replaces the layout.
    if (_laid && _laid->width == width && _laid->device == painter.device()) return *_laid;
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->device = painter.device();
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const PdfSpan& span : _spans) {
        if (_spans.size() == 1) {
            text = span.text;
            break;
        }
        QTextLayout::FormatRange range;
        // A range covers the span's place in the joined text, so it is taken before the span is
        // appended. Spans of 6 and 2 characters give ranges starting at 0 and 6.
        range.start = static_cast<int>(text.size());
        range.length = static_cast<int>(span.text.size());
        range.format.setFont(span.style.font());
        range.format.setForeground(span.style.color);
        formats.append(range);
        text += span.text;
    }
    laid->layout = std::make_unique<QTextLayout>(text, _spans.front().style.font(), painter.device());
    // One run needs no formats: its font is the layout's, its colour the pen's.
    if (_spans.size() > 1) laid->layout->setFormats(formats);
    QTextOption option(_align);
    // Breaks inside a word only when the word alone is wider than the line, so a long code cannot
    // run out of its cell.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid->layout->setTextOption(option);
    laid->layout->beginLayout();
    double y = 0;
    // createLine() returns an invalid line once the text is used up. Each line is placed under the
    // previous one, and the sum of the line heights becomes the height of the block.
    for (;;) {
        QTextLine line = laid->layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    laid->layout->endLayout();
    laid->height = y;
    _laid = std::move(laid);
    return *_laid;
}

double PdfText::heightFor(QPainter& painter, double width) const {
    return laidOut(painter, width).height;
}

void PdfText::paint(QPainter& painter, const QRectF& rect) const {
    const Laid& laid = laidOut(painter, rect.width());
    painter.save();
    // The pen colours single-span text, which carries no formats; with several spans each format
    // brings its own colour.
    painter.setPen(_spans.front().style.color);
    laid.layout->draw(&painter, rect.topLeft());
    painter.restore();
}

// ---- PdfColumn ----

PdfColumn& PdfColumn::add(PdfBlockPtr child) {
    _children.push_back(std::move(child));
    return *this;
}

double PdfColumn::heightFor(QPainter& painter, double width) const {
    double height = 0;
    for (const PdfBlockPtr& child : _children) height += child->heightFor(painter, width);
    return height;
}

void PdfColumn::paint(QPainter& painter, const QRectF& rect) const {
    double y = rect.top();
    for (const PdfBlockPtr& child : _children) {
        // Each child is measured again at the same width as in heightFor(), so the children fill
        // exactly the height reported there.
        const double height = child->heightFor(painter, rect.width());
        child->paint(painter, QRectF(rect.left(), y, rect.width(), height));
        y += height;
    }
}

// ---- PdfRow ----

namespace {

/// Fixed widths as given, the rest shared by weight; never below zero.
std::vector<double> shareWidths(double width, double gap, const std::vector<double>& weights,
                                const std::vector<double>& fixed) {
    const std::size_t count = weights.size();
    // Example: width 200, gap 4 and three cells, one fixed at 52, two with weights 1 and 3. The
    // gaps leave 192, the fixed cell 140, and the weighted cells get 35 and 105.
    double left = width - gap * static_cast<double>(count > 0 ? count - 1 : 0);
    double totalWeight = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (fixed[i] >= 0)
            left -= fixed[i];
        else
            totalWeight += weights[i];
    }
    // Fixed cells keep their full width even when they exceed the total; the weighted ones then
    // shrink to zero.
    left = std::max(0.0, left);
    std::vector<double> widths(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        widths[i] = fixed[i] >= 0 ? fixed[i] : (totalWeight > 0 ? left * weights[i] / totalWeight : 0);
    }
    return widths;
}

}  // namespace

std::vector<double> PdfRow::widthsFor(double width) const {
    std::vector<double> weights;
    std::vector<double> fixed;
    for (const Cell& cell : _cells) {
        weights.push_back(cell.weight);
        fixed.push_back(cell.fixedWidth);
    }
    return shareWidths(width, _gap, weights, fixed);
}

double PdfRow::heightFor(QPainter& painter, double width) const {
    const std::vector<double> widths = widthsFor(width);
    double height = 0;
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        // The row is as tall as its tallest block; a blank cell adds no height.
        if (_cells[i].block) height = std::max(height, _cells[i].block->heightFor(painter, widths[i]));
    }
    return height;
}

void PdfRow::paint(QPainter& painter, const QRectF& rect) const {
    const std::vector<double> widths = widthsFor(rect.width());
    double x = rect.left();
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        if (_cells[i].block) {
            // Each block gets its own height, not the row's, which keeps the cells aligned at the
            // top.
            const double height = _cells[i].block->heightFor(painter, widths[i]);
            _cells[i].block->paint(painter, QRectF(x, rect.top(), widths[i], height));
        }
        // A blank cell still takes up its width and gap, so the cells after it stay in their
        // columns.
        x += widths[i] + _gap;
    }
}

// ---- PdfBox ----

PdfBox::PdfBox(PdfBlockPtr child, double padX, double padY, Sides lines, double lineWidth, QColor lineColor)
    : _child(std::move(child)), _padX(padX), _padY(padY), _lines(lines), _lineWidth(lineWidth), _lineColor(lineColor) {}

double PdfBox::heightFor(QPainter& painter, double width) const {
    // The padding counts on both sides, the frame lines do not: they are drawn on the edge of the
    // rectangle and take no space from the child.
    return _child->heightFor(painter, std::max(0.0, width - 2 * _padX)) + 2 * _padY;
}

void PdfBox::paint(QPainter& painter, const QRectF& rect) const {
    const double innerWidth = std::max(0.0, rect.width() - 2 * _padX);
    _child->paint(painter,
                  QRectF(rect.left() + _padX, rect.top() + _padY, innerWidth, _child->heightFor(painter, innerWidth)));
    painter.save();
    painter.setPen(QPen(_lineColor, _lineWidth));
    if (_lines.left) painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (_lines.top) painter.drawLine(rect.topLeft(), rect.topRight());
    if (_lines.right) painter.drawLine(rect.topRight(), rect.bottomRight());
    if (_lines.bottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.restore();
}

// ---- PdfTableRow ----

PdfTableRow::PdfTableRow(std::shared_ptr<const Grid> grid, std::vector<PdfBlockPtr> cells, QColor background)
    : _grid(std::move(grid)), _cells(std::move(cells)), _background(background) {}

std::vector<double> PdfTableRow::widthsFor(double width) const {
    std::vector<double> fixed = _grid->fixedWidths;
    // The grid may list fewer fixed widths than columns; the missing ones become -1, which means
    // weighted.
    fixed.resize(_grid->weights.size(), -1);
    return shareWidths(width, 0, _grid->weights, fixed);
}

double PdfTableRow::heightFor(QPainter& painter, double width) const {
    const std::vector<double> widths = widthsFor(width);
    double height = 0;
    // The weights set the number of columns; cells beyond them are neither measured nor painted.
    for (std::size_t i = 0; i < _cells.size() && i < widths.size(); ++i) {
        if (_cells[i])
            height = std::max(height, _cells[i]->heightFor(painter, std::max(0.0, widths[i] - 2 * _grid->padX)));
    }
    return height + 2 * _grid->padY;
}

void PdfTableRow::paint(QPainter& painter, const QRectF& rect) const {
    // Filled first, so that the frame and the cells are drawn on top of it.
    if (_background.alpha() > 0) painter.fillRect(rect, _background);
    const std::vector<double> widths = widthsFor(rect.width());
    double x = rect.left();
    painter.save();
    painter.setPen(QPen(_grid->lineColor, _grid->lineWidth));
    painter.drawRect(rect);
    painter.restore();
    // Runs over the columns rather than the cells, so a row with too few cells still gets all its
    // dividing lines.
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i < _cells.size() && _cells[i]) {
            const double inner = std::max(0.0, widths[i] - 2 * _grid->padX);
            _cells[i]->paint(painter, QRectF(x + _grid->padX, rect.top() + _grid->padY, inner,
                                             _cells[i]->heightFor(painter, inner)));
        }
        x += widths[i];
        // No line after the last column, whose right edge the frame already draws.
        if (i + 1 < widths.size()) {
            painter.save();
            painter.setPen(QPen(_grid->lineColor, _grid->lineWidth));
            painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
            painter.restore();
        }
    }
}

// ---- PdfImage ----

PdfImage::PdfImage(QImage image, double boxWidth, double boxHeight)
    : _image(std::move(image)), _boxWidth(boxWidth), _boxHeight(boxHeight) {}

QSizeF PdfImage::fitted(double width) const {
    if (_image.isNull() || _image.width() <= 0 || _image.height() <= 0) return {};
    // Scales up as well as down, to the largest size that fits the box and the offered width. An
    // image of 200 x 100 in a box of 60 x 60 becomes 60 x 30.
    return QSizeF(_image.size()).scaled(QSizeF(std::min(_boxWidth, width), _boxHeight), Qt::KeepAspectRatio);
}

double PdfImage::heightFor(QPainter&, double width) const {
    return fitted(width).height();
}

void PdfImage::paint(QPainter& painter, const QRectF& rect) const {
    const QSizeF size = fitted(rect.width());
    if (size.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centred across the rectangle but placed at its top.
    painter.drawImage(QRectF(rect.left() + (rect.width() - size.width()) / 2, rect.top(), size.width(), size.height()),
                      _image);
    painter.restore();
}

// ---- PdfQr, PdfBarcode ----

void PdfQr::paint(QPainter& painter, const QRectF& rect) const {
    const std::optional<QrMatrix> matrix = QrMatrix::encode(_data);
    // heightFor() returns the full side regardless, so a code that is left out leaves blank space
    // and the blocks below do not move.
    if (!matrix || matrix->size == 0) {
        AppLog::warn(QStringLiteral("print"), QStringLiteral("qr code does not fit, left out"));
        return;
    }
    // The whole code fills `_side`: 25 modules across 100 points are 4 points each.
    const double module = _side / matrix->size;
    const double left = rect.left() + (rect.width() - _side) / 2;
    // One path of all dark modules: no hairline seams between squares.
    QPainterPath path;
    for (int y = 0; y < matrix->size; ++y) {
        for (int x = 0; x < matrix->size; ++x) {
            if (matrix->dark(x, y)) path.addRect(QRectF(left + x * module, rect.top() + y * module, module, module));
        }
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Rounding can make neighbouring squares overlap slightly; the default odd-even rule would
    // leave such overlaps white.
    path.setFillRule(Qt::WindingFill);
    painter.drawPath(path);
    painter.restore();
}

void PdfBarcode::paint(QPainter& painter, const QRectF& rect) const {
    std::optional<std::vector<bool>> bars = Code128::modules(_text);
    // A text that Code 128 cannot encode still gets a substitute pattern, so the space is not left
    // empty.
    if (!bars) {
        AppLog::warn(QStringLiteral("print"), QStringLiteral("barcode render failed, using fallback"));
        bars = Code128::fallbackPatternUnits(_text);
    }
    if (bars->empty()) return;
    const double boxWidth = std::min(_boxWidth, rect.width());
    const double left = rect.left() + (rect.width() - boxWidth) / 2;
    // All modules share the width evenly, so a longer text gets thinner bars instead of a wider
    // barcode.
    const double unit = boxWidth / static_cast<double>(bars->size());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Joins each run of dark modules into one rectangle, which avoids hairline gaps within a bar.
    // With a unit of 2, the modules dark, dark, light, dark give a bar at 0 of width 4 and one at
    // 6 of width 2.
    for (std::size_t i = 0; i < bars->size();) {
        if (!(*bars)[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < bars->size() && (*bars)[end]) ++end;
        painter.drawRect(
            QRectF(left + static_cast<double>(i) * unit, rect.top(), static_cast<double>(end - i) * unit, _boxHeight));
        i = end;
    }
    painter.restore();
}

}  // namespace vyk
