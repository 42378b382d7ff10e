#pragma once

#include <concepts>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "domain/catalog/product.h"
#include "domain/category/category_node.h"
#include "domain/category/product_category.h"
#include "domain/search/ordered_products.h"

namespace vyk {

/// One folder view: the path from the top down to the folder, its
/// sub-folders in sorted order and its products (none at the root).
struct CategoryLevel {
    std::vector<CategoryNode> path{};
    std::vector<CategoryNode> children{};
    std::vector<Product> products{};
};

/// Folders of product categories for the tile sale screens. Tolerates what
/// real catalogues hold: inactive categories, unknown or missing parents,
/// parent loops (cut), and products with a missing or unknown category.
class CategoryTree {
public:
    static inline const QString kOtherId = QStringLiteral("__other__");
    static inline const QString kNamePrefix = QStringLiteral("name:");

    /// `otherLabel` names the catch-all folder of products without a usable
    /// category ("Khác", "Autre", "Other").
    static CategoryTree build(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                              const std::vector<Product>& products);
    /// The same over the products of a search index (a template only so that
    /// `{}` reads as no products, not as an empty index).
    template <std::same_as<OrderedProducts> Products>
    static CategoryTree build(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                              const Products& products);

    /// The same folders with each product filed by its position in
    /// `products` instead of a copy: a large catalogue is not copied again.
    /// `level()` then lists no products; `positionsOf()` gives them.
    static CategoryTree buildPositions(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                       const std::vector<Product>& products);
    template <std::same_as<OrderedProducts> Products>
    static CategoryTree buildPositions(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                       const Products& products);

    /// The view of a folder; the root view for nullopt or an unknown id.
    CategoryLevel level(const std::optional<QString>& nodeId) const;

    /// Every folder, categories first in list order, then synthetic ones.
    const std::vector<CategoryNode>& nodes() const { return _nodes; }
    const CategoryNode* node(const QString& id) const;
    /// Ids of the sub-folders of `parentId` ("" for the root), sorted by
    /// folded name, ties by name.
    QStringList children(const QString& parentId) const { return _children.value(parentId); }
    /// The products filed directly under a folder, in product list order.
    std::vector<Product> productsOf(const QString& nodeId) const { return _productsByNode.value(nodeId); }
    /// Positions in the product list of the products filed directly under a
    /// folder, in list order (a tree from buildPositions()).
    const std::vector<int>& positionsOf(const QString& nodeId) const;

private:
    template <typename Products>
    static CategoryTree buildTree(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                  const Products& products, bool copies);

    std::vector<CategoryNode> _nodes{};
    QHash<QString, qsizetype> _nodeIndex{};
    QHash<QString, QStringList> _children{};
    QHash<QString, std::vector<Product>> _productsByNode{};
    QHash<QString, std::vector<int>> _positionsByNode{};
};

}  // namespace vyk
