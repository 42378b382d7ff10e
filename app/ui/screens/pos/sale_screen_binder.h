#pragma once

namespace vyk {

/// Installs the binding table of the sale screens: for each screen kind
/// (normal, tile, restaurant) the customer picker with its "Add new", the
/// line fields and note tags of the line dialogs, the return's customer
/// check and the Return action. Run once at start.
void installSaleScreenBindings();

}  // namespace vyk
