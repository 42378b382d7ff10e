#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

namespace vyk {

/// A vertical gradient: its first colour at the top edge, its second at the
/// bottom edge of whatever box it fills.
struct V1Gradient {
    QColor top;
    QColor bottom;

    QLinearGradient over(const QRectF& box) const;
    bool operator==(const V1Gradient&) const = default;
};

/// The named gradients of the dark control kit, shared by every screen.
namespace pos_palette {
const V1Gradient& kDialogBtnGradient();
const V1Gradient& kDeleteGradient();
const V1Gradient& kPayNormalGradient();
const V1Gradient& kPayGradient();
const V1Gradient& kSaveGradient();
const V1Gradient& kBottomBarGradient();
const V1Gradient& kRestBtnGradient();
const V1Gradient& kRestDeleteGradient();
const V1Gradient& kRestPrintGradient();
const V1Gradient& kKitchenGradient();
}  // namespace pos_palette

/// Colours the kit uses in more than one control.
namespace kit_colors {
inline constexpr QRgb kFocusRing = 0xFFF9D134;  ///< keyboard focus ring, the kit's highlight yellow
inline constexpr QRgb kFieldFill = 0xFF3A3A3A;
inline constexpr QRgb kFieldText = 0xFFF0F0F0;
inline constexpr QRgb kPanel = 0xFF232323;
inline constexpr QRgb kFrame = 0xFF7F7F7F;
inline constexpr QRgb kError = 0xFFFF6B5A;
}  // namespace kit_colors

}  // namespace vyk
