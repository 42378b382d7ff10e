#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/permissions.h"
#include "core/session.h"
#include "domain/params/system_params.h"

namespace vyk {

class SaleScreenHost;
struct SaleScreenNeighbours;

/// Which gear menu: the normal sale screen's own, or the one of the quick
/// sale and restaurant screens.
enum class GearMenuKind { normalSale, pos };

/// One row of a gear menu: the store header, a divider or an entry with its
/// value. An entry whose dialog no one provides yet is shown disabled.
struct GearMenuEntry {
    enum class Kind { header, divider, entry };
    Kind kind = Kind::entry;
    QString label{};
    QString value{};
    bool enabled = true;
};

/// The rows of a gear menu, top to bottom, in the current language.
/// `params`: the store's parameters, none while they load.
/// `can`: the user's rights; given, the pos menu offers the manage hub
/// ("manageData", opening "/manage") to a user who may manage one of its areas.
std::vector<GearMenuEntry> gearMenuEntries(GearMenuKind kind, const std::optional<Session>& session,
                                           const std::optional<SystemParams>& params,
                                           const SaleScreenNeighbours& neighbours,
                                           const std::function<bool(Permission)>& can = {});

/// What a chosen entry does.
struct GearMenuServices {
    /// Replaces the current route, and opens a route over it.
    std::function<void(const QString&)> go;
    std::function<void(const QString&)> push;
    /// The master-data pull (`full` or incremental); its summary. Throws on failure.
    std::function<QCoro::Task<QString>(bool full)> syncAll;
    /// Clears the session.
    std::function<void()> signOut;
    std::function<std::shared_ptr<SaleScreenNeighbours>()> neighbours;
};

/// Runs the action of a chosen value; any other value does nothing. The sync
/// of the normal sale screen is incremental, the other menu's a full pull.
QCoro::Task<void> runGearMenuValue(GearMenuKind kind, QString value, SaleScreenHost& host, GearMenuServices services);

}  // namespace vyk
