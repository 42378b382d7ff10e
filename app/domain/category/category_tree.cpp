/*
 * Turns a flat category list and a product list into folders that can be browsed level by level.
 * Active categories are recorded first, then products are filed one by one, and a folder is added
 * whenever a product needs one that is not there yet. Parents are checked, loops cut and children
 * sorted only after that, because these steps look folders up in the complete record. The build
 * functions share one routine and differ in whether products are kept as copies or as positions;
 * the lookups read the finished maps.
 */
#include "domain/category/category_tree.h"

#include <QSet>
#include <algorithm>

#include "domain/search/vn_search_key.h"

namespace vyk {

namespace {

/// Folder names and parents in the order they were first recorded.
class Records {
public:
    bool contains(const QString& id) const { return _index.contains(id); }

    /// Records a folder, or overwrites the name and parent of one already
    /// recorded, which keeps its place.
    void record(const QString& id, const QString& name, const QString& parent) {
        const auto it = _index.constFind(id);
        if (it != _index.cend()) {
            _names[*it] = name;
            _parents[*it] = parent;
            return;
        }
        // The size is read before the appends, so it is the slot the new folder is about to take.
        _index.insert(id, _ids.size());
        _ids.append(id);
        _names.append(name);
        _parents.append(parent);
    }

    const QStringList& ids() const { return _ids; }
    const QString& name(qsizetype i) const { return _names[i]; }
    const QString& parent(qsizetype i) const { return _parents[i]; }
    // Gives -1 for an unknown id, so a result used as a subscript needs an id known to be
    // recorded.
    qsizetype indexOf(const QString& id) const { return _index.value(id, -1); }

private:
    // Maps an id to its slot in the three lists below, which must grow together so that one slot
    // describes one folder.
    QHash<QString, qsizetype> _index;
    QStringList _ids;
    QStringList _names;
    QStringList _parents;
};

// Reduces both spellings of "no parent" to one: " 0 " and "" give "", while " 12 " gives "12".
// Later steps then test only for empty.
QString topLevelAsEmpty(const QString& parent) {
    const QString trimmed = parent.trimmed();
    return trimmed == u"0" ? QString() : trimmed;
}

}  // namespace

CategoryTree CategoryTree::build(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                 const std::vector<Product>& products) {
    return buildTree(categories, otherLabel, products, true);
}

CategoryTree CategoryTree::buildPositions(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                          const std::vector<Product>& products) {
    return buildTree(categories, otherLabel, products, false);
}


const std::vector<int>& CategoryTree::positionsOf(const QString& nodeId) const {
    // One shared empty list lets a reference be returned for a folder without products; a found
    // list belongs to the tree and lives no longer than it.
    static const std::vector<int> none;
    const auto it = _positionsByNode.constFind(nodeId);
    return it == _positionsByNode.cend() ? none : *it;
}

template <typename Products>
CategoryTree CategoryTree::buildTree(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                     const Products& products, bool copies) {
    Records records;
    for (const ProductCategory& category : categories) {
        // An empty status counts as active; any other value than "1" drops the category.
        if (!category.status.isEmpty() && category.status != u"1") continue;
        const QString id = category.id.trimmed();
        // The empty id is the key of the root's children, and "0" means no category, so neither
        // may become a folder.
        if (id.isEmpty() || id == u"0") continue;
        const QString name = category.name.trimmed();
        if (name.isEmpty()) continue;
        records.record(id, name, topLevelAsEmpty(category.parent));
    }

    CategoryTree tree;
    for (std::size_t position = 0; position < products.size(); ++position) {
        const Product& product = products[position];
        const QString cid = product.defaultProductCategoryId.trimmed();
        const QString cname = product.categoryName.value_or(QString()).trimmed();
        const bool hasId = !cid.isEmpty() && cid != u"0";
        QString key;
        if (hasId && records.contains(cid)) {
            key = cid;
        } else if (!cname.isEmpty()) {
            // An unrecorded id still makes a folder when a name comes with it: id "7" with name
            // "Drinks" gives folder "7", shown as "Drinks" at the top level. Without an id, the
            // folded name is the key, so spellings that fold alike share a folder.
            key = hasId ? cid : kNamePrefix + vnSearchKey(cname);
            // The check keeps the first product's spelling, since recording again would overwrite
            // the name.
            if (!records.contains(key)) records.record(key, cname, QString());
        } else {
            key = kOtherId;
            if (!records.contains(key)) records.record(key, otherLabel, QString());
        }
        if (copies) {
            tree._productsByNode[key].push_back(product);
        } else {
            tree._positionsByNode[key].push_back(static_cast<int>(position));
        }
    }

    // Parents: only recorded folders other than the folder itself.
    const QStringList& ids = records.ids();
    // Runs parallel to the ids. A parent that is unknown or the folder itself stays empty here,
    // which moves the folder to the top level.
    std::vector<QString> parents(static_cast<std::size_t>(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const QString& parent = records.parent(i);
        if (!parent.isEmpty() && parent != ids[i] && records.contains(parent))
            parents[static_cast<std::size_t>(i)] = parent;
    }

    // Loops: walk up from every folder; a walk that comes back to one of its
    // own folders cuts the loop by making that folder top-level.
    QSet<QString> proven;
    // With A under B and B under A, the walk from A visits A and B and returns to A, so A loses
    // its parent and B stays below it.
    for (const QString& start : ids) {
        QStringList walk;
        QSet<QString> seen;
        QString current = start;
        // The lookup in the body cannot miss: a walk starts at a recorded folder and follows only
        // parents that passed the check above.
        while (!current.isEmpty() && !seen.contains(current) && !proven.contains(current)) {
            seen.insert(current);
            walk.append(current);
            current = parents[static_cast<std::size_t>(records.indexOf(current))];
        }
        if (!current.isEmpty() && seen.contains(current))
            parents[static_cast<std::size_t>(records.indexOf(current))].clear();
        // Whatever this walk visited now leads to a top-level folder, so later walks stop on
        // reaching it and no folder is walked twice.
        for (const QString& id : walk) proven.insert(id);
    }

    tree._nodes.reserve(static_cast<std::size_t>(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i) {
        tree._nodeIndex.insert(ids[i], i);
        tree._nodes.push_back(
            {.id = ids[i], .name = records.name(i), .parentId = parents[static_cast<std::size_t>(i)]});
    }

    // Children, sorted by folded name (computed once per folder), ties by name.
    std::vector<QString> sortKeys;
    sortKeys.reserve(tree._nodes.size());
    for (const CategoryNode& node : tree._nodes) sortKeys.push_back(vnSearchKey(node.name));
    QHash<QString, std::vector<qsizetype>> childIndexes;
    // Top-level folders have an empty parent id and so collect under "", the key that stands for
    // the root.
    for (qsizetype i = 0; i < ids.size(); ++i)
        childIndexes[tree._nodes[static_cast<std::size_t>(i)].parentId].push_back(i);
    for (auto it = childIndexes.begin(); it != childIndexes.end(); ++it) {
        std::vector<qsizetype>& children = it.value();
        // Indexes are sorted instead of nodes, which keeps the slots in the node index valid.
        // Folders equal in both key and name stay in recorded order.
        std::stable_sort(children.begin(), children.end(), [&](qsizetype a, qsizetype b) {
            const auto ua = static_cast<std::size_t>(a);
            const auto ub = static_cast<std::size_t>(b);
            if (const int byKey = sortKeys[ua].compare(sortKeys[ub]); byKey != 0) return byKey < 0;
            return tree._nodes[ua].name.compare(tree._nodes[ub].name) < 0;
        });
        QStringList& list = tree._children[it.key()];
        for (qsizetype child : children) list.append(tree._nodes[static_cast<std::size_t>(child)].id);
    }
    return tree;
}

const CategoryNode* CategoryTree::node(const QString& id) const {
    const auto it = _nodeIndex.constFind(id);
    // The pointer refers into the tree's own node list, so it must not outlive the tree.
    return it == _nodeIndex.cend() ? nullptr : &_nodes[static_cast<std::size_t>(*it)];
}

CategoryLevel CategoryTree::level(const std::optional<QString>& nodeId) const {
    // An unknown id leaves this null and the id empty, which selects the root's children, an empty
    // path and no products.
    const CategoryNode* shown = nodeId ? node(*nodeId) : nullptr;
    const QString id = shown ? shown->id : QString();

    CategoryLevel result;
    // Climbs to the top, inserting each folder at the front so the path reads downwards. It ends
    // only because the build cut the loops.
    for (const CategoryNode* step = shown; step; step = step->parentId.isEmpty() ? nullptr : node(step->parentId))
        result.path.insert(result.path.begin(), *step);
    // Child ids were taken from the node list itself, so the lookup is not null.
    for (const QString& child : _children.value(id)) result.children.push_back(*node(child));
    if (shown) result.products = _productsByNode.value(id);
    return result;
}

template <std::same_as<OrderedProducts> Products>
CategoryTree CategoryTree::build(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                 const Products& products) {
    return buildTree(categories, otherLabel, products, true);
}

template <std::same_as<OrderedProducts> Products>
CategoryTree CategoryTree::buildPositions(const std::vector<ProductCategory>& categories, const QString& otherLabel,
                                          const Products& products) {
    return buildTree(categories, otherLabel, products, false);
}

// The template bodies are visible only here, so other sources can link against them only through
// these explicit instantiations.
template CategoryTree CategoryTree::build(const std::vector<ProductCategory>&, const QString&, const OrderedProducts&);
template CategoryTree CategoryTree::buildPositions(const std::vector<ProductCategory>&, const QString&,
                                                   const OrderedProducts&);

}  // namespace vyk
