#include "ui/screens/restaurant/tile_picture_cache.h"

#include <QPaintEngine>
#include <QPainter>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "ui/widgets/painted_text_probe.h"

namespace vyk {

namespace {

/// Room for the pictures of every tile of a few screens (a tile is 40 to 90 KiB).
constexpr qsizetype kTilePictureBudgetKiB = 24 * 1024;

// Set, every tile is drawn: pictures of screens can be compared with and without copies.
const bool g_tilePicturesOff = qEnvironmentVariableIsSet("VYK_DRAW_EVERY_TILE");
int g_tilePictureCopies = 0;
int g_tilePicturesDrawn = 0;

/// The image the painter draws into, when it draws into one whose pixels
/// can be read and written as they are.
QImage* tilePictureTarget(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied: break;
        default: return nullptr;
    }
    return image->devicePixelRatio() == 1.0 ? image : nullptr;
}

/// The one opaque colour on the rim of `area` (device pixels) of `image`, as
/// stored; none when the rim is not even.
std::optional<quint32> tilePictureGround(const QImage& image, const QRect& area) {
    if (!image.rect().contains(area)) return std::nullopt;
    const auto at = [&image](int x, int y) { return reinterpret_cast<const quint32*>(image.constScanLine(y))[x]; };
    const int midX = area.center().x();
    const int midY = area.center().y();
    const std::array<QPoint, 8> rim{area.topLeft(),     QPoint(midX, area.top()),    area.topRight(),
                                    QPoint(area.right(), midY), area.bottomRight(), QPoint(midX, area.bottom()),
                                    area.bottomLeft(),  QPoint(area.left(), midY)};
    const quint32 ground = at(rim[0].x(), rim[0].y());
    if (image.format() != QImage::Format_RGB32 && qAlpha(ground) != 255) return std::nullopt;
    for (const QPoint& point : rim) {
        if (at(point.x(), point.y()) != ground) return std::nullopt;
    }
    return ground;
}

}  // namespace

QCache<QString, QImage>& TilePictureCache::store() {
    static QCache<QString, QImage> pictures(kTilePictureBudgetKiB);
    return pictures;
}

void TilePictureCache::paint(QPainter& painter, const QRect& box, int overhang, const QRect& view, const QString& key,
                             const std::function<void(QPainter&)>& draw) {
    const QRect area = box.adjusted(-overhang, -overhang, overhang, overhang);
    const QTransform& transform = painter.deviceTransform();
    QImage* target = tilePictureTarget(painter);
    // Only the part in view shows: its rim tells the ground.
    const QRect shown = area & view;
    const bool copyable = target && !g_tilePicturesOff && !PaintedTextProbe::installed() && !shown.isEmpty() &&
                          transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
                          transform.dy() == std::floor(transform.dy()) && painter.opacity() == 1.0 &&
                          painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const QRect onTarget = shown.translated(int(transform.dx()), int(transform.dy()));
    const std::optional<quint32> ground = copyable ? tilePictureGround(*target, onTarget) : std::nullopt;
    if (!ground) {
        draw(painter);
        return;
    }
    const QString name = key + QStringLiteral("|%1|%2x%3|%4")
                                   .arg(*ground, 8, 16, QLatin1Char('0'))
                                   .arg(area.width())
                                   .arg(area.height())
                                   .arg(int(target->format()));
    if (const QImage* picture = store().object(name)) {
        ++g_tilePictureCopies;
        painter.drawImage(area.topLeft(), *picture);
        return;
    }
    auto picture = std::make_unique<QImage>(area.size(), target->format());
    picture->setDotsPerMeterX(target->dotsPerMeterX());
    picture->setDotsPerMeterY(target->dotsPerMeterY());
    picture->fill(uint(*ground));
    {
        // The tile's painter starts as the view's did.
        QPainter inner(picture.get());
        inner.setRenderHints(painter.renderHints());
        inner.setFont(painter.font());
        inner.setPen(painter.pen());
        inner.setBrush(painter.brush());
        inner.setLayoutDirection(painter.layoutDirection());
        inner.translate(-area.topLeft());
        draw(inner);
    }
    ++g_tilePicturesDrawn;
    painter.drawImage(area.topLeft(), *picture);
    const qsizetype cost = std::max<qsizetype>(1, picture->sizeInBytes() / 1024);
    store().insert(name, picture.release(), cost);
}

int TilePictureCache::copies() { return g_tilePictureCopies; }

int TilePictureCache::pictures() { return g_tilePicturesDrawn; }

void TilePictureCache::clear() { store().clear(); }

}  // namespace vyk
