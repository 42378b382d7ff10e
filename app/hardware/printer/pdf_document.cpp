/*
 * Places blocks from top to bottom with a running position y and opens a new page when one does
 * not fit. The same flow draws either through a QPdfWriter into a memory buffer or into a list of
 * images, and the presence of Impl::writer tells the two modes apart. All layout is in points in
 * both modes. The painter is active from construction until finish or finishPages ends it, so
 * blocks must be added before that, and the call belonging to the other mode returns an empty
 * result.
 */
#include "hardware/printer/pdf_document.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "core/app_fonts.h"

namespace vyk {

QPageLayout pdfPageFormat(bool a5) {
    const QPageSize size(a5 ? QPageSize::A5 : QPageSize::A4);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// A size without a positive width counts as A4. The full rectangle follows the orientation, so A5
// portrait is 420 points wide and compact, while A5 landscape is 595 and is not.
double pdfFormatWidth(const QPageLayout& format) {
    return format.pageSize().sizePoints().width() > 0 ? format.fullRect(QPageLayout::Point).width() : kA4WidthPt;
}

bool isCompactPdfFormat(const QPageLayout& format) {
    return pdfFormatWidth(format) <= kCompactMaxWidthPt;
}

const PdfTheme& PdfTheme::load() {
    static const PdfTheme theme = [] {
        loadAppFonts();
        return PdfTheme{};
    }();
    return theme;
}

struct PdfDocument::Impl {
    // Declared before buffer, which keeps a pointer to it, so it is also destroyed after buffer.
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    double width = 0;
    double height = 0;
    double y = 0;
    // Image pages: the page size and margins in points and the scale.
    QList<QImage> pages;
    QSizeF pageSize;
    QPointF origin;
    double pixelsPerPoint = 0;

    /// Ends the painter on the current image and starts a new white page.
    void startImagePage() {
        // The painter must let go of the last image before the list grows, because append may move
        // the images it holds.
        if (painter->isActive()) painter->end();
        QImage page(qRound(pageSize.width() * pixelsPerPoint), qRound(pageSize.height() * pixelsPerPoint),
                    QImage::Format_RGB32);
        // 72 dots per inch: fonts measure as on the PDF writer at resolution 72.
        constexpr int kDotsPerMeterAt72Dpi = 2835;
        // 72 dots per inch divided by 0.0254 metres is 2834.6, rounded to a whole number.
        page.setDotsPerMeterX(kDotsPerMeterAt72Dpi);
        page.setDotsPerMeterY(kDotsPerMeterAt72Dpi);
        page.fill(Qt::white);
        pages.append(page);
        painter->begin(&pages.last());
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaling comes first so that the origin is read in points: at 2 pixels per point a side
        // margin of 34 starts at pixel 68.
        painter->scale(pixelsPerPoint, pixelsPerPoint);
        painter->translate(origin);
    }
    void nextPage() {
        if (writer) {
            writer->newPage();
        } else {
            startImagePage();
        }
        y = 0;
    }
};

PdfDocument::PdfDocument(const QPageLayout& format, double marginY, double marginX) : _impl(std::make_unique<Impl>()) {
    PdfTheme::load();
    _impl->buffer.open(QIODevice::WriteOnly);
    _impl->writer = std::make_unique<QPdfWriter>(&_impl->buffer);
    _impl->writer->setResolution(72);
    _impl->writer->setCreator(QStringLiteral("VYK POS"));
    const QPageSize size = format.pageSize().isValid() ? format.pageSize() : QPageSize(QPageSize::A4);
    // The layout has to be set before the painter starts, since starting it opens the first page.
    _impl->writer->setPageLayout(
        QPageLayout(size, format.orientation(), QMarginsF(marginX, marginY, marginX, marginY), QPageLayout::Point));
    _impl->painter = std::make_unique<QPainter>(_impl->writer.get());
    _impl->painter->setRenderHint(QPainter::Antialiasing);
    const QRectF paint = _impl->writer->pageLayout().paintRect(QPageLayout::Point);
    _impl->width = paint.width();
    _impl->height = paint.height();
}

PdfDocument::PdfDocument(const QPageLayout& format, double marginY, double marginX, double pixelsPerPoint)
    : _impl(std::make_unique<Impl>()) {
    PdfTheme::load();
    const QPageSize size = format.pageSize().isValid() ? format.pageSize() : QPageSize(QPageSize::A4);
    _impl->pageSize = size.sizePoints();
    // The page size itself carries no orientation, so landscape swaps width and height here.
    if (format.orientation() == QPageLayout::Landscape) _impl->pageSize.transpose();
    _impl->origin = QPointF(marginX, marginY);
    _impl->pixelsPerPoint = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
    _impl->width = _impl->pageSize.width() - 2 * marginX;
    _impl->height = _impl->pageSize.height() - 2 * marginY;
    _impl->painter = std::make_unique<QPainter>();
    _impl->startImagePage();
}

PdfDocument::~PdfDocument() {
    // Members are destroyed in reverse order, so pages would go before the painter that may still
    // be drawing on its last image.
    if (_impl->painter && _impl->painter->isActive()) _impl->painter->end();
}

double PdfDocument::contentWidth() const {
    return _impl->width;
}

void PdfDocument::add(const PdfBlockPtr& block) {
    if (!block) return;
    QPainter& painter = *_impl->painter;
    const double height = block->heightFor(painter, _impl->width);
    // A4 with margins of 28 leaves 842 - 56 = 786 points, so at y = 700 a block of 100 moves to
    // the next page. The test on y keeps an oversized block from leaving an empty page behind.
    if (_impl->y > 0 && _impl->y + height > _impl->height) _impl->nextPage();
    const bool tooTall = _impl->y + height > _impl->height;
    if (tooTall) {
        // The clip is limited to this block by save and restore, so later blocks are not cut.
        painter.save();
        painter.setClipRect(QRectF(0, 0, _impl->width, _impl->height));
    }
    block->paint(painter, QRectF(0, _impl->y, _impl->width, height));
    if (tooTall) painter.restore();
    _impl->y += height;
}

void PdfDocument::add(const std::vector<PdfBlockPtr>& blocks) {
    for (const PdfBlockPtr& block : blocks) add(block);
}

void PdfDocument::newPage() {
    if (_impl->y <= 0) return;
    _impl->nextPage();
}

QByteArray PdfDocument::finish() {
    // Ending the painter makes the writer complete the PDF in the buffer, so the bytes must not be
    // read earlier.
    if (_impl->painter->isActive()) _impl->painter->end();
    if (!_impl->writer) return {};
    _impl->buffer.close();
    return _impl->bytes;
}

QList<QImage> PdfDocument::finishPages() {
    if (_impl->painter->isActive()) _impl->painter->end();
    if (_impl->writer) return {};
    return _impl->pages;
}

}  // namespace vyk
