#pragma once

namespace vyk {

/// Binds the sale screens' hooks for the dialogs this library has: the
/// invoice and order lookups, the product and customer editors, the group
/// name prompt, printer sharing, booking and arranging tables, support,
/// version, statistics, sync configuration and the back office. Run once at
/// start, before the first container reads the hooks.
void installSaleScreenNeighbourDialogs();

}  // namespace vyk
