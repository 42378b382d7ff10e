/*
 * Checks how text entered at the counter becomes a product, and how a scale label is matched to
 * the catalogue. The entry is tried as an exact product code, then handed to a unit barcode lookup
 * supplied by the caller, and last searched for among the names. A fake lookup records its
 * questions, which shows both when that step is reached and what text it gets. Scale labels are
 * resolved separately, against a plain list of products.
 */
#include "domain/barcode/counter_entry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "domain/barcode/scale_barcode.h"
#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::CounterEntry;
using vyk::Product;
using vyk::ProductSearchIndex;
using vyk::UnitBarcodeHit;

Product product(const QString& id, const QString& code, const QString& name) {
    return Product{.productId = id, .productCode = code, .productName = name};
}

// The codes 00123 and 123 differ only in leading zeros, so comparing them as numbers would mix up
// p1 and p2. Two names share the word "Thịt" to give an ambiguous search, while "Sữa tươi" is
// unique.
std::vector<Product> catalogue() {
    return {product(u"p1"_s, u"00123"_s, u"Thịt Bò"_s), product(u"p2"_s, u"123"_s, u"Thịt Heo"_s),
            product(u"p3"_s, u"SUA01"_s, u"Sữa tươi"_s)};
}

/// A unit lookup that knows one barcode and records what it was asked.
struct FakeUnitLookup {
    QStringList asked;
    std::optional<UnitBarcodeHit> lookup(const QString& barcode) {
        asked.append(barcode);
        // The leading space is part of the expected text: a caller that trimmed before asking
        // would get no hit.
        if (barcode != u" 8931234567890"_s) return std::nullopt;
        return UnitBarcodeHit{.product = product(u"p9"_s, u"BIA"_s, u"Bia lon"_s),
                              .unit = {.productId = u"p9"_s, .unitId = u"u24"_s, .unitName = u"Thùng"_s}};
    }
};

TEST(CounterEntry, ResolvesInOrderCodeUnitBarcodeName) {
    const ProductSearchIndex index(catalogue());
    FakeUnitLookup units;
    // Captures the fake by reference, so its record stays readable here; a copy would keep the
    // questions to itself.
    const vyk::UnitBarcodeLookup lookup = [&units](const QString& text) { return units.lookup(text); };

    // Codes match after trimming and without regard to case: " sua01 " finds SUA01.
    const CounterEntry byCode = vyk::resolveCounterEntry(index, u" sua01 "_s, lookup);
    EXPECT_EQ(byCode.product->productId, u"p3"_s);
    EXPECT_FALSE(byCode.unit);
    EXPECT_TRUE(units.asked.isEmpty());  // an exact code never asks for a unit

    const CounterEntry byUnit = vyk::resolveCounterEntry(index, u" 8931234567890"_s, lookup);
    EXPECT_EQ(byUnit.product->productId, u"p9"_s);
    EXPECT_EQ(byUnit.unit->unitId, u"u24"_s);
    EXPECT_EQ(units.asked, QStringList{u" 8931234567890"_s});  // the text as typed

    // Neither a code nor a known barcode, so the name decides, and it matches without its
    // diacritics.
    EXPECT_EQ(vyk::resolveCounterEntry(index, u"sua tuoi"_s, lookup).product->productId, u"p3"_s);
    const CounterEntry two = vyk::resolveCounterEntry(index, u"thit"_s, lookup);  // two names match
    // An ambiguous name gives no product at all, not the first of the two.
    EXPECT_FALSE(two.product);
    EXPECT_FALSE(two.unit);
    EXPECT_FALSE(vyk::resolveCounterEntry(index, u"ca"_s, lookup).product);
    EXPECT_FALSE(vyk::resolveCounterEntry(index, u"  "_s, lookup).product);
    // A null lookup is allowed: the unit step drops out and the search still runs.
    EXPECT_EQ(vyk::resolveCounterEntry(index, u"sua"_s, nullptr).product->productId, u"p3"_s);
}

TEST(CounterEntry, LookupFailuresReachTheCaller) {
    const ProductSearchIndex index(catalogue());
    const vyk::UnitBarcodeLookup failing = [](const QString&) -> std::optional<UnitBarcodeHit> {
        throw std::runtime_error("database is locked");
    };
    // "x" is no product code, so the lookup is reached, and its exception must not be turned into
    // "nothing found".
    EXPECT_THROW(vyk::resolveCounterEntry(index, u"x"_s, failing), std::runtime_error);
    // "123" is the exact code of p2, so the failing lookup is never called.
    EXPECT_NO_THROW(vyk::resolveCounterEntry(index, u"123"_s, failing));
}

TEST(ScaleBarcodeResolve, MatchesTheItemCodeExactly) {
    const auto products = catalogue();
    // The label splits into prefix 02, item code 00123, value 01250 and check digit 2. The price
    // is 1250 × 100 = 125000, for a quantity of one.
    const auto price = vyk::ScaleBarcode::resolve(u"0200123012502"_s, products);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->product.productId, u"p1"_s);  // 00123, not 123
    EXPECT_EQ(price->quantity, vyk::Decimal(1));
    EXPECT_EQ(price->price, vyk::Decimal(125000));

    // Prefix 23 carries a weight: 01234 is 1.234, rounded to 1.23, and it becomes the quantity
    // with no price set.
    const auto weight = vyk::ScaleBarcode::resolve(u"2300123012347"_s, products);
    ASSERT_TRUE(weight);
    EXPECT_EQ(weight->quantity, vyk::Decimal::parse(std::string_view("1.23")));
    EXPECT_FALSE(weight->price);

    // A valid label still gives nothing when only code 123 is in the catalogue.
    EXPECT_FALSE(vyk::ScaleBarcode::resolve(u"0200123012502"_s, {product(u"p2"_s, u"123"_s, u"x"_s)}));
    EXPECT_FALSE(vyk::ScaleBarcode::resolve(u"0200123012503"_s, products));
}

}  // namespace
