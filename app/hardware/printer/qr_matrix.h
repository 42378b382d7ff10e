#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

namespace vyk {

/// A QR symbol's modules (model 2, error correction M, smallest version
/// that holds the data), without the quiet zone.
struct QrMatrix {
    int size = 0;               ///< modules per side
    std::vector<bool> modules;  ///< row by row, true is dark

    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y) * size + x]; }

    /// The symbol of `data` as 8-bit bytes; none when it does not fit in a QR code.
    static std::optional<QrMatrix> encode(const QByteArray& data);
};

}  // namespace vyk
