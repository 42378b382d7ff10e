#pragma once

// gzip as the legacy service takes it (RFC 1952).
#include <optional>

#include <QByteArray>

namespace vyk {

/// One gzip member: zlib level 6, 15 window bits, memory level 8, default
/// strategy.
QByteArray gzipEncode(const QByteArray& data);

/// The inflated bytes of a gzip stream; nullopt when it is not gzip, is cut
/// short or would inflate past `maxBytes`.
std::optional<QByteArray> gzipDecode(const QByteArray& data, qsizetype maxBytes);

}  // namespace vyk
