/*
 * Shows two previews as scroll areas: one receipt picture on white paper, and a column of PDF
 * pages. setReceipt() scales the picture once, sizes the paper to it and hands the paper a pointer
 * to the stored pixmap, so painting just copies. setPages() throws away the old page labels and
 * puts new ones above a stretch that stays at the end.
 */
#include "ui/screens/print/receipt_preview_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vyk {

namespace {

/// White paper that paints its picture at the top, centred.
class ThermalPaper final : public QWidget {
public:
    // Qt doesn't clear the background before an opaque paint, so paintEvent() must fill the whole
    // rectangle itself.
    explicit ThermalPaper(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    void setPicture(const QPixmap* picture) {
        _picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!_picture || _picture->isNull()) return;
        const QSize size = _picture->deviceIndependentSize().toSize();
        painter.drawPixmap(QRect(QPoint((width() - size.width()) / 2, 0), size), *_picture);
    }

private:
    // Borrowed, not owned: it points at ThermalPreviewView::_shown, which is replaced in place.
    const QPixmap* _picture = nullptr;
};

}  // namespace

ThermalPreviewView::ThermalPreviewView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("thermalPreview"));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidgetResizable(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    _paper = new ThermalPaper(this);
    setWidget(_paper);
}

void ThermalPreviewView::setReceipt(const QImage& receipt, bool paper58) {
    const int columnWidth = paper58 ? 280 : 380;
    if (receipt.isNull()) {
        _shown = QPixmap();
    } else {
        // At a pixel ratio of 1.5 a 58 mm receipt is scaled to 420 pixels and, once tagged with
        // the ratio, counts as 280 wide again, so it stays sharp.
        const qreal dpr = devicePixelRatioF();
        // Scaled once per new receipt, not on every paint.
        _shown = QPixmap::fromImage(receipt.scaledToWidth(qRound(columnWidth * dpr), Qt::SmoothTransformation));
        _shown.setDevicePixelRatio(dpr);
    }
    // Without a receipt the paper stays as a blank sheet 200 high.
    const int height = _shown.isNull() ? 200 : qRound(_shown.deviceIndependentSize().height());
    _paper->setFixedSize(columnWidth, height);
    static_cast<ThermalPaper*>(_paper)->setPicture(&_shown);
}

PdfPreviewView::PdfPreviewView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("pdfPreview"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("pdfPreviewPages"));
    content->setStyleSheet(QStringLiteral("#pdfPreviewPages { background: #2B2B2B; }"));
    _column = new QVBoxLayout(content);
    _column->setContentsMargins(12, 12, 12, 12);
    _column->setSpacing(12);
    _column->addStretch(1);
    setWidget(content);
}

void PdfPreviewView::setPages(const QList<QImage>& pages) {
    // The last item is the stretch from the constructor; it stays, so the pages gather at the top.
    while (_column->count() > 1) {
        QLayoutItem* item = _column->takeAt(0);
        // takeAt() hands over the layout item, which doesn't own its label, so the two are freed
        // separately.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    int index = 0;
    for (const QImage& page : pages) {
        auto* label = new QLabel(widget());
        label->setPixmap(QPixmap::fromImage(page));
        label->setAlignment(Qt::AlignHCenter);
        _column->insertWidget(index++, label, 0, Qt::AlignHCenter);
    }
    _count = static_cast<int>(pages.size());
}

}  // namespace vyk
