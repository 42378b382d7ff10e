/*
 * Keeps a copy of the favourite lists for the menu and signals only when that copy really changes.
 * Provider changes and queued reloads both end in follow(), which maps the provider state,
 * compares it with the copy and swaps it in before emitting, so a slot reads the new lists.
 */
#include "application/restaurant/restaurant_menu_favorites.h"

#include <QPointer>
#include <QTimer>

#include "application/container/provider_container.h"
#include "application/favorites/favorite_groups_provider.h"

namespace vyk {

namespace {

// Order counts: the same groups in another sequence are a change.
bool sameMenuFavorites(const std::vector<FavouriteGroup>& a, const std::vector<FavouriteGroup>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].productIds != b[i].productIds) return false;
    }
    return true;
}

}  // namespace

RestaurantMenuFavorites::RestaurantMenuFavorites(ProviderContainer& container, QObject* parent)
    : QObject(parent), _container(container) {
    QPointer<RestaurantMenuFavorites> self(this);
    _watch = _container.listen(favoriteGroupsProvider, [self](const auto&) {
        if (self) self->follow();
    });
    follow();
}

RestaurantMenuFavorites::~RestaurantMenuFavorites() { _watch.cancel(); }

std::vector<FavouriteGroup> RestaurantMenuFavorites::shownFor(const FavoriteGroupsState& state,
                                                              const std::vector<FavouriteGroup>& shown) {
    // A value wins even while loading. Without one, loading keeps the shown lists, and a state
    // that is not loading empties them.
    if (!state.value) return state.isLoading ? shown : std::vector<FavouriteGroup>{};
    std::vector<FavouriteGroup> lists;
    lists.reserve(state.value->size());
    for (const FavoriteGroup& group : *state.value)
        lists.push_back({group.favouriteId.value_or(QString()), group.name, group.productIds});
    return lists;
}

void RestaurantMenuFavorites::follow() {
    std::vector<FavouriteGroup> next = shownFor(_container.read(favoriteGroupsProvider).state(), _lists);
    if (sameMenuFavorites(next, _lists)) return;
    _lists = std::move(next);
    emit changed();
}

void RestaurantMenuFavorites::reloadAfterFrame() {
    if (_reloadQueued) return;
    // Taps before the timer fires share one reload; the flag is cleared there first, so a later
    // tap can queue another.
    _reloadQueued = true;
    QPointer<RestaurantMenuFavorites> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->_reloadQueued = false;
        self->_container.invalidate(favoriteGroupsProvider);
        self->follow();
    });
}

}  // namespace vyk
