#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "domain/category/category_tree.h"
#include "domain/search/product_search.h"

namespace vyk {

/// The rows of one catalogue view: its folders first, then its products as
/// positions in the search index.
struct QuickCatalogueRows {
    std::vector<CategoryNode> folders{};
    std::vector<int> positions{};

    std::size_t size() const { return folders.size() + positions.size(); }
};

/// The catalogue the quick sale screen shows, over the shared search index:
/// the category tree is built once per (index, categories, "Other" label),
/// filing products by position, and every view is a list of positions.
class QuickCatalogue {
public:
    /// Takes the inputs; the tree is rebuilt only when one of them differs
    /// (the index and the category list compared by identity).
    void setInputs(ProductSearchIndex index, std::shared_ptr<const std::vector<ProductCategory>> categories,
                   const QString& otherLabel);

    const ProductSearchIndex& index() const { return _index; }
    const CategoryTree& tree() const;
    /// The tree for the current inputs is built.
    bool treeReady() const;
    /// Builds the tree off the UI thread (a large catalogue takes longer than
    /// a frame) and keeps it when the inputs are still the same; true when a
    /// tree for the current inputs is ready. The catalogue must outlive it.
    QCoro::Task<bool> prepareTree();
    /// How many times the tree was built (the cache's test).
    int treeBuilds() const { return _builds; }

    /// The list view: every product, or those matching `searchKey`.
    QuickCatalogueRows listRows(const QString& searchKey) const;
    /// The grid view: with a search key the matches flat; otherwise the
    /// level of `openCategoryId` (the top level for none or an unknown id):
    /// its folders first, then its products.
    QuickCatalogueRows gridRows(const QString& searchKey,
                                            const std::optional<QString>& openCategoryId) const;
    /// The breadcrumb from the top level down to the open folder.
    std::vector<CategoryNode> path(const std::optional<QString>& openCategoryId) const;

private:
    ProductSearchIndex _index;
    std::shared_ptr<const std::vector<ProductCategory>> _categories;
    QString _otherLabel;
    // The inputs the cached tree was built from.
    mutable const void* _treeProducts = nullptr;
    mutable const void* _treeCategories = nullptr;
    mutable QString _treeLabel;
    mutable std::optional<CategoryTree> _tree;
    bool _preparing = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    mutable int _builds = 0;
};

}  // namespace vyk
