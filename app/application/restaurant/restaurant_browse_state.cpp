/*
 * Holds what the screen has selected and announces each change by signal. Setters store the new
 * value before they emit, so a slot that reads the state back sees it complete. The dish limit is
 * shared: tab switches, searches and menu picks put it back to one page, while scrolling raises it
 * as long as it is below the total reported through setDishTotal.
 */
#include "application/restaurant/restaurant_browse_state.h"

#include "domain/search/vn_search_key.h"

namespace vyk {

RestaurantBrowseState::RestaurantBrowseState(QObject* parent) : QObject(parent) {}

// The map is written only when a tab is left, so for the current tab this gives the key from its
// last departure, not the live one.
QString RestaurantBrowseState::tabSearch(RestTab tab) const {
    const auto found = _tabSearch.find(tab);
    return found == _tabSearch.end() ? QString() : found->second;
}

void RestaurantBrowseState::selectTab(RestTab tab) {
    if (tab != _tab) {
        // Must run before `_tab` changes, or the key would be filed under the tab being entered.
        _tabSearch[_tab] = _search;
        _tab = tab;
        _search = tabSearch(tab);
        _dishLimit = browse_rules::kDishPageStep;
        if (tab != RestTab::customers) _customerGroup.reset();
        emit searchTextReset(_search);
        emit changed();
    }
    emit searchFocusRequested();
}

void RestaurantBrowseState::setSearchText(const QString& text) {
    const QString key = vnSearchKey(text);
    // An unchanged key still restarts paging when the limit has grown, say from 60 to 120.
    if (key == _search && _dishLimit == browse_rules::kDishPageStep) return;
    _search = key;
    _dishLimit = browse_rules::kDishPageStep;
    emit changed();
}

void RestaurantBrowseState::searchSubmitted() {
    _search.clear();
    _dishLimit = browse_rules::kDishPageStep;
    emit searchTextReset(QString());
    emit changed();
    emit searchFocusRequested();
}

void RestaurantBrowseState::selectArea(const std::optional<QString>& areaId) {
    if (areaId == _areaId) return;
    _areaId = areaId;
    emit changed();
}

void RestaurantBrowseState::toggleStatusFilter(TableTileStatus status) {
    if (_statusFilter == status) {
        _statusFilter.reset();
    } else {
        _statusFilter = status;
    }
    emit changed();
}

void RestaurantBrowseState::setProductView(BrowseView view) {
    _productView = view;
    if (view == BrowseView::grid) _folderId.reset();
    emit changed();
}

void RestaurantBrowseState::openFolder(const std::optional<QString>& folderId) {
    if (folderId == _folderId) return;
    _folderId = folderId;
    emit changed();
}

void RestaurantBrowseState::selectMenuTab(int position, bool withFavorites, const QStringList& labels) {
    if (withFavorites) {
        // Position 0 is "ALL" and maps to no index; position 3 maps to list 2.
        _favoriteIndex = position <= 0 ? std::nullopt : std::optional<int>(position - 1);
    } else {
        if (position < 0 || position >= labels.size()) return;
        _menuCategory = labels[position];
    }
    _dishLimit = browse_rules::kDishPageStep;
    emit changed();
    if (withFavorites) emit favoriteTabPicked();
}

void RestaurantBrowseState::resetDishPaging() {
    if (_dishLimit == browse_rules::kDishPageStep) return;
    _dishLimit = browse_rules::kDishPageStep;
    emit changed();
}

// Emits nothing, so a slot of `changed` can report the total without starting another round.
void RestaurantBrowseState::setDishTotal(int total) { _dishTotal = total; }

void RestaurantBrowseState::dishScrolled(int offset, int maxExtent) {
    if (_dishLimit >= _dishTotal) return;
    if (offset < maxExtent - 400) return;
    // The limit may pass the total: with 130 dishes it goes 60, 120, 180 and then stays.
    _dishLimit += browse_rules::kDishPageStep;
    emit changed();
}

void RestaurantBrowseState::growDishLimit() {
    if (_dishLimit >= _dishTotal) return;
    _dishLimit += browse_rules::kDishPageStep;
    emit changed();
}

void RestaurantBrowseState::setCustomerView(BrowseView view) {
    _customerView = view;
    if (view == BrowseView::grid) _customerGroup.reset();
    emit changed();
}

void RestaurantBrowseState::openCustomerGroup(const std::optional<QString>& group) {
    if (group == _customerGroup) return;
    _customerGroup = group;
    emit changed();
}

}  // namespace vyk
