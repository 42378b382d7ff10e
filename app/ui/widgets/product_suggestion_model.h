#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <functional>
#include <optional>
#include <vector>

#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"

namespace vyk {

/// The rows of the search field's pop-up list: products of the catalogue
/// (held by the field) and at most one head product found by unit barcode.
class ProductSuggestionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PriceRole = Qt::UserRole + 1 };

    explicit ProductSuggestionModel(QObject* parent = nullptr);

    /// Replaces the rows; the pointers must stay valid until the next call.
    void setRows(std::vector<const Product*> rows, std::optional<Product> head = std::nullopt);
    const Product* productAt(int row) const;

    /// The label of a product: "code - name", or the name without a code,
    /// with " (unit)" when it has a suggested unit with a name.
    QString label(const Product& product) const;
    /// Units found by barcode, by product id, kept while the catalogue lives.
    QHash<QString, ProductUnitProduct>& suggestedUnits() { return _units; }
    const ProductUnitProduct* suggestedUnit(const Product& product) const;
    void setPriceFormatter(std::function<QString(const Decimal&)> format) { _formatPrice = std::move(format); }
    QString priceText(const Product& product) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<const Product*> _rows;
    std::optional<Product> _head;
    QHash<QString, ProductUnitProduct> _units;
    std::function<QString(const Decimal&)> _formatPrice;
};

/// Whole amounts with "." between thousands ("25.000"), others with "," and
/// two decimals: the shop's default money form.
QString defaultPriceText(const Decimal& amount);

}  // namespace vyk
