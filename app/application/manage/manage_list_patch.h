#pragma once

#include <vector>

#include <QAbstractListModel>

namespace vyk {

/// Lays `next` over the rows a list model shows, by id: equal ids in the same
/// order change only the rows that differ, one row added or removed is one
/// insert or remove, anything else resets the model. `notify` is the model's
/// hook for the signals. Answers whether the model was reset.
template <typename Row, typename IdOf, typename Same, typename Notify>
bool patchManageRows(std::vector<Row>& shown, std::vector<Row>&& next, IdOf idOf, Same same, Notify& notify) {
    const std::size_t oldSize = shown.size();
    const std::size_t newSize = next.size();
    std::size_t split = 0;
    while (split < oldSize && split < newSize && idOf(shown[split]) == idOf(next[split])) ++split;
    const auto tailMatches = [&](std::size_t oldFrom, std::size_t newFrom) {
        if (oldSize - oldFrom != newSize - newFrom) return false;
        for (std::size_t i = 0; oldFrom + i < oldSize; ++i) {
            if (idOf(shown[oldFrom + i]) != idOf(next[newFrom + i])) return false;
        }
        return true;
    };
    const auto changedRows = [&] {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (same(shown[i], next[i])) continue;
            shown[i] = next[i];
            notify.changed(static_cast<int>(i));
        }
    };
    if (oldSize == newSize && split == oldSize) {
        changedRows();
        return false;
    }
    if (newSize == oldSize + 1 && tailMatches(split, split + 1)) {
        notify.beginInsert(static_cast<int>(split));
        shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(split), next[split]);
        notify.endInsert();
        changedRows();
        return false;
    }
    if (oldSize == newSize + 1 && tailMatches(split + 1, split)) {
        notify.beginRemove(static_cast<int>(split));
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(split));
        notify.endRemove();
        changedRows();
        return false;
    }
    notify.beginReset();
    shown = std::move(next);
    notify.endReset();
    return true;
}

/// The signals patchManageRows sends, for a list model that befriends it.
template <typename Model>
struct ManageRowSignals {
    Model& model;
    void changed(int row) {
        const QModelIndex at = model.index(row);
        emit model.dataChanged(at, at);
    }
    void beginInsert(int row) { model.beginInsertRows({}, row, row); }
    void endInsert() { model.endInsertRows(); }
    void beginRemove(int row) { model.beginRemoveRows({}, row, row); }
    void endRemove() { model.endRemoveRows(); }
    void beginReset() { model.beginResetModel(); }
    void endReset() { model.endResetModel(); }
};

}  // namespace vyk
