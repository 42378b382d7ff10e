/*
 * Edits the claim list carried by an order document, in memory; storing the order is left to the
 * caller. A Send's steps build on each other: the lines held by other terminals are stripped, the
 * changes left become a claim, and that claim is staked on the order. It later comes off by its
 * id, and the same age test decides for filtering and staking alike.
 */
#include "application/restaurant/kitchen_claims.h"

#include <algorithm>
#include <exception>
#include <set>

#include <QUuid>

#include "data/local/pos_database.h"
#include "domain/exception_text.h"
#include "domain/ids.h"
#include "domain/log.h"
#include "hardware/printer/kitchen_print_service.h"

namespace vyk {

namespace {

const QString kTerminalKey = QStringLiteral("restaurant.kitchenClaims.terminal");
const QString kClaimsLog = QStringLiteral("sale");

std::int64_t lifetimeMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(KitchenClaims::kLifetime).count();
}

bool expired(const KitchenClaim& claim, const DateTime& now) {
    const std::int64_t age = now.microsecondsSince(claim.claimedAt);
    // The limit applies both ways: a claim made at 12:00 is live only between 11:55 and 12:05,
    // both ends excluded. Without the second test, a claim dated far ahead would hold its lines
    // until the clock caught up.
    return age >= lifetimeMicros() || age <= -lifetimeMicros();
}

}  // namespace

bool KitchenClaims::holds(const KitchenClaim& claim, const QString& terminal, const DateTime& now) {
    return claim.terminal != terminal && !expired(claim, now);
}

SaleDocument KitchenClaims::printable(const SaleDocument& order, const QString& terminal, const DateTime& now) {
    SaleDocument result = order;
    std::set<QString> held;
    for (const KitchenClaim& claim : order.kitchenClaims) {
        if (!holds(claim, terminal, now)) continue;
        // Lines are held by id whatever quantity was claimed, so units added to a line after the
        // claim wait too.
        for (const auto& [lineId, quantity] : claim.lines) held.insert(lineId);
    }
    if (held.empty()) return result;
    const auto claimed = [&](const SaleLine& line) { return held.contains(line.id); };
    std::erase_if(result.details, claimed);
    std::erase_if(result.kitchenCancelled, claimed);
    return result;
}

std::optional<KitchenClaim> KitchenClaims::claimOf(const SaleDocument& printable, const QString& terminal,
                                                   const DateTime& now) {
    KitchenClaim claim{.id = genNextId(QStringLiteral("KC")), .terminal = terminal, .claimedAt = now};
    for (const KitchenChange& change : KitchenPrintService::pendingChanges(printable)) {
        if (change.line.id.isEmpty()) continue;
        claim.lines.insert(change.line.id, change.removed ? QStringLiteral("0") : change.line.quantity.toString());
    }
    if (claim.lines.isEmpty()) return std::nullopt;
    return claim;
}

void KitchenClaims::stake(SaleDocument& order, const KitchenClaim& claim, const DateTime& now) {
    std::erase_if(order.kitchenClaims, [&](const KitchenClaim& each) {
        // Matching the id as well keeps a claim staked twice from being listed twice.
        return each.terminal == claim.terminal || each.id == claim.id || expired(each, now);
    });
    order.kitchenClaims.push_back(claim);
}

bool KitchenClaims::release(SaleDocument& order, const QString& id) {
    return std::erase_if(order.kitchenClaims, [&](const KitchenClaim& claim) { return claim.id == id; }) > 0;
}

bool KitchenClaims::releaseEnded(SaleDocument& order, const SaleDocument& before, const SaleDocument& printed) {
    if (before.kitchenClaims.empty() || order.kitchenClaims.empty()) return false;
    const auto heldBy = [](const SaleDocument& document, const QString& id) {
        return std::any_of(document.kitchenClaims.begin(), document.kitchenClaims.end(),
                           [&](const KitchenClaim& claim) { return claim.id == id; });
    };
    return std::erase_if(order.kitchenClaims, [&](const KitchenClaim& claim) {
               // A claim missing from the order sent to print stays: with A in `before`, none in
               // `printed` and A and B in `order`, only A leaves.
               return heldBy(before, claim.id) && !heldBy(printed, claim.id);
           }) > 0;
}

QString KitchenClaims::terminalOf(db::PosDatabase& database) {
    try {
        if (const std::optional<QString> kept = database.getSetting(kTerminalKey); kept && !kept->isEmpty())
            return *kept;
        const QString made = newTerminal();
        database.setSetting(kTerminalKey, made);
        return made;
    } catch (const std::exception& error) {
        log::warn(kClaimsLog, QStringLiteral("kitchen claim terminal id not kept"), describeError(error));
        // Each failed call gives a different id, so claims staked under an earlier one count as
        // another terminal's until they expire.
        return newTerminal();
    }
}

QString KitchenClaims::newTerminal() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace vyk
