#pragma once

#include "application/container/notifier_cell.h"
#include "application/favorites/favorite_groups_notifier.h"

namespace vyk {

/// The favourite lists of the signed-in store; loads again whenever the
/// account or store changes. Changes go through the notifier's operations.
extern const NotifierCell<FavoriteGroupsNotifier> favoriteGroupsProvider;

}  // namespace vyk
