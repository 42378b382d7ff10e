#include "application/sale/quick/quick_catalogue.h"

namespace vyk {

void QuickCatalogue::setInputs(ProductSearchIndex index, std::shared_ptr<const std::vector<ProductCategory>> categories,
                               const QString& otherLabel) {
    _index = std::move(index);
    _categories = std::move(categories);
    _otherLabel = otherLabel;
}

const CategoryTree& QuickCatalogue::tree() const {
    const void* products = &_index.products();
    const void* categories = _categories.get();
    if (!_tree || products != _treeProducts || categories != _treeCategories || _otherLabel != _treeLabel) {
        static const std::vector<ProductCategory> noCategories;
        _tree = CategoryTree::buildPositions(_categories ? *_categories : noCategories, _otherLabel,
                                             _index.products());
        _treeProducts = products;
        _treeCategories = categories;
        _treeLabel = _otherLabel;
        ++_builds;
    }
    return *_tree;
}

std::vector<QuickCatalogueRow> QuickCatalogue::listRows(const QString& searchKey) const {
    std::vector<QuickCatalogueRow> rows;
    if (searchKey.isEmpty()) {
        rows.resize(_index.size());
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i].position = static_cast<int>(i);
        return rows;
    }
    const auto matches = _index.matching(searchKey);
    rows.resize(matches.size());
    for (std::size_t i = 0; i < matches.size(); ++i) rows[i].position = static_cast<int>(matches[i]);
    return rows;
}

std::vector<QuickCatalogueRow> QuickCatalogue::gridRows(const QString& searchKey,
                                                        const std::optional<QString>& openCategoryId) const {
    if (!searchKey.isEmpty()) return listRows(searchKey);
    const CategoryTree& folders = tree();
    const CategoryNode* open = openCategoryId ? folders.node(*openCategoryId) : nullptr;
    const QString id = open ? open->id : QString();
    std::vector<QuickCatalogueRow> rows;
    const QStringList children = folders.children(id);
    // The top level holds folders only.
    static const std::vector<int> noPositions;
    const std::vector<int>& positions = open ? folders.positionsOf(id) : noPositions;
    rows.reserve(static_cast<std::size_t>(children.size()) + positions.size());
    for (const QString& child : children) {
        QuickCatalogueRow row;
        row.folder = true;
        row.node = *folders.node(child);
        rows.push_back(std::move(row));
    }
    for (int position : positions) rows.push_back(QuickCatalogueRow{false, position, {}});
    return rows;
}

std::vector<CategoryNode> QuickCatalogue::path(const std::optional<QString>& openCategoryId) const {
    if (!openCategoryId || _index.size() == 0) return {};
    const CategoryTree& folders = tree();
    std::vector<CategoryNode> result;
    for (const CategoryNode* step = folders.node(*openCategoryId); step;
         step = step->parentId.isEmpty() ? nullptr : folders.node(step->parentId))
        result.insert(result.begin(), *step);
    return result;
}

}  // namespace vyk
