// RestaurantScreenState: the kitchen claim a Send stores before it prints.

#include "application/restaurant/restaurant_screen_state.h"

#include <algorithm>

#include "application/restaurant/kitchen_claims.h"
#include "application/restaurant/table_order_writer.h"
#include "domain/log.h"

namespace vyk {

namespace {

/// How often a claim is made again on a version another terminal saved
/// meanwhile (its own claim, most often) before the Send gives up.
constexpr int kClaimTries = 4;

bool holdsClaim(const SaleDocument& order, const QString& id) {
    return std::any_of(order.kitchenClaims.begin(), order.kitchenClaims.end(),
                       [&](const KitchenClaim& claim) { return claim.id == id; });
}

}  // namespace

QCoro::Task<std::optional<RestaurantScreenState::ClaimedSend>> RestaurantScreenState::claimKitchenChanges() {
    const auto alive = _alive;
    const QString terminal = _writer->kitchenClaimTerminal();
    for (int attempt = 0; attempt < kClaimTries; ++attempt) {
        if (!_order) co_return std::nullopt;
        const DateTime at = now();
        SaleDocument printable = KitchenClaims::printable(*_order, terminal, at);
        const std::optional<KitchenClaim> claim = KitchenClaims::claimOf(printable, terminal, at);
        if (!claim) co_return ClaimedSend{std::move(printable)};
        // Stored through the screen's own save, so its copy stays the
        // stored version; a refusal adopts the version that refused it.
        const std::uint64_t serial = _serial;
        KitchenClaims::stake(*_order, *claim, at);
        emit changed();
        co_await persist();
        if (!*alive) co_return std::nullopt;
        if (serial != _serial || !_order || !holdsClaim(*_order, claim->id)) continue;
        if (unsaved()) {
            // The serving terminal is out of reach: nobody else can claim
            // it either. Printed as it is; the edit waiting to be stored
            // goes without the claim, and the marks take it off a version
            // that got it all the same (an answer lost on the way).
            KitchenClaims::release(*_order, claim->id);
            persist();  // not awaited: the writer keeps the edit until stored
        }
        KitchenClaims::stake(printable, *claim, at);
        co_return ClaimedSend{std::move(printable), claim->id};
    }
    log::warn(QStringLiteral("sale"), QStringLiteral("kitchen changes not claimed"),
              QStringLiteral("the order kept changing"));
    co_return std::nullopt;
}

void RestaurantScreenState::releaseKitchenClaim(const QString& claimId) {
    if (!_order || !KitchenClaims::release(*_order, claimId)) return;
    emit changed();
    persist();  // not awaited: the chain stores it in its turn
}

}  // namespace vyk
