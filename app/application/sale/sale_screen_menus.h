#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <vector>

#include "application/sale/gear_menu_entries.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/quick_access_groups.h"

namespace vyk {

/// Where a sale screen sends the user: `go` replaces the screen, `push`
/// opens a route over it. A missing one goes nowhere.
struct SaleScreenRoutes {
    std::function<void(const QString&)> go;
    std::function<void(const QString&)> push;

    void goTo(const QString& location) const {
        if (go) go(location);
    }
    void pushTo(const QString& location) const {
        if (push) push(location);
    }
};

/// The gear menu and quick access of every sale screen (normal, tile and
/// restaurant) over the sale services they share: the entries for the
/// session, rights and parameters now, and what a chosen one runs.
class SaleScreenMenus {
public:
    SaleScreenMenus(NormalSaleState::Dependencies services, SaleScreenRoutes routes)
        : _services(std::move(services)), _routes(std::move(routes)) {}

    std::vector<GearMenuEntry> gearEntries(GearMenuKind kind) const;
    QCoro::Task<void> runGear(GearMenuKind kind, QString value, SaleScreenHost& host) const;

    /// The dialog's groups for `inputs`' host kind (and split table), with
    /// the store's parameters and the user's rights filled in.
    std::vector<QuickAccessGroup> quickAccessGroups(QuickAccessInputs inputs) const;
    /// What the entries run, less the host's own actions (look-ups, return,
    /// split table), which the caller adds.
    QuickAccessServices quickAccessServices() const;

    const SaleScreenRoutes& routes() const { return _routes; }

private:
    std::shared_ptr<SaleScreenNeighbours> neighbours() const;

    NormalSaleState::Dependencies _services;
    SaleScreenRoutes _routes;
};

}  // namespace vyk
