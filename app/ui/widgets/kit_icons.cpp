#include "ui/widgets/kit_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace vyk {

namespace {

// A keyboard: a rounded body with three rows of keys and a space bar.
void drawKeyboard(QPainter& p, const QRectF& box) {
    const qreal w = box.width();
    const QRectF body(box.left() + w * 0.06, box.top() + box.height() * 0.24, w * 0.88, box.height() * 0.52);
    p.setPen(QPen(QColor(0xEE, 0xEE, 0xEE), qMax<qreal>(1.5, w / 28)));
    p.setBrush(QColor(0x2A, 0x2A, 0x2A));
    p.drawRoundedRect(body, w * 0.06, w * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    const qreal key = body.width() / 13;
    for (int row = 0; row < 3; ++row) {
        const int count = row == 2 ? 0 : 6 - row;
        const qreal y = body.top() + body.height() * (0.16 + row * 0.27);
        const qreal start = body.left() + key * (1 + row * 0.5);
        for (int i = 0; i < count; ++i) p.drawRect(QRectF(start + i * key * 2, y, key, key * 0.8));
    }
    p.drawRect(
        QRectF(body.left() + body.width() * 0.28, body.top() + body.height() * 0.7, body.width() * 0.44, key * 0.8));
}

// A calendar page: a frame, a header band and a grid of days.
void drawCalendar(QPainter& p, const QRectF& box) {
    const qreal w = box.width();
    const QRectF page = box.adjusted(w * 0.12, w * 0.16, -w * 0.12, -w * 0.1);
    p.setPen(QPen(QColor(0xCF, 0xCF, 0xCF), qMax<qreal>(1.2, w / 18)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(page, w * 0.08, w * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xCF, 0xCF));
    p.drawRect(QRectF(page.left(), page.top(), page.width(), page.height() * 0.24));
    p.drawRect(QRectF(page.left() + page.width() * 0.22, box.top() + w * 0.06, w * 0.08, w * 0.18));
    p.drawRect(QRectF(page.right() - page.width() * 0.22 - w * 0.08, box.top() + w * 0.06, w * 0.08, w * 0.18));
    const qreal cell = page.width() / 7;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(page.left() + cell * (1 + col * 2), page.top() + page.height() * (0.42 + row * 0.28),
                              cell, cell * 0.8));
}

// A padlock: a shackle over a rounded body with a keyhole.
void drawPadlock(QPainter& p, const QRectF& box) {
    const qreal w = box.width();
    const QColor light(0xEE, 0xEE, 0xEE);
    p.setPen(QPen(light, qMax<qreal>(2, w / 12), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(box.left() + w * 0.3, box.top() + w * 0.1, w * 0.4, w * 0.5);
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), box.top() + w * 0.45));
    p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), box.top() + w * 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRoundedRect(QRectF(box.left() + w * 0.18, box.top() + w * 0.45, w * 0.64, w * 0.45), w * 0.06, w * 0.06);
    p.setBrush(QColor(0x2A, 0x2A, 0x2A));
    p.drawEllipse(QPointF(box.center().x(), box.top() + w * 0.64), w * 0.06, w * 0.06);
}

// A window going down to the taskbar: a frame with a bar at its foot.
void drawMinimize(QPainter& p, const QRectF& box) {
    const qreal w = box.width();
    const QColor light(0xEE, 0xEE, 0xEE);
    p.setPen(QPen(light, qMax<qreal>(1.8, w / 16)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(box.left() + w * 0.12, box.top() + w * 0.16, w * 0.76, w * 0.56), w * 0.05, w * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRect(QRectF(box.left() + w * 0.3, box.top() + w * 0.78, w * 0.4, w * 0.08));
}

}  // namespace

QPixmap kitIcon(const QString& assetPath, QSize size, qreal dpr) {
    const bool drawn = assetPath == kKeyboardIconAsset || assetPath == kCalendarIconAsset ||
                       assetPath == kLockIconAsset || assetPath == kMinimizeIconAsset;
    if (!drawn) {
        QPixmap loaded(QStringLiteral(":/") + assetPath);
        if (loaded.isNull()) return loaded;
        loaded = loaded.scaled(size * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        loaded.setDevicePixelRatio(dpr);
        return loaded;
    }
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(size));
    if (assetPath == kKeyboardIconAsset)
        drawKeyboard(painter, box);
    else if (assetPath == kCalendarIconAsset)
        drawCalendar(painter, box);
    else if (assetPath == kLockIconAsset)
        drawPadlock(painter, box);
    else
        drawMinimize(painter, box);
    return pixmap;
}

}  // namespace vyk
