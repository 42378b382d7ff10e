/*
 * Supplies icon pixmaps by asset path, drawing some in code and loading the others from the
 * resources. A request first looks in the shared pixmap cache; on a miss the icon is painted or
 * loaded at device resolution and stored for the next paint. The drawing functions take a box in
 * logical pixels and derive their measures mainly from its width, with a minimum line thickness so
 * that small icons stay legible. Which paths are drawn in code is decided in one function and
 * which drawing they get in another, so the two must be kept in step.
 */
#include "ui/widgets/kit_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include "ui/widgets/kit_browse_icons.h"
#include "ui/widgets/kit_text.h"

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
    // Six keys, the five gaps between them and a margin of one key on either side make 13 equal
    // parts.
    const qreal key = body.width() / 13;
    for (int row = 0; row < 3; ++row) {
        // The rows hold 6, 5 and 0 keys: the third is left empty for the space bar, whose top at
        // 0.7 of the body is just where that row would start (0.16 + 2 * 0.27).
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
    // The insets are fractions of the width on all four sides, so the proportions are meant for a
    // box that is about square.
    const QRectF page = box.adjusted(w * 0.12, w * 0.16, -w * 0.12, -w * 0.1);
    p.setPen(QPen(QColor(0xCF, 0xCF, 0xCF), qMax<qreal>(1.2, w / 18)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(page, w * 0.08, w * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCF, 0xCF, 0xCF));
    p.drawRect(QRectF(page.left(), page.top(), page.width(), page.height() * 0.24));
    // The two binding tabs start 0.1 of the width above the page and reach 0.08 into the header
    // band, at equal distances from the page's sides.
    p.drawRect(QRectF(page.left() + page.width() * 0.22, box.top() + w * 0.06, w * 0.08, w * 0.18));
    p.drawRect(QRectF(page.right() - page.width() * 0.22 - w * 0.08, box.top() + w * 0.06, w * 0.08, w * 0.18));
    // Three days, the two gaps between them and a margin on either side make seven cells.
    const qreal cell = page.width() / 7;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(page.left() + cell * (1 + col * 2), page.top() + page.height() * (0.42 + row * 0.28),
                              cell, cell * 0.8));
}

// A padlock: a shackle over a rounded body with a keyhole.
void drawPadlock(QPainter& p, const QRectF& box) {
    // Heights are taken from the width too: the body ends at 0.9 of the width below the top, so a
    // box flatter than that would cut it off.
    const qreal w = box.width();
    const QColor light(0xEE, 0xEE, 0xEE);
    p.setPen(QPen(light, qMax<qreal>(2, w / 12), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF shackle(box.left() + w * 0.3, box.top() + w * 0.1, w * 0.4, w * 0.5);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
    // the upper half of the ellipse.
    p.drawArc(shackle, 0, 180 * 16);
    // The arc ends at the middle of its rectangle, 0.35 of the width down, and the body starts at
    // 0.45; the two straight legs close that gap. The body is painted afterwards and covers their
    // round ends.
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

// A banknote: a green note with a coin-like circle in its middle.
void drawPayByCash(QPainter& p, const QRectF& box) {
    const qreal w = box.width();
    const QRectF note = box.adjusted(w * 0.1, w * 0.26, -w * 0.1, -w * 0.26);
    p.setPen(QPen(QColor(0x1E, 0x6B, 0x34), qMax<qreal>(1.5, w / 30)));
    p.setBrush(QColor(0x5C, 0xB8, 0x5C));
    p.drawRoundedRect(note, w * 0.04, w * 0.04);
    p.setBrush(QColor(0xE8, 0xF5, 0xE0));
    p.drawEllipse(note.center(), note.height() * 0.3, note.height() * 0.3);
    // The size follows the note's height: in a 64x64 box the note is about 30.7 high, which gives
    // an 11 px letter inside a circle of radius 9.2. Below 6 px it shrinks no further.
    p.setFont(kitFont(qMax<qreal>(6, note.height() * 0.36), QFont::Bold));
    p.setPen(QColor(0x1E, 0x6B, 0x34));
    p.drawText(QRectF(note.center() - QPointF(note.height() * 0.3, note.height() * 0.3),
                      QSizeF(note.height() * 0.6, note.height() * 0.6)),
               Qt::AlignCenter, QStringLiteral("đ"));
}

// A ledger: a page with ruled lines and a pen across it.
void drawPayByLoan(QPainter& p, const QRectF& box) {
    const qreal w = box.width();
    const QRectF page = box.adjusted(w * 0.2, w * 0.12, -w * 0.24, -w * 0.12);
    p.setPen(QPen(QColor(0x8A, 0x6D, 0x3B), qMax<qreal>(1.5, w / 30)));
    p.setBrush(QColor(0xF5, 0xDE, 0xB3));
    p.drawRoundedRect(page, w * 0.03, w * 0.03);
    for (int i = 1; i <= 4; ++i) {
        // Dividing by 5.5 puts the four lines at about 18, 36, 55 and 73 percent of the page,
        // leaving its foot blank.
        const qreal y = page.top() + page.height() * i / 5.5;
        p.drawLine(QPointF(page.left() + w * 0.07, y), QPointF(page.right() - w * 0.07, y));
    }
    // Drawn last, so that the pen lies over the page and its lines.
    p.setPen(QPen(QColor(0x3B, 0x5B, 0x9A), qMax<qreal>(3, w / 12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(box.right() - w * 0.14, box.top() + w * 0.3), QPointF(page.center().x(), box.bottom() - w * 0.2));
}

// A card with a stripe and, for a bank card, a chip; `face` colours it apart.
void drawPayByCard(QPainter& p, const QRectF& box, const QColor& face, bool chip) {
    const qreal w = box.width();
    const QRectF card = box.adjusted(w * 0.08, w * 0.22, -w * 0.08, -w * 0.22);
    // The edge and the stripe are darker shades of `face`, so a new kind of card needs only one
    // colour.
    p.setPen(QPen(face.darker(160), qMax<qreal>(1.5, w / 30)));
    p.setBrush(face);
    p.drawRoundedRect(card, w * 0.06, w * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(face.darker(170));
    // In a square box the stripe starts below the rounded corners, so its plain rectangle stays
    // within the card's outline.
    p.drawRect(QRectF(card.left(), card.top() + card.height() * 0.2, card.width(), card.height() * 0.16));
    if (chip) {
        p.setBrush(QColor(0xE6, 0xC2, 0x5A));
        p.drawRoundedRect(QRectF(card.left() + card.width() * 0.1, card.top() + card.height() * 0.5,
                                 card.width() * 0.2, card.height() * 0.26),
                          w * 0.02, w * 0.02);
    }
    p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xC0));
    p.drawRect(QRectF(card.left() + card.width() * 0.45, card.top() + card.height() * 0.62, card.width() * 0.42,
                      card.height() * 0.08));
}

// A floppy disk: the body, its label and the shutter.
void drawSaveDisk(QPainter& p, const QRectF& box) {
    const qreal w = box.width();
    const QRectF body = box.adjusted(w * 0.14, w * 0.14, -w * 0.14, -w * 0.14);
    p.setPen(QPen(QColor(0xEE, 0xEE, 0xEE), qMax<qreal>(1.4, w / 14)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, w * 0.06, w * 0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    // The shutter hangs from the top edge, left of the middle; the label below starts at 0.55 of
    // the height, clear of the shutter's end at 0.3.
    p.drawRect(QRectF(body.left() + body.width() * 0.25, body.top(), body.width() * 0.45, body.height() * 0.3));
    p.drawRoundedRect(QRectF(body.left() + body.width() * 0.2, body.top() + body.height() * 0.55, body.width() * 0.6,
                             body.height() * 0.3),
                      w * 0.03, w * 0.03);
}

// Tells the icons drawn in code from those loaded as resources. A path added here also needs its
// own branch in drawKitIcon(), or it falls through to the last one and comes out as a bank card; a
// branch without an entry here is not reached.
bool kitDrawsIcon(const QString& assetPath) {
    if (assetPath == kSaveIconAsset) return true;
    return assetPath == kKeyboardIconAsset || assetPath == kCalendarIconAsset || assetPath == kLockIconAsset ||
           assetPath == kMinimizeIconAsset || assetPath == kPayByCashIconAsset || assetPath == kPayByLoanIconAsset ||
           assetPath == kPayByPrepaidIconAsset || assetPath == kPayByBankIconAsset || kitDrawsBrowseIcon(assetPath);
}

}  // namespace

namespace {

// Makes one icon without looking at the cache. `size` is in logical pixels and the pixmap holds
// `size` times `dpr`: 24x24 at a ratio of 1.5 gives 36x36 device pixels.
QPixmap drawKitIcon(const QString& assetPath, QSize size, qreal dpr) {
    if (!kitDrawsIcon(assetPath)) {
        QPixmap loaded(QStringLiteral(":/") + assetPath);
        if (loaded.isNull()) return loaded;
        // The aspect ratio is kept without padding, so a 64x32 image asked for at 24x24 comes back
        // as 24x12, whereas a drawn icon has the full size asked for.
        loaded = loaded.scaled(size * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        loaded.setDevicePixelRatio(dpr);
        return loaded;
    }
    QPixmap pixmap(size * dpr);
    // Set before the painter is opened, so that the drawing functions work in logical pixels and
    // need not know the ratio.
    pixmap.setDevicePixelRatio(dpr);
    // A new pixmap has undefined contents; without this the parts left unpainted could show
    // garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(size));
    // The browse icons get the first try; when none matches, the chain below compares the path
    // with the kit's own assets.
    if (drawKitBrowseIcon(painter, box, assetPath)) {
        // drawn
    } else if (assetPath == kKeyboardIconAsset)
        drawKeyboard(painter, box);
    else if (assetPath == kCalendarIconAsset)
        drawCalendar(painter, box);
    else if (assetPath == kLockIconAsset)
        drawPadlock(painter, box);
    else if (assetPath == kMinimizeIconAsset)
        drawMinimize(painter, box);
    else if (assetPath == kPayByCashIconAsset)
        drawPayByCash(painter, box);
    else if (assetPath == kPayByLoanIconAsset)
        drawPayByLoan(painter, box);
    else if (assetPath == kPayByPrepaidIconAsset)
        drawPayByCard(painter, box, QColor(0xE0, 0x8A, 0x2E), false);
    else if (assetPath == kSaveIconAsset)
        drawSaveDisk(painter, box);
    else
        drawPayByCard(painter, box, QColor(0x2E, 0x6F, 0xC0), true);
    return pixmap;
}

}  // namespace

QPixmap kitIcon(const QString& assetPath, QSize size, qreal dpr) {
    // Buttons ask at every paint: an icon is drawn once per asset, size and
    // ratio, then shared.
    const QString key =
        QStringLiteral("vyk-kit-icon:%1:%2x%3@%4").arg(assetPath).arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap cached;
    // The cache may drop entries when it is full; the icon is then simply made again.
    if (QPixmapCache::find(key, &cached)) return cached;
    QPixmap made = drawKitIcon(assetPath, size, dpr);
    // A null pixmap is not stored, so a path that could not be loaded is tried again at the next
    // request.
    if (!made.isNull()) QPixmapCache::insert(key, made);
    return made;
}

}  // namespace vyk
