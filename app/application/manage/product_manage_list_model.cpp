/*
 * Serves product rows to a Qt view from one of two sources: a vector of its own, or a product
 * index that can be narrowed by a list of positions. _indexView says which source is live, and
 * rowCount and productAt branch on it, while data reads its product through productAt. In index
 * view the row count lives in _indexRows, apart from the index, so the index can be let go by
 * letIndexGo and replaced by patchAll without the view losing its rows.
 */
#include "application/manage/product_manage_list_model.h"

#include "application/manage/manage_list_patch.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Exactly "1" means shown; an empty or unknown status counts as hidden.
bool productManageHidden(const Product& product) { return product.dispStatus != QLatin1String("1"); }

// Covers each product field that data reads, so a field newly shown there has to be compared here
// too.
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
    // The list is flat: a valid parent is a row, and rows have no children.
    if (parent.isValid()) return 0;
    return _indexView ? _indexRows : static_cast<int>(_products.size());
}

const Product* ProductManageListModel::productAt(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    const auto at = static_cast<std::size_t>(row);
    if (!_indexView) return &_products[at];
    if (!_index) return nullptr;
    // With positions {4, 9}, row 1 reads product 9 of the index; without positions the row is the
    // position itself.
    const std::size_t position = _positions ? (*_positions)[at] : at;
    const OrderedProducts& products = _index->products();
    // Positions are not checked when they are set, so one past the end of the index gives a
    // counted row without a product.
    return position < products.size() ? &products[position] : nullptr;
}

void ProductManageListModel::showIndex(std::optional<ProductSearchIndex> index,
                                       std::optional<std::vector<std::size_t>> positions) {
    beginResetModel();
    _products.clear();
    _indexView = true;
    _index = std::move(index);
    _positions = std::move(positions);
    // Positions decide the count when present: 3 positions over 500 products make 3 rows.
    _indexRows = static_cast<int>(_positions ? _positions->size() : _index ? _index->size() : 0);
    endResetModel();
    ++_resets;
}

void ProductManageListModel::setFiltered(ProductSearchIndex index, std::vector<std::size_t> positions) {
    showIndex(std::move(index), std::move(positions));
}

void ProductManageListModel::setAll(ProductSearchIndex index) {
    showIndex(std::move(index), std::nullopt);
}

void ProductManageListModel::letIndexGo() {
    // _positions and _indexRows stay and no signal is sent, so the view keeps its row count while
    // productAt returns nullptr.
    if (_indexView) _index.reset();
}

void ProductManageListModel::patchAll(ProductSearchIndex index, const std::vector<ProductIndexRewrite>& rewrites) {
    if (!showsWholeIndex()) {
        setAll(std::move(index));
        return;
    }
    // The rows are counted as the views were told, one rewrite at a time;
    // the index read for them is already the last one.
    const std::size_t rows = index.size();
    _index = std::move(index);
    ManageRowSignals<ProductManageListModel> notify{*this};
    for (const ProductIndexRewrite& rewrite : rewrites) {
        // A source row must exist. An addition may land one past the end, a move may not: with 10
        // rows, an added product can go to row 10, a moved one to row 9 at most.
        const bool fits = (!rewrite.from || static_cast<int>(*rewrite.from) < _indexRows) &&
                          (!rewrite.to || static_cast<int>(*rewrite.to) < _indexRows + (rewrite.from ? 0 : 1));
        if (!fits) break;
        moveManageRow(notify, rewrite.from, rewrite.to, _indexRows);
    }
    // When the count reached through the rewrites differs from the index size, a reset brings the
    // view back in line.
    if (static_cast<std::size_t>(_indexRows) != rows) {
        beginResetModel();
        _indexRows = static_cast<int>(rows);
        endResetModel();
        ++_resets;
    }
}

QVariant ProductManageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Product* at = productAt(index.row());
    if (!at) return {};
    const Product& p = *at;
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
    // Leaving index view needs a reset, because showIndex emptied _products and there is no old
    // list to match by id.
    if (_indexView) {
        beginResetModel();
        _indexView = false;
        _index.reset();
        _positions.reset();
        _indexRows = 0;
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
