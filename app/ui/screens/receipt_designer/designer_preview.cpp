/*
 * Draws the receipt image held by the designer state onto a white paper strip. It keeps no copy:
 * strip width, height hint and painting are worked out from the state at the time of the call, so
 * the owner has to lay it out and update() it after the state changes.
 */
#include "ui/screens/receipt_designer/designer_preview.h"

#include <QPainter>

#include "application/receipt_designer/receipt_designer_state.h"

namespace vyk {

DesignerPreview::DesignerPreview(ReceiptDesignerState& state, QWidget* parent) : QWidget(parent), _state(state) {
    setObjectName(QStringLiteral("designer.preview"));
}

int DesignerPreview::stripWidth() const {
    const auto& bill = _state.workingTemplate();
    return bill && bill->isK58() ? 279 : 339;
}

int DesignerPreview::contentHeight() const {
    const QImage& image = _state.previewImage();
    if (image.isNull()) return 0;
    // With a strip of 339 the image may take 319: one 576 wide and 1000 high scales by 0.5538 to
    // 553, and the two margins make 573. paintEvent() repeats this scale, so change both together.
    const double scale = std::min(1.0, double(stripWidth() - 20) / image.width());
    return int(image.height() * scale) + 20;
}

QSize DesignerPreview::sizeHint() const {
    return {stripWidth(), contentHeight()};
}

void DesignerPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int strip = stripWidth();
    const int left = std::max(0, (width() - strip) / 2);
    painter.fillRect(QRect(left, 0, strip, height()), Qt::white);
    const QImage& image = _state.previewImage();
    if (image.isNull()) return;
    const double scale = std::min(1.0, double(strip - 20) / image.width());
    const QSize size(int(image.width() * scale), int(image.height() * scale));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(left + (strip - size.width()) / 2, 10, size.width(), size.height()), image);
}

}  // namespace vyk
