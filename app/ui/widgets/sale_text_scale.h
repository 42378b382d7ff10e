#pragma once

#include <optional>

class QWidget;

namespace vyk {

/// The system text scale for `widget`: its screen's logical DPI / 96 (1.0 on
/// most desktops), or the value set by setSystemTextScale. Qt Widgets has no
/// text scale of its own.
double systemTextScale(const QWidget* widget);

/// Replaces the system text scale for the whole process (tests, settings);
/// nullopt goes back to the screen's.
void setSystemTextScale(std::optional<double> scale);

/// Largest text scale the sale screens honour.
inline constexpr double kMaxSaleTextScale = 23.0 / 17.0;

/// The system text scale capped at 23/17; smaller scales pass unchanged.
double saleTextScaler(const QWidget* widget);

/// Laid-out height of `lines` lines of text ("Ag") at `pixelSize`, under
/// `textScale` or, without one, the sale text scale of `widget`.
double saleTextLinesHeight(const QWidget* widget, double pixelSize, int lines = 2,
                           std::optional<double> textScale = std::nullopt);

/// Height of a one-line 14 px row: max(19, ceil(H1 + 19 − H0)), H1 the line
/// under the widget's own text scale, H0 unscaled.
double saleScaledRowHeight(const QWidget* widget);

/// Height of a product tile's name row: max(45, ceil(L + 5)), L two lines of
/// 14 px text under the sale text scale.
double productTileNameRowHeight(const QWidget* widget);

}  // namespace vyk
