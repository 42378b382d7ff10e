/*
 * Encodes bytes into a QR module grid through libqrencode.
 */
#include "hardware/printer/qr_matrix.h"

#include <qrencode.h>

#include <memory>

namespace vyk {

std::optional<QrMatrix> QrMatrix::encode(const QByteArray& data) {
    if (data.isEmpty()) return std::nullopt;
    // Version 0 lets the library choose the size; the deleter frees the symbol on every return.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code) return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.modules.resize(static_cast<std::size_t>(code->width) * code->width);
    // Only the lowest bit holds the colour; the others flag the module's role.
    for (std::size_t i = 0; i < matrix.modules.size(); ++i) matrix.modules[i] = code->data[i] & 1;
    return matrix;
}

}  // namespace vyk
