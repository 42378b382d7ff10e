/*
 * Decodes a picture under a memory bound and re-encodes it only when a side exceeds 480 pixels;
 * otherwise the original bytes, or nullopt, come back.
 */
#include "data/images/shrink_product_image.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace vyk {
namespace {

constexpr int kLongSide = 480;
constexpr qsizetype kUndecodableKeepLimit = 2 * 1024 * 1024;
// A picture that would decode to more than this many bytes is treated as
// undecodable, so a small hostile file cannot claim gigabytes.
constexpr qint64 kDecodedByteLimit = 128LL * 1024 * 1024;

std::optional<QImage> decodeBounded(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // The reported size is checked before the pixels are decoded, at 4 bytes a pixel: 8000 x 5000
    // gives 160,000,000, over the limit of 134,217,728. qint64 keeps the product from overflowing
    // int.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > kDecodedByteLimit) return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

std::optional<QByteArray> shrinkProductImage(const QByteArray& bytes) {
    const std::optional<QImage> image = decodeBounded(bytes);
    if (!image) {
        if (bytes.size() <= kUndecodableKeepLimit) return bytes;
        return std::nullopt;
    }
    if (image->width() <= kLongSide && image->height() <= kLongSide) return bytes;
    // The longer side becomes 480 and the other follows in proportion: 1200 x 800 gives 480 x 320,
    // 800 x 1200 gives 320 x 480.
    const QImage shrunk = image->width() < image->height() ? image->scaledToHeight(kLongSide, Qt::SmoothTransformation)
                                                           : image->scaledToWidth(kLongSide, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    // JPEG has no alpha channel.
    if (!writer.write(shrunk.convertToFormat(QImage::Format_RGB32))) return std::nullopt;
    return out;
}

}  // namespace vyk
