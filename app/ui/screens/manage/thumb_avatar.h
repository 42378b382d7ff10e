#pragma once

#include <optional>

#include <QRectF>
#include <QString>

class QPainter;

namespace vyk {

/// What a round thumbnail shows when its picture text holds no picture.
struct ThumbAvatarFallback {
    QString letter{};     ///< drawn in the middle; empty draws a person sign
};

/// The round thumbnail of a product or customer row, painted into `circle`:
/// the picture decoded from base64 `image`, covering the circle, when the
/// text is present and decodes; otherwise the fallback on a grey disc. Only
/// rows being painted decode, and ProductImageCache keeps their pixels.
void thumbAvatar(QPainter& painter, const QRectF& circle, const std::optional<QString>& image,
                 const ThumbAvatarFallback& fallback);

/// Whether `image` gives thumbAvatar a picture (present, not empty, base64
/// of a decodable picture).
bool thumbAvatarHasPicture(const std::optional<QString>& image);

}  // namespace vyk
