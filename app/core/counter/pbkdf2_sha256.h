#pragma once

#include <QByteArray>

namespace vyk {

/// PBKDF2 with HMAC-SHA256, the first 32-byte block only (a derived key of
/// 32 bytes). Throws std::invalid_argument ("iterations: must be >= 1") for a
/// count below 1. Keeps no state between calls: safe on any thread.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);

}  // namespace vyk
