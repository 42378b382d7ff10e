#pragma once

#include <QString>
#include <optional>
#include <set>
#include <vector>

#include "application/restaurant/restaurant_host.h"

namespace vyk {

/// The table picker without its widgets: the area tabs ("ALL" first), the
/// selectable tables of each, which are occupied, and the chosen table
/// (kept across tab changes). It reads its request once.
class TablePickerState {
public:
    explicit TablePickerState(TablePickRequest request);

    const TablePickRequest& request() const { return _request; }
    /// "ALL", then each area's name upper-cased, in area order.
    std::vector<QString> tabs() const;
    /// 0 = ALL, else the area at tab − 1.
    int tab() const { return _tab; }
    void setTab(int tab);
    /// The selectable tables of a tab, in list order.
    std::vector<DiningTable> tablesOf(int tab) const;
    bool occupied(const QString& tableId) const { return _occupied.contains(tableId); }
    void choose(const QString& tableId);
    const std::optional<DiningTable>& chosen() const { return _chosen; }
    bool canConfirm() const { return _chosen.has_value(); }

private:
    TablePickRequest _request;
    std::set<QString> _occupied;
    int _tab = 0;
    std::optional<DiningTable> _chosen;
};

}  // namespace vyk
