#pragma once

#include <QAbstractListModel>
#include <vector>

#include "application/sale/quick/quick_catalogue.h"

namespace vyk {

/// The rows of the quick sale catalogue for a list or tile view: positions
/// in the search index and folder nodes, never product copies. Texts are
/// made when a row is painted.
class QuickCatalogueModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        CodeRole = Qt::UserRole + 1,
        PriceRole,      ///< the price as shown
        ProductIdRole,
        FolderRole,     ///< true for a folder
        NodeIdRole,     ///< the folder's id
        ImageRole,      ///< the product's picture reference
        PositionRole,   ///< the position in the index, -1 for a folder
    };

    explicit QuickCatalogueModel(QObject* parent = nullptr);

    void setRows(ProductSearchIndex index, QuickCatalogueRows rows);
    bool isFolder(int row) const { return row >= 0 && static_cast<std::size_t>(row) < _rows.folders.size(); }
    /// The folder of a folder row.
    const CategoryNode& folder(int row) const { return _rows.folders[static_cast<std::size_t>(row)]; }
    /// The product of a product row; null for a folder.
    const Product* product(int index) const;
    /// The row of a product id, or -1.
    int rowOfProduct(const QString& productId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ProductSearchIndex _index;
    QuickCatalogueRows _rows;
};

}  // namespace vyk
