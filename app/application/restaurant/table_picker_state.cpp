/*
 * Turns a table request into tabs and table lists, and keeps the current tab and the chosen table.
 */
#include "application/restaurant/table_picker_state.h"

#include "l10n/app_localizations.h"

namespace vyk {

// `_occupied` must read `_request`, since the argument has already been moved from; this relies on
// `_request` being declared first.
TablePickerState::TablePickerState(TablePickRequest request)
    : _request(std::move(request)), _occupied(_request.occupiedIds.begin(), _request.occupiedIds.end()) {}

std::vector<QString> TablePickerState::tabs() const {
    std::vector<QString> names{pickText("TẤT CẢ", "ALL", "TOUT")};
    for (const Area& area : _request.areas) names.push_back(area.areaName.toUpper());
    return names;
}

void TablePickerState::setTab(int tab) {
    // Tab 0 is ALL, so with 3 areas the valid tabs are 0 to 3; others leave the tab unchanged.
    if (tab < 0 || tab > static_cast<int>(_request.areas.size())) return;
    _tab = tab;
}

std::vector<DiningTable> TablePickerState::tablesOf(int tab) const {
    if (tab <= 0) return _request.tables;
    if (tab > static_cast<int>(_request.areas.size())) return {};
    const QString& areaId = _request.areas[static_cast<std::size_t>(tab - 1)].areaId;
    std::vector<DiningTable> tables;
    for (const DiningTable& table : _request.tables) {
        if (table.areaId == areaId) tables.push_back(table);
    }
    return tables;
}

void TablePickerState::choose(const QString& tableId) {
    for (const DiningTable& table : _request.tables) {
        // An unknown id keeps the earlier choice.
        if (table.tableId == tableId) _chosen = table;
    }
}

}  // namespace vyk
