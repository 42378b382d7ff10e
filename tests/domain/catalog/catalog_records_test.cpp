/*
 * Checks the values that catalogue records work out for themselves when built with only some
 * fields: a price taken from another price, a count taken from a list, and a hotline joined from
 * several numbers.
 */
#include <gtest/gtest.h>

#include "domain/catalog/location_info.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_page.h"

using vyk::Decimal;

namespace {

TEST(Product, DefaultsFollowTheRetailPrice) {
    const vyk::Product product{.productId = "p1",
                               .productCode = "C1",
                               .productName = "Tea",
                               .productType = "1",
                               .price = Decimal(15000),
                               .wholesalePrice = Decimal(12000),
                               .unitName = "cup",
                               .defaultProductCategoryId = "0",
                               .categoryName = std::nullopt};
    // Copies the retail price of 15000, not the wholesale 12000. The default reads `price`, so
    // that field must stay declared before this one.
    EXPECT_EQ(product.priceBigSale, Decimal(15000));
    EXPECT_TRUE(product.taxPercent.isZero());
    EXPECT_TRUE(product.costPrice.isZero());
    EXPECT_EQ(product.dispStatus, "1");
    // Units that were not given are absent, which is distinct from an empty list.
    EXPECT_FALSE(product.units.has_value());

    const vyk::Product big{.price = Decimal(15000), .priceBigSale = Decimal(13000)};
    EXPECT_EQ(big.priceBigSale, Decimal(13000));
}

TEST(LocationInfo, HotlineJoinsTrimmedNumbers) {
    // The first extension is left unset between two numbers and must not leave a doubled dash.
    const vyk::LocationInfo location{.mobile = " 0281 ", .mobileExt2 = "0282"};
    EXPECT_EQ(location.hotline(), "0281-0282");
    EXPECT_EQ(vyk::LocationInfo{}.hotline(), "");
    // A number of spaces only counts as missing, so "1" stands without any dash.
    const vyk::LocationInfo blanks{.mobile = "  ", .mobileExt1 = "1", .mobileExt2 = ""};
    EXPECT_EQ(blanks.hotline(), "1");
}

TEST(ProductPage, FetchedDefaultsToTheNumberOfProducts) {
    const vyk::ProductPage page{.products = {vyk::Product{}, vyk::Product{}}, .total = 10};
    EXPECT_EQ(page.fetched, 2);
    // A given count wins over the one product in the list; `total` plays no part in either case.
    const vyk::ProductPage given{.products = {vyk::Product{}}, .total = 10, .fetched = 5};
    EXPECT_EQ(given.fetched, 5);
}

}  // namespace
