#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "core/permissions.h"

namespace vyk {

class AppLocalizations;

enum class ManageArea { Products, Customers, Promotions };

struct ManageHubCard {
    ManageArea area;
    QString title;
    QString subtitle;
    QString route;
};

/// The hub's cards the signed-in user may open, in the hub's order.
std::vector<ManageHubCard> manageHubCards(const std::function<bool(Permission)>& can, const AppLocalizations& l);
/// The hub's title and the line shown when no card is allowed.
QString manageHubTitle(const AppLocalizations& l);
QString manageHubNoPermissionText(const AppLocalizations& l);

}  // namespace vyk
