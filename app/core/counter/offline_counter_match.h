#pragma once

#include <variant>

#include "domain/counter/counter_operator.h"

namespace vyk {

/// The PIN or card belongs to this person: open the counter.
struct OfflineMatched {
    CounterOperator counterOperator;
    bool operator==(const OfflineMatched&) const = default;
};
/// The PIN is the person's temporary one; a new PIN needs the server.
struct OfflineTempPinNeedsNetwork {
    bool operator==(const OfflineTempPinNeedsNetwork&) const = default;
};
/// Nobody has this PIN or card.
struct OfflineNoMatch {
    bool operator==(const OfflineNoMatch&) const = default;
};
/// No bundle, or it is past its expiry.
struct OfflineBundleExpired {
    bool operator==(const OfflineBundleExpired&) const = default;
};

using OfflineCounterMatch =
    std::variant<OfflineMatched, OfflineTempPinNeedsNetwork, OfflineNoMatch, OfflineBundleExpired>;

}  // namespace vyk
