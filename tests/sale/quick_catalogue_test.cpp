/*
 * Checks what the quick sale screen lists: folders and products for the catalogue, groups and
 * customers for the customer tab. The catalogue takes a search index, a category list and a label
 * for uncategorised products through setInputs, and builds its folder tree from them when it is
 * first needed or when prepareTree is awaited. gridRows then answers with folders and with
 * positions into the index, which QuickCatalogueModel resolves against that same index. The
 * customer model works directly on vectors owned by the caller. Most expectations are written as
 * one joined string in which folders stand in square brackets, so content and order are checked
 * together.
 */
#include "application/sale/quick/quick_catalogue.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "application/sale/quick/quick_catalogue_model.h"
#include "application/sale/quick/quick_customer_model.h"
#include "cart/cart_test_support.h"
#include "l10n/app_localizations.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

// An empty categoryId with a categoryName makes a product that can be placed by name only; with
// both empty it has no category at all.
Product quickCatalogueProduct(int n, const char* categoryId, const char* categoryName = "") {
    Product p = test::cartProduct(n);
    p.defaultProductCategoryId = QString::fromUtf8(categoryId);
    p.categoryName = QString::fromUtf8(categoryName);
    return p;
}

class QuickCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppLocale(QLocale(QStringLiteral("en")));
        // D is at the top and N and B lie under it. N is listed before B, so an expectation of
        // "[Bia],[Nước ngọt]" shows that folders are ordered by name and not by their place in
        // this list.
        auto categories = std::make_shared<std::vector<ProductCategory>>();
        categories->push_back(ProductCategory{.id = "D", .parent = "0", .name = QStringLiteral("Đồ uống")});
        categories->push_back(ProductCategory{.id = "N", .parent = "D", .name = QStringLiteral("Nước ngọt")});
        categories->push_back(ProductCategory{.id = "B", .parent = "D", .name = QStringLiteral("Bia")});
        _categories = categories;
        catalogue.setInputs(index, _categories, QStringLiteral("Other"));
    }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }

    // Flattens the rows for comparison: folders first as "[name]", then the code of the product at
    // each position in the index.
    QStringList names(const QuickCatalogueRows& rows) const {
        QStringList out;
        for (const CategoryNode& folder : rows.folders) out << QStringLiteral("[") + folder.name + QStringLiteral("]");
        for (int position : rows.positions) out << index.products()[static_cast<std::size_t>(position)].productCode;
        return out;
    }

    // Products 1 and 3 are in N and 2 is in B. Product 4 has no category and falls under "Other",
    // while 5 has only the name "Bánh" and gets a folder of that name.
    ProductSearchIndex index{std::vector<Product>{quickCatalogueProduct(1, "N"), quickCatalogueProduct(2, "B"),
                                                  quickCatalogueProduct(3, "N"), quickCatalogueProduct(4, ""),
                                                  quickCatalogueProduct(5, "", "Bánh")}};
    // Kept as a member so that tests can pass the very same list to setInputs again, which must
    // not count as a change.
    std::shared_ptr<const std::vector<ProductCategory>> _categories;
    QuickCatalogue catalogue;
};

struct QuickGridCase {
    const char* name;
    const char* key;
    // No value means that no folder is open, which shows the top level.
    std::optional<const char*> open;
    const char* shown;
};

class QuickCatalogueGrid : public QuickCatalogueTest, public ::testing::WithParamInterface<QuickGridCase> {};

TEST_P(QuickCatalogueGrid, ShowsTheLevelOrTheMatchesFlat) {
    const QuickGridCase& c = GetParam();
    std::optional<QString> open;
    if (c.open) open = QString::fromUtf8(*c.open);
    EXPECT_EQ(names(catalogue.gridRows(QString::fromUtf8(c.key), open)).join(QLatin1Char(',')),
              QString::fromUtf8(c.shown));
}

// Product 4 makes the "Other" folder appear at the top, and an unknown id such as "ZZ" falls back
// to that level instead of showing an empty grid. A search key overrides the open folder: "sp0000"
// finds all five products even though N, which holds two of them, is open.
INSTANTIATE_TEST_SUITE_P(
    Levels, QuickCatalogueGrid,
    ::testing::Values(QuickGridCase{"TopHoldsFoldersOnly", "", {}, "[Bánh],[Đồ uống],[Other]"},
                      QuickGridCase{"FolderThenProducts", "", "D", "[Bia],[Nước ngọt]"},
                      QuickGridCase{"LeafProductsInListOrder", "", "N", "SP00001,SP00003"},
                      QuickGridCase{"UnknownIdIsTheTop", "", "ZZ", "[Bánh],[Đồ uống],[Other]"},
                      QuickGridCase{"SearchIsFlat", "sp0000", "N", "SP00001,SP00002,SP00003,SP00004,SP00005"},
                      QuickGridCase{"SearchWithoutMatch", "zzz", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The first three reads and a repeated setInputs with equal inputs share one tree. A changed label
// for uncategorised products makes the count 2, and an index built anew from the same products
// makes it 3, so the tree is tied to the identity of the list and not to its content.
TEST_F(QuickCatalogueTest, TreeIsBuiltOncePerInputs) {
    catalogue.gridRows(QString(), std::nullopt);
    catalogue.gridRows(QString(), QStringLiteral("D"));
    catalogue.setInputs(index, _categories, QStringLiteral("Other"));
    catalogue.path(QStringLiteral("N"));
    EXPECT_EQ(catalogue.treeBuilds(), 1);
    // setInputs alone is not enough for the count to be checked; the gridRows call that follows
    // makes the catalogue use the new inputs.
    catalogue.setInputs(index, _categories, QStringLiteral("Khác"));
    catalogue.gridRows(QString(), std::nullopt);
    EXPECT_EQ(catalogue.treeBuilds(), 2);
    catalogue.setInputs(ProductSearchIndex(index.products().toVector()), _categories, QStringLiteral("Khác"));
    catalogue.gridRows(QString(), std::nullopt);
    EXPECT_EQ(catalogue.treeBuilds(), 3) << "a reloaded product list is another list";
}

// Before prepareTree there is no tree. Afterwards the grid must use the prepared one, so the count
// stays at 1 instead of rising to 2 on the first read.
TEST_F(QuickCatalogueTest, TreePreparedOffTheUiThreadIsKeptForTheSameInputs) {
    EXPECT_FALSE(catalogue.treeReady());
    const auto ready = test::awaitTask(catalogue.prepareTree());
    ASSERT_TRUE(ready.finished && ready.value);
    EXPECT_TRUE(*ready.value);
    EXPECT_TRUE(catalogue.treeReady());
    catalogue.gridRows(QString(), std::nullopt);
    EXPECT_EQ(catalogue.treeBuilds(), 1) << "the grid takes the prepared tree";
}

TEST_F(QuickCatalogueTest, PathRunsFromTheTop) {
    QStringList path;
    for (const CategoryNode& node : catalogue.path(QStringLiteral("N"))) path << node.name;
    EXPECT_EQ(path, (QStringList{QStringLiteral("Đồ uống"), QStringLiteral("Nước ngọt")}));
}

TEST_F(QuickCatalogueTest, ModelGivesPositionsNotCopies) {
    QuickCatalogueModel model;
    model.setRows(index, catalogue.gridRows(QString(), QStringLiteral("N")));
    ASSERT_EQ(model.rowCount(), 2);
    // Leaf N holds the positions 0 and 2, so row 1 is the product at index 2, P3. Comparing
    // addresses proves that the model hands out the index's own object, which therefore has to
    // outlive any use of that pointer.
    EXPECT_EQ(model.product(1), &index.products()[2]);
    EXPECT_EQ(model.data(model.index(1), QuickCatalogueModel::PriceRole).toString().isEmpty(), false);
    EXPECT_EQ(model.rowOfProduct(QStringLiteral("P3")), 1);
}

// At the top level row 0 is a folder, which is asserted first because the tooltip is compared with
// a folder's display text.
TEST_F(QuickCatalogueTest, AFolderTileShowsItsWholeNameOnHover) {
    QuickCatalogueModel model;
    model.setRows(index, catalogue.gridRows(QString(), std::nullopt));
    ASSERT_GT(model.rowCount(), 0);
    ASSERT_TRUE(model.data(model.index(0), QuickCatalogueModel::FolderRole).toBool());
    EXPECT_EQ(model.data(model.index(0), Qt::ToolTipRole).toString(),
              model.data(model.index(0), Qt::DisplayRole).toString());
}

// ---- customers ----

struct QuickCustomerCase {
    const char* name;
    bool grid;
    const char* key;
    // The open group's key: a category id, or the category name for customers that carry no id, as
    // with "VIP".
    std::optional<const char*> group;
    const char* shown;
};

class QuickCustomerRows : public ::testing::TestWithParam<QuickCustomerCase> {};

TEST_P(QuickCustomerRows, FollowTheViewSearchAndGroup) {
    // This class has no SetUp, so the locale is switched in the body. The checks below do not
    // abort the test, so the reset in its last line is reached even after a mismatch.
    applyAppLocale(QLocale(QStringLiteral("en")));
    const QuickCustomerCase& c = GetParam();
    // The four customers cover the ways to find a group: 1 and 4 have just a name, 2 has an id
    // that the category list resolves to "Sỉ", and 3 has an id missing from that list and ends up
    // in the walk-in group.
    const std::vector<Customer> customers{
        Customer{.customerId = "1", .customerName = QStringLiteral("Quốc Hà"), .customerCategoryName = "VIP"},
        Customer{.customerId = "2", .customerName = QStringLiteral("Lan"), .customerCategoryId = "G2"},
        Customer{.customerId = "3", .customerName = QStringLiteral("Minh"), .customerCategoryId = "??"},
        Customer{.customerId = "4", .customerName = QStringLiteral("Hà Vy"), .customerCategoryName = "VIP"}};
    const std::vector<CustomerCategory> categories{CustomerCategory{.categoryId = "G2", .categoryName = "Sỉ"}};
    QuickCustomerModel model;
    // The model is given pointers, so both vectors must stay alive and unchanged in place while it
    // is used.
    model.setInputs(&customers, &categories);
    std::optional<QString> group;
    if (c.group) group = QString::fromUtf8(*c.group);
    model.show(c.grid, QString::fromUtf8(c.key), group);
    QStringList shown;
    // isFolder has to be asked first, since customer(i) is dereferenced and is meant for customer
    // rows.
    for (int i = 0; i < model.rowCount(); ++i)
        shown << (model.isFolder(i) ? QStringLiteral("[") + model.groupName(i) + QStringLiteral("]")
                                    : model.customer(i)->customerName);
    EXPECT_EQ(shown.join(QLatin1Char(',')), QString::fromUtf8(c.shown));
    applyAppLocale(QLocale(QStringLiteral("vi")));
}

// The list view ignores the open group, and the grid follows it until a search is typed: "minh"
// finds Minh although VIP is open. "ha" matching both "Quốc Hà" and "Hà Vy" shows that the search
// disregards accents and case.
INSTANTIATE_TEST_SUITE_P(
    Views, QuickCustomerRows,
    ::testing::Values(QuickCustomerCase{"ListIgnoresTheGroup", false, "", "VIP", "Quốc Hà,Lan,Minh,Hà Vy"},
                      QuickCustomerCase{"ListSearch", false, "ha", {}, "Quốc Hà,Hà Vy"},
                      QuickCustomerCase{"GridFoldersSorted", true, "", {}, "[Sỉ],[VIP],[Walk-in group]"},
                      QuickCustomerCase{"GridGroup", true, "", "VIP", "Quốc Hà,Hà Vy"},
                      QuickCustomerCase{"GridSearchCrossesGroups", true, "minh", "VIP", "Minh"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyk
