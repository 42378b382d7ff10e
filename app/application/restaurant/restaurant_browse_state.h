#pragma once

#include <map>
#include <optional>

#include <QObject>
#include <QString>

#include "application/restaurant/restaurant_browse_rules.h"

namespace vyk {

/// What the restaurant screen browses, without its widgets: the tab and the
/// search key of each tab, the area and status filters of the tables, the
/// products tab's view and folder, the menu tab and its paging, and the
/// customers tab's view and group. Every operation is one state change
/// (`changed` once); the screen binds it, tests drive it.
class RestaurantBrowseState : public QObject {
    Q_OBJECT
public:
    explicit RestaurantBrowseState(QObject* parent = nullptr);

    RestTab tab() const { return _tab; }
    /// The folded key (vnSearchKey) of the search box.
    const QString& search() const { return _search; }
    /// The folded key last used on `tab` ("" when none).
    QString tabSearch(RestTab tab) const;
    const std::optional<QString>& areaId() const { return _areaId; }
    std::optional<TableTileStatus> statusFilter() const { return _statusFilter; }
    BrowseView productView() const { return _productView; }
    const std::optional<QString>& folderId() const { return _folderId; }
    const std::optional<QString>& menuCategory() const { return _menuCategory; }
    std::optional<int> favoriteIndex() const { return _favoriteIndex; }
    int dishLimit() const { return _dishLimit; }
    int dishTotal() const { return _dishTotal; }
    BrowseView customerView() const { return _customerView; }
    const std::optional<QString>& customerGroup() const { return _customerGroup; }

    /// Switches the tab: the search key of the tab left is kept, the one of
    /// `tab` comes back (returned, for the field), paging restarts and the
    /// customer group closes outside the customers tab. Asks for the search
    /// focus in every case, also when the tab stays.
    void selectTab(RestTab tab);
    /// The box's text changed: its folded key filters and paging restarts.
    void setSearchText(const QString& text);
    /// A search submit ended: the box is cleared.
    void searchSubmitted();

    void selectArea(const std::optional<QString>& areaId);
    /// The status chip: that status, or none when it already was.
    void toggleStatusFilter(TableTileStatus status);

    /// "View by group": folders from the root. "View as list": the flat list.
    void setProductView(BrowseView view);
    void openFolder(const std::optional<QString>& folderId);

    /// A menu tab tapped or swiped to: its position among the tabs, with or
    /// without favourite lists; `labels` are the category labels in tab order.
    void selectMenuTab(int position, bool withFavorites, const QStringList& labels);
    void resetDishPaging();
    /// The active menu page has `total` dishes.
    void setDishTotal(int total);
    /// The active page scrolled: 60 more dishes once within 400 px of its end.
    void dishScrolled(int offset, int maxExtent);
    /// The active page's view wants more rows: 60 more while some are left.
    void growDishLimit();

    /// "View by group" (closes the group) or "View as list".
    void setCustomerView(BrowseView view);
    void openCustomerGroup(const std::optional<QString>& group);

signals:
    void changed();
    /// The search field shows `text` (a tab switch restored it or a submit cleared it).
    void searchTextReset(const QString& text);
    void searchFocusRequested();
    /// A favourite list's tab (or "ALL" among them) was picked.
    void favoriteTabPicked();

private:
    RestTab _tab = RestTab::tables;
    QString _search;
    std::map<RestTab, QString> _tabSearch;
    std::optional<QString> _areaId;
    std::optional<TableTileStatus> _statusFilter;
    BrowseView _productView = BrowseView::grid;
    std::optional<QString> _folderId;
    std::optional<QString> _menuCategory;
    std::optional<int> _favoriteIndex;
    int _dishLimit = browse_rules::kDishPageStep;
    int _dishTotal = 0;
    BrowseView _customerView = BrowseView::grid;
    std::optional<QString> _customerGroup;
};

}  // namespace vyk
