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

    void setRows(ProductSearchIndex index, std::vector<QuickCatalogueRow> rows);
    const QuickCatalogueRow& row(int index) const { return _rows[static_cast<std::size_t>(index)]; }
    /// The product of a product row; null for a folder.
    const Product* product(int index) const;
    /// The row of a product id, or -1.
    int rowOfProduct(const QString& productId) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ProductSearchIndex _index;
    std::vector<QuickCatalogueRow> _rows;
};

}  // namespace vyk
