/*
 * Turns the search index and category list into the folders and positions a view shows, caching
 * the category tree between calls. setInputs() only stores; the tree is built later, either on the
 * spot by tree() or on a worker thread by prepareTree(), and both fill the same cache. gridRows()
 * without a search key and path() go through tree(), so a call before prepareTree() has finished
 * can build it on the calling thread.
 */
#include "application/sale/quick/quick_catalogue.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace vyk {

void QuickCatalogue::setInputs(ProductSearchIndex index, std::shared_ptr<const std::vector<ProductCategory>> categories,
                               const QString& otherLabel) {
    _index = std::move(index);
    _categories = std::move(categories);
    _otherLabel = otherLabel;
}

const CategoryTree& QuickCatalogue::tree() const {
    // The list's address stands for the index, which works because copies of an index share one
    // product list.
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

bool QuickCatalogue::treeReady() const {
    return _tree && &_index.products() == _treeProducts && _categories.get() == _treeCategories &&
           _otherLabel == _treeLabel;
}

QCoro::Task<bool> QuickCatalogue::prepareTree() {
    if (treeReady()) co_return true;
    // A second call during a build neither waits nor starts another; it reports false at once.
    if (_preparing) co_return false;
    _preparing = true;
    // Watches the catalogue's own token, so the resumed coroutine can tell whether the object is
    // still there before it touches a member.
    const std::weak_ptr<int> alive = _alive;
    const ProductSearchIndex index = _index;
    const auto categories = _categories;
    const QString label = _otherLabel;
    // The worker gets copies and touches no member, so setInputs() may run while it builds.
    auto work = [index, categories, label] {
        static const std::vector<ProductCategory> noCategories;
        return CategoryTree::buildPositions(categories ? *categories : noCategories, label, index.products());
    };
    QFuture<CategoryTree> future = QtConcurrent::run(std::move(work));
    CategoryTree built = co_await future;
    if (!alive.lock()) co_return false;
    // Cleared before the stale check, so that a discarded build does not block the next call.
    _preparing = false;
    // Inputs that changed meanwhile make the tree stale: it is not kept.
    if (&_index.products() != &index.products() || _categories != categories || _otherLabel != label) co_return false;
    _tree = std::move(built);
    _treeProducts = &index.products();
    _treeCategories = categories.get();
    _treeLabel = label;
    ++_builds;
    co_return true;
}

QuickCatalogueRows QuickCatalogue::listRows(const QString& searchKey) const {
    QuickCatalogueRows rows;
    if (searchKey.isEmpty()) {
        rows.positions.resize(_index.size());
        for (std::size_t i = 0; i < rows.positions.size(); ++i) rows.positions[i] = static_cast<int>(i);
        return rows;
    }
    const auto matches = _index.matching(searchKey);
    rows.positions.assign(matches.begin(), matches.end());
    return rows;
}

QuickCatalogueRows QuickCatalogue::gridRows(const QString& searchKey,
                                                        const std::optional<QString>& openCategoryId) const {
    if (!searchKey.isEmpty()) return listRows(searchKey);
    const CategoryTree& folders = tree();
    // An unknown id gives null here and so shows the top level, the same as no id.
    const CategoryNode* open = openCategoryId ? folders.node(*openCategoryId) : nullptr;
    const QString id = open ? open->id : QString();
    QuickCatalogueRows rows;
    const QStringList children = folders.children(id);
    // The top level holds folders only.
    static const std::vector<int> noPositions;
    const std::vector<int>& positions = open ? folders.positionsOf(id) : noPositions;
    rows.folders.reserve(static_cast<std::size_t>(children.size()));
    for (const QString& child : children) rows.folders.push_back(*folders.node(child));
    rows.positions = positions;
    return rows;
}

std::vector<CategoryNode> QuickCatalogue::path(const std::optional<QString>& openCategoryId) const {
    if (!openCategoryId || _index.size() == 0) return {};
    const CategoryTree& folders = tree();
    std::vector<CategoryNode> result;
    // Climbs from the open folder and inserts each parent in front: for C inside B inside A the
    // result grows from C to B C to A B C. An empty or unknown parent id ends the climb.
    for (const CategoryNode* step = folders.node(*openCategoryId); step;
         step = step->parentId.isEmpty() ? nullptr : folders.node(step->parentId))
        result.insert(result.begin(), *step);
    return result;
}

}  // namespace vyk
