/*
 * Exercises product and customer search, where text is folded (lower-cased, with Vietnamese marks
 * removed) before it is compared. The product index is held to two references: plain matching over
 * the same list, and a new index built from a list edited by hand. Most rewrite tests follow one
 * path: change a plain vector, pass the same change to the index, then compare search results or
 * list order. That comparison depends on the vector and the index using the same ordering and the
 * same place among equal names. Customer search is checked both directly and through its index,
 * including the separate key used for phone numbers.
 */
#include "domain/search/product_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "domain/search/customer_search.h"
#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::Customer;
using vyk::Product;

// Fills just the id, code and name; the product's other fields keep their defaults.
Product searchableProduct(const QString& id, const QString& code, const QString& name) {
    return Product{.productId = id, .productCode = code, .productName = name};
}

// Ids start at 1 while the index reports positions from 0, so product "1" is position 0 in the
// tests that use this list unsorted.
std::vector<Product> searchCatalogue() {
    return {
        searchableProduct(u"1"_s, u"CF01"_s, u"Cà Phê Sữa Đá"_s),
        searchableProduct(u"2"_s, u"cf01"_s, u"Cà phê đen"_s),  // same code in lower case: the first one wins
        searchableProduct(u"3"_s, u"TRA-DAO"_s, u"Trà Đào"_s),
        searchableProduct(u"4"_s, u"Đ12"_s, u"Bánh mì"_s),
    };
}

TEST(ProductSearch, ExactCodeIgnoresCaseAndSurroundingSpaces) {
    const auto products = searchCatalogue();
    const vyk::ProductSearchIndex index(products);
    for (const QString& text : {u"  cf01 "_s, u"CF01"_s}) {
        EXPECT_EQ(vyk::matchProductByExactCode(products, text)->productId, u"1"_s);
        EXPECT_EQ(index.matchExactCode(text)->productId, u"1"_s);
    }
    EXPECT_EQ(index.matchExactCode(u"tra-dao"_s)->productId, u"3"_s);
    // The typed text is folded but the code only lower-cased: "d12" is not "đ12".
    EXPECT_FALSE(vyk::matchProductByExactCode(products, u"Đ12"_s));
    EXPECT_FALSE(index.matchExactCode(u"Đ12"_s));
    // Spaces trim down to nothing, which matches no product, and a prefix such as "CF0" is not
    // enough for an exact match.
    EXPECT_FALSE(index.matchExactCode(u"   "_s));
    EXPECT_FALSE(index.matchExactCode(u"CF0"_s));
}

TEST(ProductSearch, MatchesFoldedNameOrCode) {
    const vyk::ProductSearchIndex index(searchCatalogue());
    EXPECT_EQ(index.matching(u"ca phe"_s), (std::vector<std::size_t>{0, 1}));
    // The second argument caps the number of results, keeping the earliest positions: {0, 1}
    // becomes {0}.
    EXPECT_EQ(index.matching(u"ca phe"_s, 1), (std::vector<std::size_t>{0}));
    EXPECT_EQ(index.matching(u"dao"_s), (std::vector<std::size_t>{2}));
    EXPECT_EQ(index.matching(u"d12"_s), (std::vector<std::size_t>{3}));  // the folded code
    EXPECT_TRUE(index.matching(u"pho"_s).empty());
    EXPECT_TRUE(vyk::productMatchesSearchKey(searchCatalogue()[0], u"sua da"_s));
    EXPECT_FALSE(vyk::productMatchesSearchKey(searchCatalogue()[0], u"Sua"_s));  // the key must already be folded

    const vyk::ProductSearchIndex copy = index;  // copies share the keys
    // Equal addresses prove that the key object itself is shared, not merely that its contents are
    // equal.
    EXPECT_EQ(&copy.keys(0), &index.keys(0));
    EXPECT_EQ(vyk::ProductSearchIndex().size(), 0u);
}

TEST(ProductSearch, IndexAgreesWithPlainMatchingOnEveryQuery) {
    // The index rules products out by a summary of their keys before comparing
    // text; it must never drop a product that plain matching keeps.
    const QStringList words = {u"Cà Phê"_s,  u"Sữa"_s,    u"Đá"_s,  u"Trà"_s,     u"Bánh Mì"_s, u"Phở Bò"_s,
                               u"Nước Ép"_s, u"ca-phe"_s, u"7UP"_s, u"Bia 333"_s, u"日本茶"_s,  u"x"_s};
    std::vector<Product> products;
    for (int i = 0; i < 300; ++i) {
        // The 12 words are paired by two different strides, so a name never repeats one word: i =
        // 0 gives words 0 and 3, "Cà Phê Trà", and i = 1 gives words 1 and 10. The pairs recur
        // every 12 products, while the codes, multiples of 37, stay distinct.
        const QString name = words[i % words.size()] + u' ' + words[(i * 7 + 3) % words.size()];
        products.push_back(searchableProduct(QString::number(i), u"SP"_s + QString::number(i * 37), name));
    }
    const vyk::ProductSearchIndex index(products);
    // The mix covers an empty query, single characters, text crossing a word boundary such as "e
    // b", non-Latin text and a trailing space. Some have no match at all: "x x" is in no name,
    // although "x" is.
    const QStringList queries = {u""_s,   u"a"_s,   u"ca"_s,    u"ca phe"_s, u"phe sua"_s, u"sua da"_s,  u"3"_s,
                                 u"33"_s, u"sp1"_s, u"sp111"_s, u"7up"_s,    u"本茶"_s,    u"e b"_s,     u"-"_s,
                                 u" "_s,  u"zz"_s,  u"ep ca"_s, u"p"_s,      u"x x"_s,     u"bia 333 "_s};
    for (const QString& query : queries) {
        // Positions are gathered in ascending order, so the comparison below also requires the
        // index to answer in list order.
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < products.size(); ++i)
            if (vyk::productMatchesSearchKey(products[i], query)) expected.push_back(i);
        EXPECT_EQ(index.matching(query), expected) << query.toStdString();
    }
}

/// Everything a search can tell of an index: each query's products, by id
/// in list order, and each exact code's product.
std::vector<QStringList> searchOutcome(const vyk::ProductSearchIndex& index) {
    std::vector<QStringList> outcome;
    for (const QString& query : {u""_s, u"ca phe"_s, u"banh"_s, u"sp1"_s, u"da"_s, u"mi que"_s, u"x"_s}) {
        QStringList ids;
        // Positions are turned into ids so that two indexes are compared by the products they
        // find.
        for (std::size_t position : index.matching(query)) ids << index.products()[position].productId;
        outcome.push_back(ids);
    }
    for (const QString& code : {u"cf01"_s, u"sp10"_s, u"sp11"_s, u"new"_s, u"tra-dao"_s}) {
        const auto found = index.matchExactCode(code);
        // A code with no match is recorded as "-", so an outcome has 12 entries, 7 for queries and
        // 5 for codes, and a miss cannot shift the later ones.
        outcome.push_back({found ? found->productId : u"-"_s});
    }
    return outcome;
}

// Compares UTF-16 code units, not Vietnamese alphabetical order: "Đ" sorts after "X", which is why
// a product named "Đá me" lands at the end of the list. The same function must order both the
// vector and the index, or their positions would diverge.
bool beforeByName(const Product& a, const Product& b) { return a.productName < b.productName; }

TEST(ProductSearch, RewrittenIndexSearchesAsAFreshBuild) {
    // One change to the list: a product replaces or adds the entry with that id, and an empty
    // optional removes it.
    struct Write {
        const char* what;
        QString productId;
        std::optional<Product> product;
    };
    // Sorted, the six products have ids 6, 4, 1, 5, 2, 3. Removing "1" must hand code "cf01" on to
    // "2", and giving "4" the code SP10 puts it ahead of "5", which held that code alone.
    const std::vector<Write> writes = {
        {"renamed, moving down the list", u"1"_s, searchableProduct(u"1"_s, u"CF01"_s, u"Xôi gà"_s)},
        {"renamed in place", u"3"_s, searchableProduct(u"3"_s, u"TRA-DAO"_s, u"Trà Đào Cam"_s)},
        {"first of a shared code removed", u"1"_s, std::nullopt},
        {"code changed to one another holds", u"4"_s, searchableProduct(u"4"_s, u"SP10"_s, u"Bánh mì que"_s)},
        {"added at the front", u"9"_s, searchableProduct(u"9"_s, u"NEW"_s, u"An bánh"_s)},
        {"added last", u"8"_s, searchableProduct(u"8"_s, u"SP11"_s, u"Đá me"_s)},
        {"unknown id removed", u"77"_s, std::nullopt},
    };
    for (const Write& write : writes) {
        std::vector<Product> products = searchCatalogue();
        products.push_back(searchableProduct(u"5"_s, u"SP10"_s, u"Cà phê muối"_s));
        products.push_back(searchableProduct(u"6"_s, u"sp1"_s, u"Bánh bao"_s));
        std::sort(products.begin(), products.end(), beforeByName);
        vyk::ProductSearchIndex index(products);
        const vyk::ProductSearchIndex before = index;

        // The expected list is made by erasing the id and inserting at upper_bound, which places a
        // product after others of the same name. For the unknown id "77" both steps do nothing,
        // and rewrite must likewise leave the list alone.
        std::erase_if(products, [&](const Product& p) { return p.productId == write.productId; });
        if (write.product)
            products.insert(std::upper_bound(products.begin(), products.end(), *write.product, beforeByName),
                            *write.product);
        index.rewrite(write.productId, write.product, beforeByName);

        const vyk::ProductSearchIndex fresh(products);
        EXPECT_EQ(searchOutcome(index), searchOutcome(fresh)) << write.what;
        ASSERT_EQ(index.size(), products.size()) << write.what;
        for (std::size_t i = 0; i < products.size(); ++i)
            EXPECT_EQ(index.products()[i].productId, products[i].productId) << write.what << " at " << i;
        // A copy taken before keeps the list it was given.
        EXPECT_EQ(before.size(), 6u) << write.what;
        EXPECT_EQ(before.matching(u"ca phe"_s).size(), 3u) << write.what;
    }
}

TEST(ProductSearch, ARewriteToldWhereTheProductIsListedFindsItAmongItsNamesakes) {
    // Many products share each name: the one written is found among them by
    // id, a wrong name falls back to the whole list, and "listed nowhere"
    // adds without a search.
    std::vector<Product> products;
    for (int i = 0; i < 60; ++i)
        products.push_back(searchableProduct(QString::number(i), u"SP"_s + QString::number(i), u"Tên "_s + QString::number(i % 3)));
    // A stable sort keeps products of equal name in creation order, giving three runs of 20
    // namesakes with a known order inside each.
    std::stable_sort(products.begin(), products.end(), beforeByName);
    vyk::ProductSearchIndex told(products);
    vyk::ProductSearchIndex searched(products);
    using ListedAs = vyk::ProductSearchIndex::ListedAs;
    for (int round = 0; round < 30; ++round) {
        // 11 and 60 share no factor, so the 30 rounds write 30 different products.
        const QString id = QString::number((round * 11) % 60);
        const auto listed = std::find_if(products.begin(), products.end(), [&](const Product& p) { return p.productId == id; });
        ASSERT_NE(listed, products.end());
        // Copied before the erase, which invalidates the iterator and destroys the product it
        // points to.
        const QString oldName = listed->productName;
        const Product now = searchableProduct(id, u"SP"_s + QString::number(round), u"Tên "_s + QString::number(round % 4));
        products.erase(listed);
        products.insert(std::upper_bound(products.begin(), products.end(), now, beforeByName), now);
        // Every fifth round passes a name no product has, forcing the fallback. The hint may only
        // change how the product is looked up, so both indexes must report the same move.
        const auto moved = told.rewrite(id, now, beforeByName, ListedAs{round % 5 == 4 ? u"wrong"_s : oldName});
        const auto expected = searched.rewrite(id, now, beforeByName);
        ASSERT_EQ(moved.from, expected.from) << round;
        ASSERT_EQ(moved.to, expected.to) << round;
    }
    const Product added = searchableProduct(u"new"_s, u"NEW"_s, u"Tên 2"_s);
    products.insert(std::upper_bound(products.begin(), products.end(), added, beforeByName), added);
    // The id is new to the list, which is what makes it valid to say the product is listed
    // nowhere.
    told.rewrite(added.productId, added, beforeByName, ListedAs{std::nullopt});
    ASSERT_EQ(told.size(), products.size());
    for (std::size_t i = 0; i < products.size(); ++i) EXPECT_EQ(told.products()[i].productId, products[i].productId) << i;
    EXPECT_EQ(searchOutcome(told), searchOutcome(vyk::ProductSearchIndex(products)));
}

TEST(ProductSearch, ManyRewritesKeepSearchingAsAFreshBuild) {
    // Enough writes that the replaced keys are compacted away more than once.
    std::vector<Product> products;
    for (int i = 0; i < 40; ++i)
        products.push_back(searchableProduct(QString::number(i), u"SP"_s + QString::number(i), u"Bánh "_s + QString::number(i)));
    std::sort(products.begin(), products.end(), beforeByName);
    vyk::ProductSearchIndex index(products);
    for (int round = 0; round < 200; ++round) {
        // 7 and 40 share no factor, so 40 rounds reach each product once and 200 rounds rewrite
        // each one five times.
        const QString id = QString::number((round * 7) % 40);
        // Codes cycle through 13 values among 40 products, so many are shared, and the alternating
        // name prefix moves products between distant parts of the list.
        const Product now = searchableProduct(id, u"SP"_s + QString::number(round % 13),
                                              (round % 2 ? u"Cà phê "_s : u"Xôi "_s) + QString::number(round));
        std::erase_if(products, [&](const Product& p) { return p.productId == id; });
        products.insert(std::upper_bound(products.begin(), products.end(), now, beforeByName), now);
        index.rewrite(id, now, beforeByName);
    }
    EXPECT_EQ(searchOutcome(index), searchOutcome(vyk::ProductSearchIndex(products)));
}

TEST(ProductSearch, SharedCodesFindTheirFirstProductThroughManyWrites) {
    // Products written again and again at one place of the list, many of them
    // sharing codes: each code's first product stays the one a fresh build finds.
    std::vector<Product> products;
    for (int i = 0; i < 30; ++i)
        products.push_back(searchableProduct(QString::number(i), u"C"_s + QString::number(i % 7), u"Bánh "_s + QString::number(i)));
    std::sort(products.begin(), products.end(), beforeByName);
    vyk::ProductSearchIndex index(products);
    int removed = 0;
    for (int round = 0; round < 240; ++round) {
        // The id is a copy because the product it is read from may be erased below while the id is
        // still needed.
        QString id;
        std::optional<Product> now;
        // Rounds take turns adding, removing and rewriting. The list therefore stays at 30 or 31
        // products and is never empty when its size is used as a divisor.
        if (round % 3 == 0) {
            id = u"n"_s + QString::number(round);
            // "A" sorts before the "Bánh" names, so written products gather at the front and often
            // become the first holder of a code.
            now = searchableProduct(id, u"C"_s + QString::number(round % 7), u"A"_s);
        } else if (round % 3 == 1) {
            id = products[static_cast<std::size_t>(removed++ * 5) % products.size()].productId;
        } else {
            id = products[static_cast<std::size_t>(round) % products.size()].productId;
            now = searchableProduct(id, u"C"_s + QString::number(round % 9), u"A"_s);
        }
        std::erase_if(products, [&](const Product& p) { return p.productId == id; });
        if (now) products.insert(std::upper_bound(products.begin(), products.end(), *now, beforeByName), *now);
        index.rewrite(id, now, beforeByName);

        const vyk::ProductSearchIndex fresh(products);
        // Codes 7 and 9 are never handed out: additions use round % 7, and rewrites happen where
        // round % 9 is 2, 5 or 8. Those two check that a missing code stays missing.
        for (int code = 0; code < 10; ++code) {
            const QString text = u"c"_s + QString::number(code);
            const auto found = index.matchExactCode(text);
            const auto expected = fresh.matchExactCode(text);
            // Presence is compared first, so that once found has a value, expected can be
            // dereferenced as well.
            ASSERT_EQ(found.has_value(), expected.has_value()) << "round " << round << " code " << code;
            if (found) {
                ASSERT_EQ(found->productId, expected->productId) << "round " << round << " code " << code;
            }
        }
    }
    EXPECT_EQ(searchOutcome(index), searchOutcome(vyk::ProductSearchIndex(products)));
}

TEST(ProductSearch, ProductsAddedAfterRemovalsSearchAsThemselves) {
    // Each product added takes the storage a removed one left; its keys and
    // its code are its own, and the removed product is found no more.
    std::vector<Product> products;
    for (int i = 0; i < 20; ++i)
        products.push_back(searchableProduct(QString::number(i), u"SP"_s + QString::number(i), u"Bánh "_s + QString::number(i + 10)));
    std::sort(products.begin(), products.end(), beforeByName);
    vyk::ProductSearchIndex index(products);
    struct Step {
        QString removed;
        Product added;
    };
    // The last step removes "n1", itself added by the first, so storage is reused a second time.
    // Its code "sp1" is also held by product "1", whose name "Bánh 11" sorts before "Bánh mì que"
    // and so keeps the code.
    const std::vector<Step> steps = {
        {u"3"_s, searchableProduct(u"n1"_s, u"NEW"_s, u"An bánh"_s)},
        {u"17"_s, searchableProduct(u"n2"_s, u"CF01"_s, u"Xôi gà"_s)},
        {u"0"_s, searchableProduct(u"n3"_s, u"SP11"_s, u"Cà phê muối"_s)},
        {u"n1"_s, searchableProduct(u"n4"_s, u"sp1"_s, u"Bánh mì que"_s)},
    };
    for (const Step& step : steps) {
        std::erase_if(products, [&](const Product& p) { return p.productId == step.removed; });
        // Removal comes first so that the product added next can take over the freed storage; in
        // the other order the addition would find none from this step.
        index.rewrite(step.removed, std::nullopt, beforeByName);
        products.insert(std::upper_bound(products.begin(), products.end(), step.added, beforeByName), step.added);
        index.rewrite(step.added.productId, step.added, beforeByName);

        const vyk::ProductSearchIndex fresh(products);
        EXPECT_EQ(searchOutcome(index), searchOutcome(fresh)) << step.added.productId.toStdString();
        ASSERT_EQ(index.size(), products.size());
        for (std::size_t i = 0; i < products.size(); ++i) {
            EXPECT_EQ(index.products()[i].productId, products[i].productId) << i;
            // Keys are recomputed from the product itself, which would expose a key left behind by
            // the storage's previous owner.
            EXPECT_EQ(index.keys(i).code, vyk::ProductSearchKeys::of(products[i]).code) << i;
        }
        for (const Product& product : products) {
            // Each product's own folded name is used as the query, so at least that product has to
            // be found.
            EXPECT_EQ(index.matching(vyk::ProductSearchKeys::of(product).name).empty(), false)
                << product.productId.toStdString();
        }
    }
    EXPECT_TRUE(index.matching(u"banh 13"_s).empty());  // product 3, removed
    EXPECT_FALSE(index.matchExactCode(u"new"_s));  // n1's code left with it
    EXPECT_EQ(index.matchExactCode(u"cf01"_s)->productId, u"n2"_s);
    // Valid positions end at size() - 1, and the first one past the end throws.
    EXPECT_THROW(index.keys(index.size()), std::out_of_range);
}

// The id, code and address are fixed, so "kh001" and "le loi" match any customer made here,
// whatever its name or phones.
Customer customer(const QString& name, std::optional<QString> phone, std::optional<QString> landline = std::nullopt) {
    return Customer{.customerId = u"c"_s,
                    .customerCode = u"KH001"_s,
                    .customerName = name,
                    .customerPhone = phone,
                    .address = u"12 Lê Lợi"_s,
                    .landline = landline};
}

TEST(CustomerSearch, MatchesTextAndPhoneForms) {
    const Customer shop = customer(u"Cửa Hàng Hoa"_s, u"0987 654 321"_s, u"(028) 3822.1234"_s);
    // Phone matching ignores punctuation and the leading 0 or 84, so "+84987654321" and
    // "0987-654-321" both become 987654321. A query containing letters, such as "9876x", is
    // compared as text only. "hoa 0987" fails because the name and phone are separate fields in
    // that text. A blank or null query matches everyone.
    const struct {
        QString query;
        bool matches;
    } cases[] = {
        {u"cua hang"_s, true}, {u"CỬA"_s, true},          {u"kh001"_s, true},       {u"le loi"_s, true},
        {u"987654"_s, true},   {u"+84987654321"_s, true}, {u"84987654321"_s, true}, {u"0987-654-321"_s, true},
        {u"38221234"_s, true}, {u"   "_s, true},          {QString(), true},        {u"hoa 0987"_s, false},
        {u"12345"_s, false},   {u"9876x"_s, false},
    };
    const vyk::CustomerSearchIndex index({shop});
    for (const auto& c : cases) {
        // The raw query is passed in and folded by the search itself, so "CỬA" matches;
        // productMatchesSearchKey expects a key that is already folded.
        EXPECT_EQ(vyk::customerMatchesSearch(shop, c.query), c.matches) << c.query.toStdString();
        EXPECT_EQ(index.matching(vyk::CustomerSearchQuery(c.query)).size(), c.matches ? 1u : 0u);
    }
}

TEST(CustomerSearch, KeysAndDisplayPhone) {
    const auto keys = vyk::CustomerSearchKeys::of(customer(u"Đức"_s, u"abc"_s, u"0281"_s));
    EXPECT_EQ(keys.text, u"kh001\u0001duc\u0001abc\u00010281\u000112 le loi"_s);
    EXPECT_EQ(keys.phone, u"281"_s);  // "abc" has no phone key
    const vyk::CustomerSearchQuery query(u" 0987 "_s);
    // The text key keeps the leading zero after trimming, while the phone key drops it, so one
    // query can be tried in both forms.
    EXPECT_EQ(query.key(), u"0987"_s);
    EXPECT_EQ(query.phoneKey(), u"987"_s);
    // One letter rules out the phone form altogether; the digit 1 is not picked out of "a1b".
    EXPECT_TRUE(vyk::CustomerSearchQuery(u"a1b"_s).phoneKey().isEmpty());

    // The mobile number is preferred and shown trimmed. A blank one counts as absent and gives way
    // to the landline, and when both are missing or blank there is no number to show.
    EXPECT_EQ(vyk::customerDisplayPhone(customer(u"x"_s, u" 0901 "_s, u"0281"_s)), u"0901"_s);
    EXPECT_EQ(vyk::customerDisplayPhone(customer(u"x"_s, u"  "_s, u" 0281 "_s)), u"0281"_s);
    EXPECT_FALSE(vyk::customerDisplayPhone(customer(u"x"_s, std::nullopt, u""_s)));
}

}  // namespace
