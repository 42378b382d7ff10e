#include "application/manage/product_manage_list_model.h"

#include "application/manage/manage_list_patch.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

bool productManageHidden(const Product& product) { return product.dispStatus != QLatin1String("1"); }

bool sameProductManageRow(const Product& a, const Product& b) {
    return a.productId == b.productId && a.productName == b.productName && a.productCode == b.productCode &&
           a.price == b.price && a.dispStatus == b.dispStatus && a.imageData == b.imageData;
}

}  // namespace

QString ProductManageListModel::subtitleOf(const Product& product, const AppLocalizations& l) {
    QString text = product.productCode + QStringLiteral(" · ") + fmtMoney(product.price) + QStringLiteral(" đ");
    if (productManageHidden(product)) {
        text += QStringLiteral(" · ") + l.pick(QStringLiteral("(đã ẩn)"), QStringLiteral("(hidden)"), QStringLiteral("(masqué)"));
    }
    return text;
}

QString ProductManageListModel::avatarLetterOf(const Product& product) {
    return product.productCode.isEmpty() ? QStringLiteral("?") : product.productCode.left(1);
}

int ProductManageListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(_filterIndex ? _positions.size() : _products.size());
}

void ProductManageListModel::setFiltered(ProductSearchIndex index, std::vector<std::size_t> positions) {
    beginResetModel();
    _filterIndex = std::move(index);
    _positions = std::move(positions);
    endResetModel();
    ++_resets;
}

QVariant ProductManageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Product& p = product(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return p.productName;
    case SubtitleRole: return subtitleOf(p, appL10n());
    case HiddenRole: return productManageHidden(p);
    case IdRole: return p.productId;
    case ImageRole: return p.imageData ? QVariant(*p.imageData) : QVariant();
    case AvatarLetterRole: return avatarLetterOf(p);
    default: return {};
    }
}

void ProductManageListModel::setProducts(std::vector<Product> products) {
    if (_filterIndex) {
        beginResetModel();
        _filterIndex.reset();
        _positions.clear();
        _products = std::move(products);
        endResetModel();
        ++_resets;
        return;
    }
    ManageRowSignals<ProductManageListModel> notify{*this};
    if (patchManageRows(
            _products, std::move(products), [](const Product& p) { return p.productId; }, sameProductManageRow, notify)) {
        ++_resets;
    }
}

}  // namespace vyk
