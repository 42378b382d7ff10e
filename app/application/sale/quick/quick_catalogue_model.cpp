/*
 * Presents one catalogue view as a flat Qt list, folder rows first and product rows after them. A
 * product row holds a position that is resolved through the index on request, so setRows() must be
 * given the index the positions were computed from.
 */
#include "application/sale/quick/quick_catalogue_model.h"

#include "core/money_format.h"

namespace vyk {

QuickCatalogueModel::QuickCatalogueModel(QObject* parent) : QAbstractListModel(parent) {}

void QuickCatalogueModel::setRows(ProductSearchIndex index, QuickCatalogueRows rows) {
    beginResetModel();
    // Both change inside one reset, since the positions mean nothing against another index.
    _index = std::move(index);
    _rows = std::move(rows);
    endResetModel();
}

const Product* QuickCatalogueModel::product(int index) const {
    if (index < 0 || index >= static_cast<int>(_rows.size()) || isFolder(index)) return nullptr;
    // Product rows start after the folders: with 2 folders, row 5 reads positions[3].
    const int position = _rows.positions[static_cast<std::size_t>(index) - _rows.folders.size()];
    if (position < 0 || static_cast<std::size_t>(position) >= _index.size()) return nullptr;
    return &_index.products()[static_cast<std::size_t>(position)];
}

int QuickCatalogueModel::rowOfProduct(const QString& productId) const {
    // A linear scan of the shown rows; folders yield null and are passed over, and a product
    // outside the current view gives -1.
    for (int i = 0; i < static_cast<int>(_rows.size()); ++i) {
        const Product* p = product(i);
        if (p && p->productId == productId) return i;
    }
    return -1;
}

int QuickCatalogueModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant QuickCatalogueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(_rows.size())) return {};
    if (isFolder(index.row())) {
        const CategoryNode& node = folder(index.row());
        switch (role) {
            case Qt::DisplayRole: return node.name;
            // The tile cuts a long name: the whole of it shows on hover.
            case Qt::ToolTipRole: return node.name;
            case FolderRole: return true;
            case NodeIdRole: return node.id;
            case PositionRole: return -1;
            default: return {};
        }
    }
    const Product* p = product(index.row());
    // Covers a position outside the index; the cases below rely on a non-null product.
    if (!p) return {};
    switch (role) {
        case Qt::DisplayRole: return p->productName;
        // A narrow row cuts a long name: the whole of it shows on hover.
        case Qt::ToolTipRole: return p->productName;
        case CodeRole: return p->productCode;
        case PriceRole: return fmtMoney(p->price);
        case ProductIdRole: return p->productId;
        case FolderRole: return false;
        case ImageRole: return p->imageData.value_or(QString());
        case PositionRole: return _rows.positions[static_cast<std::size_t>(index.row()) - _rows.folders.size()];
        default: return {};
    }
}

}  // namespace vyk
