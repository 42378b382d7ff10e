#pragma once

#include <optional>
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

/// Tells the views of one row written: changed in place (`from` equal to
/// `to`), moved, added (no `from`) or removed (no `to`). `to` is the row's
/// place once it has left `from`. `rows` is the model's row count as the
/// views know it, kept in step.
template <typename Notify>
void moveManageRow(Notify& notify, std::optional<std::size_t> from, std::optional<std::size_t> to, int& rows) {
    if (from && to) {
        const int source = static_cast<int>(*from);
        const int target = static_cast<int>(*to);
        // A move keeps the row's selection and the views' other rows.
        if (source != target && notify.beginMove(source, target > source ? target + 1 : target)) notify.endMove();
        notify.changed(target);
    } else if (from) {
        notify.beginRemove(static_cast<int>(*from));
        --rows;
        notify.endRemove();
    } else if (to) {
        notify.beginInsert(static_cast<int>(*to));
        ++rows;
        notify.endInsert();
    }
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
    bool beginMove(int row, int before) { return model.beginMoveRows({}, row, row, {}, before); }
    void endMove() { model.endMoveRows(); }
    void beginReset() { model.beginResetModel(); }
    void endReset() { model.endResetModel(); }
};

}  // namespace vyk
