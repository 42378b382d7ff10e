/*
 * Checks how a flat list of categories and the products become a folder tree. `build` cleans the
 * categories, links them to their parents and files the products, adding folders for products that
 * fit no active category. `level` then gives what one folder shows: the path down to it, its
 * sorted sub-folders and its own products. The tests also cover broken input, such as unknown
 * parents, parent loops and repeated ids.
 */
#include "domain/category/category_tree.h"

#include <gtest/gtest.h>

#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::CategoryLevel;
using vyk::CategoryTree;
using vyk::Product;
using vyk::ProductCategory;

// The id doubles as code and name, so only the category fields affect where the product is filed.
Product filedProduct(const QString& id, const QString& categoryId, std::optional<QString> categoryName = std::nullopt) {
    return Product{.productId = id,
                   .productCode = id,
                   .productName = id,
                   .defaultProductCategoryId = categoryId,
                   .categoryName = categoryName};
}

// Keeps the order of the nodes, so comparing the result checks the sorting too.
QStringList ids(const std::vector<vyk::CategoryNode>& nodes) {
    QStringList result;
    for (const auto& node : nodes) result.append(node.id);
    return result;
}

QStringList productIds(const std::vector<Product>& products) {
    QStringList result;
    for (const auto& p : products) result.append(p.productId);
    return result;
}

TEST(CategoryTree, FilesProductsAndSortsFolders) {
    // Ids and names are trimmed, so " 10 " is the parent that "10" refers to. The entries with id
    // "0" and with a blank name get no folder.
    const std::vector<ProductCategory> categories = {
        {.id = u" 10 "_s, .parent = u"0"_s, .name = u" Đồ uống "_s, .status = u"1"_s},
        {.id = u"11"_s, .parent = u"10"_s, .name = u"Cà phê"_s, .status = QString()},  // empty status: active
        {.id = u"12"_s, .parent = u"10"_s, .name = u"Trà"_s},
        {.id = u"13"_s, .parent = u""_s, .name = u"bánh"_s},
        {.id = u"14"_s, .parent = u"0"_s, .name = u"Ăn vặt"_s, .status = u"0"_s},  // inactive
        {.id = u"0"_s, .name = u"Zero"_s},
        {.id = u"15"_s, .name = u"  "_s},
        {.id = u"16"_s, .parent = u"99"_s, .name = u"Khác nữa"_s},  // unknown parent: top level
        {.id = u"17"_s, .parent = u"17"_s, .name = u"Tự thân"_s},   // its own parent: top level
    };
    // A product goes to the active category with its id. Failing that, a usable id together with a
    // name makes a folder under that id; a name alone makes a "name:" folder; the rest go to the
    // folder for others.
    const std::vector<Product> products = {
        filedProduct(u"a"_s, u"10"_s),
        filedProduct(u"b"_s, u"11"_s),
        filedProduct(u"c"_s, u"14"_s, u"Ăn vặt"_s),  // inactive category, filed by its id with its name
        filedProduct(u"d"_s, u"14"_s),               // same id, now recorded
        filedProduct(u"e"_s, u""_s, u"Đồ Uống"_s),   // by name only
        filedProduct(u"f"_s, u"0"_s, u"do uong"_s),  // the same folded name
        filedProduct(u"g"_s, u""_s),                 // nothing usable
        filedProduct(u"h"_s, u"77"_s),               // unknown id without name
    };
    const CategoryTree tree = CategoryTree::build(categories, u"Khác"_s, products);

    // Categories come first in list order, then the folders added for products as they were
    // needed: 14 for c, the name folder for e, and the one for others for g.
    EXPECT_EQ(ids(tree.nodes()), (QStringList{u"10"_s, u"11"_s, u"12"_s, u"13"_s, u"16"_s, u"17"_s, u"14"_s,
                                              u"name:do uong"_s, u"__other__"_s}));
    EXPECT_EQ(tree.node(u"10"_s)->name, u"Đồ uống"_s);
    // This folder stays apart from category 10 although their folded names are equal: a name alone
    // does not file a product into an existing category.
    EXPECT_EQ(tree.node(u"name:do uong"_s)->name, u"Đồ Uống"_s);  // the first product's name
    EXPECT_EQ(tree.node(u"__other__"_s)->name, u"Khác"_s);

    // No id means the top level, which has no path. Every product here was filed into some folder,
    // so none are left at this level.
    const CategoryLevel root = tree.level(std::nullopt);
    EXPECT_TRUE(root.path.empty());
    EXPECT_TRUE(root.products.empty());
    // Sorted by folded name: an vat, banh, do uong twice (the tie by name: "Đồ Uống" before "Đồ uống"),
    // khac, khac nua, tu than.
    EXPECT_EQ(ids(root.children),
              (QStringList{u"14"_s, u"13"_s, u"name:do uong"_s, u"10"_s, u"__other__"_s, u"16"_s, u"17"_s}));

    const CategoryLevel drinks = tree.level(u"10"_s);
    EXPECT_EQ(ids(drinks.path), QStringList{u"10"_s});
    EXPECT_EQ(ids(drinks.children), (QStringList{u"11"_s, u"12"_s}));
    EXPECT_EQ(productIds(drinks.products), QStringList{u"a"_s});  // next to its sub-folders

    const CategoryLevel coffee = tree.level(u"11"_s);
    // The path runs from the top down and ends with the folder itself.
    EXPECT_EQ(ids(coffee.path), (QStringList{u"10"_s, u"11"_s}));
    EXPECT_TRUE(coffee.children.empty());
    EXPECT_EQ(productIds(coffee.products), QStringList{u"b"_s});

    EXPECT_EQ(productIds(tree.level(u"14"_s).products), (QStringList{u"c"_s, u"d"_s}));
    EXPECT_EQ(productIds(tree.level(u"name:do uong"_s).products), (QStringList{u"e"_s, u"f"_s}));
    EXPECT_EQ(productIds(tree.level(u"__other__"_s).products), (QStringList{u"g"_s, u"h"_s}));
    // A category without products keeps its folder.
    EXPECT_TRUE(tree.level(u"12"_s).products.empty());

    // An unknown id falls back to the top level and not to an empty one.
    const CategoryLevel unknown = tree.level(u"nope"_s);
    EXPECT_TRUE(unknown.path.empty());
    EXPECT_EQ(unknown.children.size(), root.children.size());
}

TEST(CategoryTree, CutsParentLoops) {
    // A and B point at each other, C, D and E form a longer loop, and F hangs below that loop
    // without being part of it.
    const std::vector<ProductCategory> categories = {
        {.id = u"A"_s, .parent = u"B"_s, .name = u"Alpha"_s}, {.id = u"B"_s, .parent = u"A"_s, .name = u"Beta"_s},
        {.id = u"C"_s, .parent = u"D"_s, .name = u"Gamma"_s},  // C → D → E → C
        {.id = u"D"_s, .parent = u"E"_s, .name = u"Delta"_s}, {.id = u"E"_s, .parent = u"C"_s, .name = u"Epsilon"_s},
        {.id = u"F"_s, .parent = u"E"_s, .name = u"Phi"_s},
    };
    const CategoryTree tree = CategoryTree::build(categories, u"Other"_s, {});
    EXPECT_EQ(tree.node(u"A"_s)->parentId, QString());  // the first in list order becomes top-level
    EXPECT_EQ(tree.node(u"B"_s)->parentId, u"A"_s);
    // Only C's link is cut. D keeps E and E keeps C, so the loop becomes the chain C, E, D.
    EXPECT_EQ(tree.node(u"C"_s)->parentId, QString());
    EXPECT_EQ(tree.node(u"E"_s)->parentId, u"C"_s);
    EXPECT_EQ(tree.node(u"D"_s)->parentId, u"E"_s);
    EXPECT_EQ(ids(tree.level(std::nullopt).children), (QStringList{u"A"_s, u"C"_s}));
    // Following the parents from F gives E, then C, and stops there. With the loop uncut, this
    // walk would have no end.
    EXPECT_EQ(ids(tree.level(u"F"_s).path), (QStringList{u"C"_s, u"E"_s, u"F"_s}));
    EXPECT_FALSE(tree.node(u"__other__"_s));  // no product needed it
}

TEST(CategoryTree, RepeatedIdKeepsItsPlaceWithTheLastName) {
    // Id 1 appears twice, with names that sort on opposite sides of "Beta", so the sorted level
    // shows which name was used.
    const CategoryTree tree = CategoryTree::build(
        {{.id = u"1"_s, .name = u"Zeta"_s}, {.id = u"2"_s, .name = u"Beta"_s}, {.id = u"1"_s, .name = u"Alpha"_s}},
        u"Other"_s, {});
    EXPECT_EQ(ids(tree.nodes()), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(tree.node(u"1"_s)->name, u"Alpha"_s);
    // Alpha sorts before Beta; with the first name, Zeta, folder 2 would lead.
    EXPECT_EQ(ids(tree.level(std::nullopt).children), (QStringList{u"1"_s, u"2"_s}));
}

}  // namespace
