/*
 * Lays out and paints the parts of a designed receipt: wrapped text, tables on weighted columns
 * and the logo square. A block is asked for its height at a width and then painted into a
 * rectangle of that width, and both steps use the same geometry so that what is painted matches
 * what was measured. A table passes both calls down to the blocks in its cells. Text is measured
 * at the fixed resolution of one shared device, and a paragraph keeps its last layout so that
 * painting can reuse it.
 */
#include "hardware/printer/designed_receipt_blocks.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace vyk {

namespace {

/// 72 dots per inch expressed per metre, rounded as QImage stores it.
constexpr int kDesignedDotsPerMeter = 2835;

// The single pixel is never drawn on; the image exists only to carry a resolution.
QImage makeDesignedTextDevice() {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(kDesignedDotsPerMeter);
    device.setDotsPerMeterY(kDesignedDotsPerMeter);
    return device;
}

}  // namespace

// Ignores case and outer spaces, so " courier new" still gives the monospaced family, and an empty
// name falls through to Inter.
QString designedFontFamily(const QString& templateFamily) {
    const QString family = templateFamily.trimmed();
    if (family.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0 ||
        family.compare(QLatin1String("Century"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("DejaVu Serif");
    }
    if (family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("DejaVu Sans Mono");
    }
    return QStringLiteral("Inter");
}

// The static image lives until the program ends, so layouts and fonts may keep using the pointer.
const QPaintDevice* designedTextDevice() {
    static const QImage device = makeDesignedTextDevice();
    return &device;
}

QFont DesignedTextStyle::font() const {
    QFont font(family);
    font.setFamilies({family});
    font.setStyleStrategy(QFont::PreferDefault);
    // At 72 dpi a point is one pixel, so fractional sizes stay exact.
    font.setPointSizeF(std::max(0.5, pixelSize));
    font.setWeight(semiBold ? QFont::DemiBold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setKerning(true);
    // Hinting could round glyph widths to whole pixels, which would shift line breaks at
    // fractional sizes.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Binds the font to the device's resolution; without this the point size would be resolved
    // against the screen's DPI.
    return QFont(font, designedTextDevice());
}

// A finished layout with the width it was made for, which is the key of the paragraph's one-entry
// cache.
struct DesignedParagraph::Laid {
    int width = -1;
    int height = 0;
    std::unique_ptr<QTextLayout> layout;
};

DesignedParagraph::DesignedParagraph(QString text, DesignedTextStyle style) : _text(std::move(text)), _style(style) {
    // QTextLayout breaks lines only at the Unicode line separator.
    _text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    // Runs after the "\r\n" replacement; the other way round, one Windows line end would become
    // two breaks.
    _text.replace(u'\n', QChar::LineSeparator);
    _text.replace(u'\r', QChar::LineSeparator);
}

// Defined here because destroying the unique_ptr needs the complete Laid type, which the header
// only declares.
DesignedParagraph::~DesignedParagraph() = default;

// The returned reference holds only until another width is asked for, which replaces the cached
// layout. The cache changes inside const methods without a lock, so one paragraph must not be used
// from two threads at once.
const DesignedParagraph::Laid& DesignedParagraph::laidOut(int width) const {
    if (_laid && _laid->width == width) return *_laid;
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->layout = std::make_unique<QTextLayout>(_text, _style.font(), designedTextDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(_style.align);
    option.setTextDirection(Qt::LeftToRight);
    laid->layout->setTextOption(option);
    laid->layout->setCacheEnabled(true);
    laid->layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = laid->layout->createLine(); line.isValid(); line = laid->layout->createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    laid->layout->endLayout();
    // Rounds up so the last line is not cut, after taking off a tiny amount so that a sum like
    // 54.0000001 stays 54 while 53.2 becomes 54.
    laid->height = static_cast<int>(std::ceil(y - 1e-6));
    _laid = std::move(laid);
    return *_laid;
}

int DesignedParagraph::heightFor(int width) const {
    return laidOut(width).height;
}

void DesignedParagraph::paint(QPainter& painter, const QRect& rect) const {
    if (_text.isEmpty()) return;
    const Laid& laid = laidOut(rect.width());
    painter.save();
    painter.setPen(Qt::black);
    laid.layout->draw(&painter, rect.topLeft());
    painter.restore();
}

DesignedTable::DesignedTable(std::vector<double> weights, std::vector<DesignedTableRow> rows, double padding)
    : _weights(std::move(weights)), _rows(std::move(rows)), _padding(padding) {}

// Weights 1, 2, 1 on a width of 400 give the edges 0, 100, 300, 400. There is one more edge than
// there are columns.
std::vector<double> DesignedTable::boundaries(const std::vector<double>& weights, double width) {
    std::vector<double> bounds(weights.size() + 1, 0.0);
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (sum <= 0) return bounds;
    double running = 0;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        running += weights[k];
        bounds[k + 1] = width * running / sum;
    }
    return bounds;
}

// With the edges 0, 100, 300, 400, the spans 2, 2, 1 give the boxes 0–300 and 300–400: the second
// is clamped to the last column and the third is dropped. A span of 0 gives a box without width,
// and the next cell starts at the same column.
std::vector<DesignedTable::Box> DesignedTable::placeRow(const std::vector<int>& spans,
                                                        const std::vector<double>& bounds) {
    std::vector<Box> boxes;
    const int columns = static_cast<int>(bounds.size()) - 1;
    int current = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (current >= columns) break;
        const int end = std::clamp(current + spans[i], 0, columns);
        boxes.push_back(Box{i, bounds[static_cast<std::size_t>(current)], bounds[static_cast<std::size_t>(end)]});
        current = end;
    }
    return boxes;
}

std::vector<DesignedTable::Box> DesignedTable::boxesOf(const DesignedTableRow& row, int width) const {
    std::vector<int> spans;
    spans.reserve(row.size());
    for (const DesignedCell& cell : row) spans.push_back(cell.span);
    return placeRow(spans, boundaries(_weights, width));
}

namespace {

/// The inner rectangle of a designed table's box, in whole pixels.
QRect designedCellInner(const DesignedTable::Box& box, double padding, int top) {
    // Relative to the table's left edge; a box from 100 to 300 with padding 4 gives 104 to 296.
    // The height is left at 0 for the caller to fill in.
    const int left = static_cast<int>(std::lround(box.left + padding));
    const int right = static_cast<int>(std::lround(box.right - padding));
    return QRect(left, top + static_cast<int>(std::lround(padding)), std::max(0, right - left), 0);
}

}  // namespace

int DesignedTable::rowHeight(const DesignedTableRow& row, int width) const {
    int tallest = 0;
    // The doubled padding is rounded once, so 2.5 adds 5 pixels rather than the 6 that rounding
    // each side would give.
    const int pad2 = static_cast<int>(std::lround(2 * _padding));
    for (const Box& box : boxesOf(row, width)) {
        if (box.right - box.left <= 0) continue;
        const QRect inner = designedCellInner(box, _padding, 0);
        const ReceiptBlockPtr& content = row[box.cell].content;
        const int contentHeight = content && inner.width() > 0 ? content->heightFor(inner.width()) : 0;
        // A cell without content still counts its padding, so a row of blank cells keeps that
        // height.
        tallest = std::max(tallest, contentHeight + pad2);
    }
    return tallest;
}

int DesignedTable::heightFor(int width) const {
    int height = 0;
    for (const DesignedTableRow& row : _rows) height += rowHeight(row, width);
    return height;
}

void DesignedTable::paint(QPainter& painter, const QRect& rect) const {
    int y = rect.top();
    for (const DesignedTableRow& row : _rows) {
        for (const Box& box : boxesOf(row, rect.width())) {
            if (box.right - box.left <= 0) continue;
            const ReceiptBlockPtr& content = row[box.cell].content;
            QRect inner = designedCellInner(box, _padding, y);
            if (!content || inner.width() <= 0) continue;
            // Only the horizontal offset is added, since y already starts at the top of the
            // rectangle.
            inner.translate(rect.left(), 0);
            // The cell gets its content's own height rather than the row's, which keeps shorter
            // cells at the top.
            inner.setHeight(content->heightFor(inner.width()));
            content->paint(painter, inner);
        }
        // Uses the same row height as heightFor(), so the painted rows end where the measured
        // table does.
        y += rowHeight(row, rect.width());
    }
}

DesignedLogo::DesignedLogo(std::optional<QImage> image, std::optional<QString> framedLabel, double side)
    : _image(std::move(image)), _label(std::move(framedLabel)), _side(side) {
    // A null image is treated as no image, so the label or blank paper takes its place and
    // hasImage() reports false.
    if (_image && _image->isNull()) _image.reset();
}

// Independent of the width: on narrower paper the logo area loses width but keeps its height.
int DesignedLogo::heightFor(int) const {
    return static_cast<int>(std::lround(_side));
}

void DesignedLogo::paint(QPainter& painter, const QRect& rect) const {
    const int side = static_cast<int>(std::lround(_side));
    const QRect square(rect.left(), rect.top(), std::min(side, rect.width()), side);
    if (square.isEmpty()) return;
    if (_image) {
        // Scales small images up as well as large ones down; 200 × 100 in a 96-pixel square
        // becomes 96 × 48 and is centred with 24 pixels above.
        const QSize fitted = _image->size().scaled(square.size(), Qt::KeepAspectRatio);
        const QRect target(square.left() + (square.width() - fitted.width()) / 2,
                           square.top() + (square.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *_image);
        painter.restore();
        return;
    }
    if (!_label) return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle at the right and bottom, so it is
    // shrunk to stay inside the square.
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    // The label's size follows the square, 16 for a side of 96, but does not drop below 8.
    const DesignedParagraph label(*_label, DesignedTextStyle{.pixelSize = std::max(8.0, _side / 6),
                                                             .align = Qt::AlignHCenter});
    // Leaves four pixels between the text and the square's edge on each side, and at least one
    // pixel to wrap in.
    const int inner = std::max(1, square.width() - 8);
    const int height = label.heightFor(inner);
    label.paint(painter, QRect(square.left() + 4, square.top() + (square.height() - height) / 2, inner, height));
    painter.restore();
}

}  // namespace vyk
