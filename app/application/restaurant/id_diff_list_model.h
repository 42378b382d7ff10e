#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <utility>
#include <vector>

namespace vyk {

/// A list model whose rows are replaced by comparing ids: rows that went are
/// removed, new ones inserted, moved ones moved, and a row whose id stays but
/// whose content differs is told by `dataChanged`. It never resets, so views
/// keep their current row, selection and scroll position. When the ids stay
/// as they were, each changed row is told on its own.
class IdDiffListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    /// Replaces `rows` by `next`; `Row` has a `QString id` and `==`.
    template <typename Row>
    void applyRows(std::vector<Row>& rows, std::vector<Row> next) {
        if (sameIds(rows, next)) {
            // Most refreshes (a save, a tick) keep the rows: each changed one
            // is told alone, so a view repaints that row and not the span
            // between two changed rows.
            for (std::size_t i = 0; i < next.size(); ++i) {
                if (rows[i] == next[i]) continue;
                rows[i] = std::move(next[i]);
                emit dataChanged(index(int(i)), index(int(i)));
            }
            return;
        }
        QHash<QString, int> wanted;
        for (const Row& row : next) wanted.insert(row.id, 1);
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            if (wanted.contains(rows[std::size_t(i)].id)) continue;
            int first = i;
            while (first > 0 && !wanted.contains(rows[std::size_t(first - 1)].id)) --first;
            beginRemoveRows({}, first, i);
            rows.erase(rows.begin() + first, rows.begin() + i + 1);
            endRemoveRows();
            i = first;
        }
        int changedFrom = -1;
        auto flush = [&](int end) {
            if (changedFrom >= 0) emit dataChanged(index(changedFrom), index(end - 1));
            changedFrom = -1;
        };
        for (int i = 0; i < int(next.size()); ++i) {
            Row& want = next[std::size_t(i)];
            if (i < int(rows.size()) && rows[std::size_t(i)].id == want.id) {
                if (!(rows[std::size_t(i)] == want)) {
                    rows[std::size_t(i)] = std::move(want);
                    if (changedFrom < 0) changedFrom = i;
                } else {
                    flush(i);
                }
                continue;
            }
            flush(i);
            int from = -1;
            for (int j = i + 1; j < int(rows.size()); ++j) {
                if (rows[std::size_t(j)].id == want.id) {
                    from = j;
                    break;
                }
            }
            if (from >= 0) {
                beginMoveRows({}, from, from, {}, i);
                Row moved = std::move(rows[std::size_t(from)]);
                rows.erase(rows.begin() + from);
                rows.insert(rows.begin() + i, std::move(moved));
                endMoveRows();
                if (!(rows[std::size_t(i)] == want)) {
                    rows[std::size_t(i)] = std::move(want);
                    emit dataChanged(index(i), index(i));
                }
            } else {
                beginInsertRows({}, i, i);
                rows.insert(rows.begin() + i, std::move(want));
                endInsertRows();
            }
        }
        flush(int(next.size()));
        if (rows.size() > next.size()) {
            // Only duplicates of ids kept above can be left over.
            beginRemoveRows({}, int(next.size()), int(rows.size()) - 1);
            rows.resize(next.size());
            endRemoveRows();
        }
    }

    int rowCountOf(const QModelIndex& parent, std::size_t size) const { return parent.isValid() ? 0 : int(size); }

private:
    template <typename Row>
    static bool sameIds(const std::vector<Row>& rows, const std::vector<Row>& next) {
        if (rows.size() != next.size()) return false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id != next[i].id) return false;
        }
        return true;
    }
};

}  // namespace vyk
