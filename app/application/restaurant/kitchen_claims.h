#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "domain/date_time.h"
#include "domain/sale/kitchen_claim.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The kitchen claims of a shared table order: a Send stores what it is
/// about to print as a claim, with an ordinary version-checked save, before
/// its tickets print; the other terminals' Sends leave the claimed lines to
/// it, so two terminals never print one change. The print's marks take the
/// claim off again (a print that failed, its own save).
class KitchenClaims {
public:
    /// How long a claim keeps the other terminals off its lines: well above
    /// the time a print may take with every time-out. One older than that is
    /// taken for a print that never ended (its terminal stopped and not
    /// back): the others print its lines, so no dish waits for ever.
    static constexpr std::chrono::minutes kLifetime{5};

    /// Whether `claim` keeps `terminal` off its lines at `now`: another
    /// terminal's, and not expired (nor dated far ahead by a wrong clock).
    static bool holds(const KitchenClaim& claim, const QString& terminal, const DateTime& now);
    /// The order as `terminal` may print it at `now`: without the lines (and
    /// cancellations) that other terminals' live claims hold.
    static SaleDocument printable(const SaleDocument& order, const QString& terminal, const DateTime& now);
    /// A new claim of every change pending in `printable`; none when nothing is.
    static std::optional<KitchenClaim> claimOf(const SaleDocument& printable, const QString& terminal,
                                               const DateTime& now);
    /// Puts `claim` on `order`. The claiming terminal's earlier claims leave
    /// (this Send prints their lines again), and so do expired ones.
    static void stake(SaleDocument& order, const KitchenClaim& claim, const DateTime& now);
    /// Takes the claim `id` off `order`; true when it held it.
    static bool release(SaleDocument& order, const QString& id);
    /// Takes off `order` the claims that a print's marks ended: those the
    /// order sent to the printers (`before`) held and the marked one
    /// (`printed`) does not. True when it changed.
    static bool releaseEnded(SaleDocument& order, const SaleDocument& before, const SaleDocument& printed);

    /// This terminal's id in its claims, kept in its database so a restart
    /// knows its own claims; a new one when it cannot be kept.
    static QString terminalOf(db::PosDatabase& database);
    /// A new id, for a terminal that keeps nothing.
    static QString newTerminal();
};

}  // namespace vyk
