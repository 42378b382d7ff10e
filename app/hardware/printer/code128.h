#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace vyk {

/// Code 128 bar patterns: code set B for printable ASCII, code set C for
/// runs of digits. Each module is one unit wide; true is a bar.
class Code128 {
public:
    /// The modules of `text` (start, data, check symbol, stop, final bar);
    /// none when a character is outside printable ASCII (32-126) or the
    /// text is empty.
    static std::optional<std::vector<bool>> modules(const QString& text);

    /// The stand-in drawn when the text cannot be encoded: 1 0 1 0 1 1 0 0,
    /// then for each UTF-16 code unit its low eight bits from the highest as
    /// bit, bit, inverted bit, then a 0, and 1 1 0 1 0 1 at the end.
    static std::vector<bool> fallbackPatternUnits(const QString& text);
};

}  // namespace vyk
