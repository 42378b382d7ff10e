#pragma once

#include <QByteArray>
#include <optional>

namespace vyk {

/// A picture larger than 480 pixels on a side shrunk to 480 on its longer side
/// as a quality-80 JPEG; a smaller one as it came; an undecodable body as it
/// came up to 2 MiB, else nothing. Pure: safe on a worker thread.
std::optional<QByteArray> shrinkProductImage(const QByteArray& bytes);

}  // namespace vyk
