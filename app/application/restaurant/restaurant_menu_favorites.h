#pragma once

#include <vector>

#include <QObject>

#include "domain/catalog/favourite_group.h"
#include "domain/observable.h"

namespace vyk {

class ProviderContainer;
struct FavoriteGroupsState;

/// The favourite lists the restaurant menu shows as its tabs, followed from
/// `favoriteGroupsProvider`. While the lists load again the ones shown stay,
/// so reloading after a tab tap does not flash the category tabs in between.
class RestaurantMenuFavorites : public QObject {
    Q_OBJECT
public:
    explicit RestaurantMenuFavorites(ProviderContainer& container, QObject* parent = nullptr);
    ~RestaurantMenuFavorites() override;

    /// The lists in their stored order; empty when the store has none.
    const std::vector<FavouriteGroup>& lists() const { return _lists; }

    /// A favourite tab was picked: the lists load again after the next frame
    /// (another terminal may have changed them), unless this object is gone.
    void reloadAfterFrame();

    /// What the menu shows for `state`, given the lists it shows now.
    static std::vector<FavouriteGroup> shownFor(const FavoriteGroupsState& state,
                                                const std::vector<FavouriteGroup>& shown);

signals:
    void changed();

private:
    void follow();

    ProviderContainer& _container;
    Subscription _watch;
    std::vector<FavouriteGroup> _lists;
    bool _reloadQueued = false;
};

}  // namespace vyk
