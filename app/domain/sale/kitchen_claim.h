#pragma once

#include <QString>

#include "domain/date_time.h"
#include "domain/sale/ordered_text_map.h"

namespace vyk {

/// A terminal's note on a shared table order that it is printing some of its
/// kitchen changes: stored with the order before the tickets print, so the
/// other terminals' Sends leave those lines to it, and taken off with the
/// marks of that print.
struct KitchenClaim {
    QString id{};        ///< this claim, among the order's
    QString terminal{};  ///< the claiming terminal's own id (no secret)
    DateTime claimedAt{};
    /// By line id (of `details`, or of `kitchenCancelled` for a cancellation):
    /// the quantity the kitchen holds of the line once the print is through,
    /// as decimal text ("0" for a cancellation).
    OrderedTextMap lines{};

    bool operator==(const KitchenClaim&) const = default;
};

}  // namespace vyk
