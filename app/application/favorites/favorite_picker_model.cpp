/*
 * Presents the picker state as a flat list of check rows. Rows are positions in the catalogue
 * taken from the state's filter, while ticks come from a set copied on each ticksChanged. A new
 * search resets the model; a tick only repaints.
 */
#include "application/favorites/favorite_picker_model.h"

#include "application/favorites/favorite_picker_state.h"

namespace vyk {

FavoritePickerModel::FavoritePickerModel(FavoritePickerState& state, QObject* parent)
    : QAbstractListModel(parent), _state(state), _ticked(state.ticked()) {
    connect(&_state, &FavoritePickerState::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // Ticks repaint the rows in place: selection and scroll stay.
    connect(&_state, &FavoritePickerState::ticksChanged, this, [this] {
        // Kept as a copy because ticked() builds a new set on every call, and data() needs it for
        // each row.
        _ticked = _state.ticked();
        // With no rows, rowCount() - 1 would be -1 and give an invalid index.
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
    });
}

int FavoritePickerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_state.shown().size());
}

QString FavoritePickerModel::productIdAt(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    // Two lookups: with shown positions 2 and 5, row 1 is the product at catalogue position 5.
    return _state.catalogue().products()[_state.shown()[row]].productId;
}

QVariant FavoritePickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Product& product = _state.catalogue().products()[_state.shown()[index.row()]];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:  // a long name is cut in its row
            return product.productName;
        case CodeRole:
            return product.productCode;
        case ProductIdRole:
            return product.productId;
        case Qt::CheckStateRole:
            return _ticked.contains(product.productId) ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
    }
}

Qt::ItemFlags FavoritePickerModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Follows the busy flag, whose changes also arrive through ticksChanged.
    if (!_state.busy()) flags |= Qt::ItemIsEnabled;
    return flags;
}

}  // namespace vyk
