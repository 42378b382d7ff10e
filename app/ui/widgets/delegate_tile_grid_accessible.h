#pragma once

namespace vyk {

/// Lets assistive tools read a delegate tile grid as a list of buttons, one
/// a tile, each named by its row's accessible text (its display text when
/// the model gives none). Installed once, by the first grid made.
void installDelegateTileGridAccessibility();

}  // namespace vyk
