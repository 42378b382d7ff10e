#include "ui/widgets/product_suggestion_model.h"

namespace vyk {

QString defaultPriceText(const Decimal& amount) {
    QString plain = amount.toString();
    const bool negative = plain.startsWith(QLatin1Char('-'));
    if (negative) plain.remove(0, 1);
    QString whole = plain.section(QLatin1Char('.'), 0, 0);
    QString fraction = plain.section(QLatin1Char('.'), 1);
    for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, QLatin1Char('.'));
    QString text = negative ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty()) text += QLatin1Char(',') + fraction.leftJustified(2, QLatin1Char('0')).left(2);
    return text;
}

ProductSuggestionModel::ProductSuggestionModel(QObject* parent)
    : QAbstractListModel(parent), _formatPrice(defaultPriceText) {}

void ProductSuggestionModel::setRows(std::vector<const Product*> rows, std::optional<Product> head) {
    beginResetModel();
    _head = std::move(head);
    _rows = std::move(rows);
    if (_head) _rows.insert(_rows.begin(), &*_head);
    endResetModel();
}

const Product* ProductSuggestionModel::productAt(int row) const {
    return row >= 0 && row < int(_rows.size()) ? _rows[std::size_t(row)] : nullptr;
}

const ProductUnitProduct* ProductSuggestionModel::suggestedUnit(const Product& product) const {
    auto it = _units.constFind(product.productId);
    return it == _units.constEnd() ? nullptr : &*it;
}

QString ProductSuggestionModel::label(const Product& product) const {
    QString text = product.productCode.isEmpty() ? product.productName
                                                 : product.productCode + QStringLiteral(" - ") + product.productName;
    if (const ProductUnitProduct* unit = suggestedUnit(product); unit && !unit->unitName.isEmpty())
        text += QStringLiteral(" (") + unit->unitName + QLatin1Char(')');
    return text;
}

QString ProductSuggestionModel::priceText(const Product& product) const {
    const ProductUnitProduct* unit = suggestedUnit(product);
    return _formatPrice(unit ? unit->price : product.price);
}

int ProductSuggestionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ProductSuggestionModel::data(const QModelIndex& index, int role) const {
    const Product* product = productAt(index.row());
    if (!product) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return label(*product);
    if (role == PriceRole) return priceText(*product);
    return {};
}

}  // namespace vyk
