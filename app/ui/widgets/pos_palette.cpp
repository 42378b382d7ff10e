#include "ui/widgets/pos_palette.h"

namespace vyk {

QLinearGradient V1Gradient::over(const QRectF& box) const {
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

namespace pos_palette {
namespace {
// Built once at first use and shared.
V1Gradient _vertical(QRgb top, QRgb bottom) {
    return V1Gradient{QColor::fromRgba(top), QColor::fromRgba(bottom)};
}
}  // namespace

#define VYK_GRADIENT(name, top, bottom)                            \
    const V1Gradient& name() {                                     \
        static const V1Gradient gradient = _vertical(top, bottom); \
        return gradient;                                           \
    }

VYK_GRADIENT(kDialogBtnGradient, 0xFF2D2D2D, 0xFF000000)
VYK_GRADIENT(kDeleteGradient, 0xFF9F3B19, 0xFF6E1F10)
VYK_GRADIENT(kPayNormalGradient, 0xFF199C09, 0xFF097706)
VYK_GRADIENT(kPayGradient, 0xFFFBDC5D, 0xFFC2A009)
VYK_GRADIENT(kSaveGradient, 0xFF4C9720, 0xFF105F03)
VYK_GRADIENT(kBottomBarGradient, 0xFF464646, 0xFF232323)
VYK_GRADIENT(kRestBtnGradient, 0xFF363636, 0xFF1C1C1C)
VYK_GRADIENT(kRestDeleteGradient, 0xFF9D3915, 0xFF732010)
VYK_GRADIENT(kRestPrintGradient, 0xFF4C951F, 0xFF146604)
VYK_GRADIENT(kKitchenGradient, 0xFFD9D9D9, 0xFF767676)

#undef VYK_GRADIENT
}  // namespace pos_palette

}  // namespace vyk
