/*
 * Paints a round thumbnail: the decoded picture cropped to the circle, or a grey disc with a
 * letter or a person sign. Both public functions get their pixels through the same helper, so they
 * agree on what counts as a picture.
 */
#include "ui/screens/manage/thumb_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/widgets/kit_text.h"
#include "ui/widgets/product_image_cache.h"

namespace vyk {

namespace {

/// The pixels of a thumbnail picture, or null for text that is no picture
/// (an address the server keeps is never fetched for a row).
QPixmap thumbAvatarPixels(const std::optional<QString>& image, QSize pixels) {
    if (!image || image->isEmpty() || ProductImageCache::isHttpUrl(*image)) return {};
    return ProductImageCache::instance().inlinePixmap(*image, pixels, true);
}

/// A head over shoulders, in the disc's middle.
void drawThumbAvatarPerson(QPainter& painter, const QRectF& circle) {
    // The sign is laid out on a 40-unit grid. A disc 80 wide gives a unit of 2, so the head has
    // radius 12 and sits 10 above the middle.
    const qreal unit = circle.width() / 40.0;
    const QPointF middle = circle.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(middle.x(), middle.y() - 5 * unit), 6 * unit, 6 * unit);
    QPainterPath shoulders;
    const QRectF body(middle.x() - 11 * unit, middle.y() + 3 * unit, 22 * unit, 18 * unit);
    shoulders.moveTo(body.left(), body.center().y());
    // Starts at the left edge and turns half a circle clockwise over the top; closing the path
    // gives a dome with a flat base.
    shoulders.arcTo(body, 180, -180);
    shoulders.closeSubpath();
    QPainterPath inside;
    inside.addEllipse(circle);
    // Cuts off what would leave the disc, which happens when the rectangle is much lower than it
    // is wide.
    painter.drawPath(shoulders.intersected(inside));
}

}  // namespace

bool thumbAvatarHasPicture(const std::optional<QString>& image) {
    return !thumbAvatarPixels(image, QSize(40, 40)).isNull();
}

void thumbAvatar(QPainter& painter, const QRectF& circle, const std::optional<QString>& image,
                 const ThumbAvatarFallback& fallback) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The pixels are asked for in device size: a circle of 40 on a screen with ratio 2 needs 80,
    // or the picture would look soft.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = thumbAvatarPixels(image, (circle.size() * ratio).toSize());
    QPainterPath round;
    round.addEllipse(circle);
    if (!picture.isNull()) {
        // Intersecting keeps a clip the caller has already set.
        painter.setClipPath(round, Qt::IntersectClip);
        // Fills the circle without distortion: a 200 × 100 picture in a circle of 40 is shown 80 ×
        // 40, centred, and the clip hides 20 on each side.
        const QSizeF shown = QSizeF(picture.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawPixmap(QRectF(circle.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), picture,
                           QRectF(picture.rect()));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF455A64));
        painter.drawPath(round);
        if (fallback.letter.isEmpty()) {
            drawThumbAvatarPerson(painter, circle);
        } else {
            painter.setPen(Qt::white);
            painter.setFont(kitFont(16, QFont::DemiBold));
            painter.drawText(circle, Qt::AlignCenter, fallback.letter);
        }
    }
    painter.restore();
}

}  // namespace vyk
