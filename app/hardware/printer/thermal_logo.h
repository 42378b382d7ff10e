#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <optional>

namespace vyk {

/// The store logo on thermal receipts: loaded once per URL and kept for the
/// process, refreshed behind later prints, and converted once to a black and
/// white PNG at most 220 pixels wide.
class ThermalLogo {
public:
    /// Images larger than this are refused before they are decoded.
    static constexpr qint64 kMaxPixels = 16'000'000;
    static constexpr int kMaxWidth = 220;

    /// The logo to print: the given bytes, else the cached bytes of `url`
    /// (refreshed in the background), else the bytes fetched now; converted
    /// for thermal paper. None when there is no logo.
    static QCoro::Task<std::optional<QByteArray>> prepare(std::optional<QByteArray> bytes, QString url);

    /// Decodes, narrows to kMaxWidth, puts transparent pixels on white and
    /// thresholds at luma 170; PNG out. The bytes unchanged when that fails.
    static QByteArray normalizeForThermal(const QByteArray& bytes);

    /// The first frame, or none (logged) for bytes that are empty, not an
    /// image, or larger than kMaxPixels.
    static std::optional<QImage> decode(const QByteArray& bytes);

    /// Forgets the cached logos and the converted one (tests).
    static void clearCache();
};

}  // namespace vyk
