/*
 * Exercises the local product catalogue against a real SQLite file: products and their units,
 * barcode lookup, the kept product lists with their search indexes, and the category list stored
 * as JSON in a setting. The repositories of a test share one PosDatabase, and writes go through a
 * repository, through a second one, or through raw SQL. The kept lists must give the right answer
 * after all of these. Several tests check that by building a new repository on the same database
 * and comparing its answers with those of the long-lived one, which has meaning as long as the new
 * one reads the store itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/local/product_store.h"
#include "data/repositories/local_product_category_repository.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/local_product_unit_repository.h"
#include "data/repositories/product_list_cache.h"
#include "pos_fixture.h"
#include "store_test_printers.h"

namespace vyk::test {
namespace {

/// A decimal from literal text.
vyk::Decimal dec(const char* text) {
    // Parses text, so that a value such as 7000.125 never passes through a double.
    return vyk::Decimal::parse(std::string_view(text));
}

using ::testing::ElementsAre;

// The three prices differ, so a mix-up between them is visible. Fields not named here keep the
// defaults of Product, and tests that need a hidden product or another code set those afterwards.
Product storedProduct(const QString& id, const QString& name, const QString& location = QStringLiteral("L1")) {
    return {.productId = id,
            .productCode = id + QStringLiteral("-code"),
            .productName = name,
            .price = Decimal(1000),
            .priceBigSale = Decimal(900),
            .wholesalePrice = Decimal(800),
            .locationId = location};
}

// The price follows from the factor (6 gives 6000), so units with different factors also differ in
// price.
ProductUnitProduct storedUnit(const QString& productId, const QString& unitId, const QString& name, int factor,
                              bool isDefault = false, std::optional<QString> barcode = std::nullopt) {
    return {.productId = productId,
            .unitId = unitId,
            .unitName = name,
            .factor = Decimal(factor),
            .price = Decimal(factor * 1000),
            .barcode = std::move(barcode),
            .isDefault = isDefault};
}

// Reduces a list to its ids, so one comparison checks both membership and order.
QStringList ids(const std::vector<Product>& products) {
    QStringList result;
    for (const Product& p : products) result << p.productId;
    return result;
}

QStringList unitNames(const std::vector<ProductUnitProduct>& units) {
    QStringList result;
    for (const ProductUnitProduct& u : units) result << u.unitName;
    return result;
}

// Declaration order matters: db needs the path from dir, and the repositories need db. Destruction
// runs in reverse, so the database is closed before its directory is deleted.
class ProductStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    LocalProductRepository products{db};
    LocalProductUnitRepository units{db};
    db::test::LogCapture log;

    QString cell(const QString& sql) {
        const auto rows = db.rawSelect(sql);
        if (rows.empty()) return QStringLiteral("<none>");
        const db::SqlValue& value = rows.front().at(0);
        if (db::isNull(value)) return QStringLiteral("NULL");
        if (auto* text = std::get_if<QString>(&value)) return *text;
        if (auto* number = std::get_if<std::int64_t>(&value)) return QString::number(*number);
        return QStringLiteral("?");
    }
};

TEST_F(ProductStoreTest, TablesFillDefaultsAndRefuseMissingRequiredColumns) {
    db::ProductStore store(db);
    db::ProductsCompanion noCode;
    noCode.productId = QStringLiteral("P1");
    noCode.productName = QStringLiteral("Tea");
    // The companion lacks the product code. It is refused as invalid data, and the count below
    // confirms that no row was written.
    EXPECT_THROW(store.upsertProduct(noCode), db::InvalidDataError);
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM products")), u"0");

    store.upsertProduct(
        db::ProductsCompanion::insert(QStringLiteral("P1"), QStringLiteral("C1"), QStringLiteral("Tea")));
    // Seven defaults joined into one text: product_type 1, then price, price_big_sale,
    // wholesale_price, tax_percent and cost_price at 0, then disp_status 1. A single null among
    // them would turn the whole result into NULL.
    EXPECT_EQ(cell(QStringLiteral("SELECT product_type || price || price_big_sale || wholesale_price || tax_percent || "
                                  "cost_price || disp_status FROM products")),
              u"1000001");
    // An empty result means that all three are empty strings. Were one of them null, cell would
    // answer NULL.
    EXPECT_EQ(cell(QStringLiteral("SELECT default_product_unit_id || default_product_category_id || "
                                  "default_tax_category_id FROM products")),
              u"");
    // coalesce gives the first value that is not null, so NULL here means that all four columns
    // are null.
    EXPECT_EQ(cell(QStringLiteral("SELECT coalesce(unit_name, barcode, location_id, short_description) FROM products")),
              u"NULL");

    db.insert(db.productUnits(),
              db::ProductUnitsCompanion::insert(QStringLiteral("P1"), QStringLiteral("U1"), QStringLiteral("Cup")));
    // Reads as quantity 1, three prices of 0, is_default 0 and no barcode.
    EXPECT_EQ(cell(QStringLiteral("SELECT quantity || price || price_big_sale || wholesale_price || is_default || "
                                  "coalesce(barcode, 'null') FROM product_units")),
              u"10000null");
    // The CHECK on the column refuses this in SQLite itself, so raw SQL cannot get round it
    // either.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE product_units SET is_default = 2")), db::SqlError);
}

TEST_F(ProductStoreTest, UpsertOverwritesAndDeleteLeavesUnits) {
    Product tea = storedProduct(QStringLiteral("P1"), QStringLiteral("Tea"));
    tea.note = QStringLiteral("hot");
    products.upsert(tea);
    tea.productName = QStringLiteral("Green tea");
    // An emptied optional has to overwrite the stored note with null. An upsert that skipped
    // absent fields would leave "hot" behind.
    tea.note = std::nullopt;
    products.upsert(tea);
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) || product_name || coalesce(note, 'NULL') FROM products")),
              u"1Green teaNULL");

    units.replaceUnits(QStringLiteral("P1"), {storedUnit(QStringLiteral("P1"), QStringLiteral("U1"),
                                                         QStringLiteral("Cup"), 1, true, QStringLiteral("111"))});
    // The result is the number of rows removed, so removing the product again gives 0 and is not
    // an error.
    EXPECT_EQ(products.remove(QStringLiteral("P1")), 1);
    EXPECT_EQ(products.remove(QStringLiteral("P1")), 0);
    // Units outlive their product, yet a barcode lookup has to join the product row and so no
    // longer finds them.
    EXPECT_THAT(unitNames(units.unitsOf(QStringLiteral("P1"))), ElementsAre(u"Cup"));
    EXPECT_FALSE(units.findByBarcode(QStringLiteral("L1"), QStringLiteral("111")));
}

TEST_F(ProductStoreTest, ProductRoundTripKeepsEveryStoredField) {
    Product full{.productId = QStringLiteral("P9"),
                 .productCode = QStringLiteral("SKU9"),
                 .productName = QStringLiteral("Cà phê sữa"),
                 .productType = QStringLiteral("3"),
                 .price = dec("12500.50"),
                 .priceBigSale = dec("12000"),
                 .wholesalePrice = dec("11000.25"),
                 .defaultProductUnitId = QStringLiteral("U9"),
                 .unitName = QStringLiteral("Ly"),
                 .defaultProductCategoryId = QStringLiteral("K1"),
                 .categoryName = QStringLiteral("Drinks"),
                 .manufactureId = QStringLiteral("M1"),
                 .manufactureName = QStringLiteral("Maker"),
                 .defaultTaxCategoryId = QStringLiteral("T1"),
                 .taxPercent = dec("8"),
                 .costPrice = dec("7000.125"),
                 .barcode = QStringLiteral("893"),
                 .note = QStringLiteral("note"),
                 .imageData = QStringLiteral("http://img"),
                 .locationId = QStringLiteral("L1"),
                 .productMaterialOption = QStringLiteral("M"),
                 .productBalanceOption = QStringLiteral("1"),
                 .dispStatus = QStringLiteral("1"),
                 .shortDescription = QStringLiteral("Less ice"),
                 .units = std::vector<ProductUnitProduct>{
                     storedUnit(QStringLiteral("P9"), QStringLiteral("U9"), QStringLiteral("Ly"), 1)}};
    products.upsert(full);
    // The stored text drops trailing zeros: 12500.50 is kept as 12500.5. The value is the same,
    // but raw SQL that compares text has to use the short form.
    EXPECT_EQ(cell(QStringLiteral("SELECT price || '/' || cost_price FROM products")), u"12500.5/7000.125");

    const std::vector<Product> read = products.activeProducts(QStringLiteral("L1"));
    ASSERT_EQ(read.size(), 1u);
    const Product& p = read.front();
    // Two fields do not come back: manufactureId was M1 and reads as empty, and the units given
    // with the product are absent after reading. All other fields set above have to match, so a
    // new stored field needs its own line here.
    EXPECT_EQ(p.manufactureId, u"");
    EXPECT_FALSE(p.units.has_value());
    EXPECT_EQ(p.productId, full.productId);
    EXPECT_EQ(p.productCode, full.productCode);
    EXPECT_EQ(p.productName, full.productName);
    EXPECT_EQ(p.productType, full.productType);
    EXPECT_EQ(p.price, full.price);
    EXPECT_EQ(p.priceBigSale, full.priceBigSale);
    EXPECT_EQ(p.wholesalePrice, full.wholesalePrice);
    EXPECT_EQ(p.defaultProductUnitId, full.defaultProductUnitId);
    EXPECT_EQ(p.unitName, full.unitName);
    EXPECT_EQ(p.defaultProductCategoryId, full.defaultProductCategoryId);
    EXPECT_EQ(p.categoryName, full.categoryName);
    EXPECT_EQ(p.manufactureName, full.manufactureName);
    EXPECT_EQ(p.defaultTaxCategoryId, full.defaultTaxCategoryId);
    EXPECT_EQ(p.taxPercent, full.taxPercent);
    EXPECT_EQ(p.costPrice, full.costPrice);
    EXPECT_EQ(p.barcode, full.barcode);
    EXPECT_EQ(p.note, full.note);
    EXPECT_EQ(p.imageData, full.imageData);
    EXPECT_EQ(p.locationId, full.locationId);
    EXPECT_EQ(p.productMaterialOption, full.productMaterialOption);
    EXPECT_EQ(p.productBalanceOption, full.productBalanceOption);
    EXPECT_EQ(p.dispStatus, full.dispStatus);
    EXPECT_EQ(p.shortDescription, full.shortDescription);
}

TEST_F(ProductStoreTest, UnreadableDecimalsFallBack) {
    products.upsert(storedProduct(QStringLiteral("P1"), QStringLiteral("Tea")));
    // Raw SQL plants text that the repository would not write. The leading space in ' 5' is enough
    // to make it unreadable, so the tax becomes 0 and not 5.
    db.execute(QStringLiteral("UPDATE products SET price = 'abc', tax_percent = ' 5', cost_price = ''"));
    db.insert(db.productUnits(),
              db::ProductUnitsCompanion::insert(QStringLiteral("P1"), QStringLiteral("U1"), QStringLiteral("Cup"),
                                                QStringLiteral(""), QStringLiteral("x")));
    // A number in form, but far out of range: it is treated like plain nonsense and does not
    // throw.
    db.insert(db.productUnits(), db::ProductUnitsCompanion::insert(QStringLiteral("P1"), QStringLiteral("U2"),
                                                                   QStringLiteral("Box"), QStringLiteral("1e99999")));

    // Converts the row directly, without going through the kept lists. The intact wholesale price
    // shows that the fallback works field by field, not for the whole product.
    const Product p = LocalProductRepository::fromRow(*db.selectSingleOrNone<db::Product>(db.products()));
    EXPECT_EQ(p.price, Decimal(0));
    EXPECT_EQ(p.taxPercent, Decimal(0));
    EXPECT_EQ(p.costPrice, Decimal(0));
    EXPECT_EQ(p.wholesalePrice, Decimal(800));
    for (const ProductUnitProduct& u : units.unitsOf(QStringLiteral("P1"))) {
        // A bad factor falls back to 1, whereas a bad price falls back to 0: a factor multiplies,
        // so 1 is the neutral value.
        EXPECT_EQ(u.factor, Decimal(1)) << u.unitName.toStdString();
        EXPECT_EQ(u.price, Decimal(0)) << u.unitName.toStdString();
    }
}

TEST_F(ProductStoreTest, UnitsComeDefaultFirstThenLargerFactorThenName) {
    units.replaceUnits(QStringLiteral("P1"),
                       {storedUnit(QStringLiteral("P1"), QStringLiteral("B"), QStringLiteral("Box"), 24),
                        storedUnit(QStringLiteral("P1"), QStringLiteral("K"), QStringLiteral("pack"), 6),
                        storedUnit(QStringLiteral("P1"), QStringLiteral("P"), QStringLiteral("Piece"), 1, true)});
    // Piece leads as the default despite the smallest factor, then 24 comes before 6.
    EXPECT_THAT(unitNames(units.unitsOf(QStringLiteral("P1"))), ElementsAre(u"Piece", u"Box", u"pack"));

    units.replaceUnits(QStringLiteral("P2"),
                       {storedUnit(QStringLiteral("P2"), QStringLiteral("C"), QStringLiteral("Can"), 1),
                        storedUnit(QStringLiteral("P2"), QStringLiteral("B"), QStringLiteral("bottle"), 1)});
    // With equal factors and no default the name decides, ignoring case. By bytes the capital C of
    // Can would come before the b of bottle.
    EXPECT_THAT(unitNames(units.unitsOf(QStringLiteral("P2"))), ElementsAre(u"bottle", u"Can"));
}

TEST_F(ProductStoreTest, ReplaceUnitsReplacesAllOrNothing) {
    const QString p1 = QStringLiteral("P1");
    units.replaceUnits(p1, {storedUnit(p1, QStringLiteral("A"), QStringLiteral("Cup"), 1),
                            storedUnit(p1, QStringLiteral("B"), QStringLiteral("Box"), 6)});
    // The same unit twice: the second one stays.
    units.replaceUnits(p1, {storedUnit(p1, QStringLiteral("A"), QStringLiteral("First"), 1),
                            storedUnit(p1, QStringLiteral("A"), QStringLiteral("Second"), 2)});
    EXPECT_THAT(unitNames(units.unitsOf(p1)), ElementsAre(u"Second"));

    // A statement failing half way leaves the earlier units in place.
    db.execute(
        QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON product_units "
                       "WHEN NEW.product_unit_id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // Crate is accepted before the trigger refuses the second unit. By then the old units have
    // been replaced in part, so finding Second alone afterwards proves that the removal and the
    // first insert were both undone.
    EXPECT_THROW(units.replaceUnits(p1, {storedUnit(p1, QStringLiteral("C"), QStringLiteral("Crate"), 12),
                                         storedUnit(p1, QStringLiteral("bad"), QStringLiteral("Bad"), 1)}),
                 db::SqlError);
    EXPECT_THAT(unitNames(units.unitsOf(p1)), ElementsAre(u"Second"));

    // An empty list is a valid replacement and removes every unit of the product.
    units.replaceUnits(p1, {});
    EXPECT_TRUE(units.unitsOf(p1).empty());
}

TEST_F(ProductStoreTest, FindByBarcodeMatchesUnitsOfShownProductsOfTheLocation) {
    Product shown = storedProduct(QStringLiteral("P1"), QStringLiteral("Tea"));
    Product hidden = storedProduct(QStringLiteral("P2"), QStringLiteral("Coffee"));
    hidden.dispStatus = QStringLiteral("0");
    Product elsewhere = storedProduct(QStringLiteral("P3"), QStringLiteral("Milk"), QStringLiteral("L2"));
    Product ownCode = storedProduct(QStringLiteral("P4"), QStringLiteral("Soda"));
    // This barcode is on the product and not on a unit, so the unit lookup must not find it.
    ownCode.barcode = QStringLiteral("OWN1");
    for (const Product& p : {shown, hidden, elsewhere, ownCode}) products.upsert(p);
    units.replaceUnits(QStringLiteral("P1"), {storedUnit(QStringLiteral("P1"), QStringLiteral("U1"),
                                                         QStringLiteral("Box"), 6, false, QStringLiteral("abc123"))});
    units.replaceUnits(QStringLiteral("P2"), {storedUnit(QStringLiteral("P2"), QStringLiteral("U2"),
                                                         QStringLiteral("Box"), 6, false, QStringLiteral("HID1"))});
    units.replaceUnits(QStringLiteral("P3"), {storedUnit(QStringLiteral("P3"), QStringLiteral("U3"),
                                                         QStringLiteral("Box"), 6, false, QStringLiteral("ELS1"))});

    // Stored as abc123 and asked for in capitals with blanks around it: the input is trimmed and
    // case is ignored.
    const auto hit = units.findByBarcode(QStringLiteral("L1"), QStringLiteral("  ABC123 \t"));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->product.productId, u"P1");
    EXPECT_EQ(hit->product.productName, u"Tea");
    EXPECT_EQ(hit->unit.unitId, u"U1");
    EXPECT_EQ(hit->unit.factor, Decimal(6));

    struct Miss {
        const char* why;
        QString location;
        QString barcode;
    };
    // Rows that each break one condition of the lookup. The last would hit abc123 if the barcode
    // were compared with LIKE, where % matches any ending.
    for (const Miss& miss : {Miss{"hidden product", QStringLiteral("L1"), QStringLiteral("HID1")},
                             Miss{"other location", QStringLiteral("L1"), QStringLiteral("ELS1")},
                             Miss{"product's own barcode", QStringLiteral("L1"), QStringLiteral("OWN1")},
                             Miss{"blank barcode", QStringLiteral("L1"), QStringLiteral("   ")},
                             Miss{"empty location", QString(), QStringLiteral("abc123")},
                             Miss{"like pattern", QStringLiteral("L1"), QStringLiteral("abc%")}}) {
        EXPECT_FALSE(units.findByBarcode(miss.location, miss.barcode)) << miss.why;
    }
    // The counterpart to the "other location" miss: the same unit is found from its own location,
    // so it was the location that kept it out.
    EXPECT_TRUE(units.findByBarcode(QStringLiteral("L2"), QStringLiteral("els1")));
}

TEST_F(ProductStoreTest, BarcodeLookupUsesTheCaseBlindIndex) {
    units.findByBarcode(QStringLiteral("L1"), QStringLiteral("x"));  // creates the indexes
    // SQLite uses an index on an expression only when the query contains the same expression, so
    // lower(barcode) has to be spelled as in the index. The plan's detail column names the index
    // chosen. If the lookup's own query changes, this copy has to follow it.
    const auto plan =
        db.rawSelect(QStringLiteral("EXPLAIN QUERY PLAN SELECT 1 FROM \"product_units\" INNER JOIN \"products\" "
                                    "ON \"products\".\"product_id\" = \"product_units\".\"product_id\" "
                                    "WHERE \"products\".\"location_id\" = ? AND \"products\".\"disp_status\" = ? "
                                    "AND lower(\"product_units\".\"barcode\") = ? LIMIT 1"),
                     {QStringLiteral("L1"), QStringLiteral("1"), QStringLiteral("x")});
    QString details;
    for (const auto& row : plan) details += row.text(u"detail").value_or(QString()) + u'\n';
    EXPECT_TRUE(details.contains(u"product_units_barcode_lower")) << details.toStdString();
}

TEST_F(ProductStoreTest, SaleListKeepsOneProductPerNameAndPrice) {
    // The price is given as text so that 10000 and 10000.00 can be told apart in the input and
    // must still count as equal.
    auto make = [](const char* id, const char* name, const char* code, const char* price) {
        Product p = storedProduct(QString::fromUtf8(id), QString::fromUtf8(name));
        p.productCode = QString::fromUtf8(code);
        p.price = dec(price);
        return p;
    };
    // Listed in name order (bytes): Apple, Cola, Tea, "Tea ", "Tea  ", "cola ".
    products.upsert(make("A", "Cola", " ", "10000"));
    products.upsert(make("B", "cola ", "C1", "10000.00"));
    products.upsert(make("C", "Tea", "T1", "12000"));
    products.upsert(make("D", "Tea ", "T2", "12000"));
    products.upsert(make("E", "Tea  ", "", "15000"));
    products.upsert(make("F", "Apple", "", "5"));
    // Names match regardless of case and trailing blanks. Cola (A) has a blank code, so B with
    // code C1 replaces it and takes its place in the list, although "cola " itself sorts last. Tea
    // (C) and "Tea " (D) both have codes, so the first stays. E has another price and is listed by
    // itself, even without a code.
    EXPECT_THAT(ids(products.saleList(QStringLiteral("L1"))), ElementsAre(u"F", u"B", u"C", u"E"));
    // The static function applied to the active products must choose the same ones as the
    // repository's own sale list.
    EXPECT_THAT(ids(LocalProductRepository::saleListOf(products.activeProducts(QStringLiteral("L1")))),
                ElementsAre(u"F", u"B", u"C", u"E"));
}

TEST_F(ProductStoreTest, HiddenProductsStayInTheLiveListOnly) {
    Product tea = storedProduct(QStringLiteral("P1"), QStringLiteral("Tea"));
    products.upsert(tea);
    products.upsert(storedProduct(QStringLiteral("P2"), QStringLiteral("Apple")));
    products.upsert(storedProduct(QStringLiteral("P3"), QStringLiteral("apple")));
    products.upsert(storedProduct(QStringLiteral("P4"), QStringLiteral("Tea"), QStringLiteral("L2")));
    // Written through the store because this product has no location at all. It must appear in
    // none of the lists of L1.
    db::ProductStore(db).upsertProduct(
        db::ProductsCompanion::insert(QStringLiteral("P5"), QStringLiteral("C"), QStringLiteral("No location")));

    std::vector<QStringList> seen;
    Subscription watching = products.watchAll(QStringLiteral("L1")).subscribe([&](const std::vector<Product>& list) {
        seen.push_back(ids(list));
    });
    // Subscribing delivers the current list at once, before any write.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_THAT(seen.back(), ElementsAre(u"P2", u"P1", u"P3"));  // byte order: capitals first

    // Hiding a product changes no id in the watched list, but watchers are still told, since the
    // product itself changed.
    tea.dispStatus = QStringLiteral("0");
    products.upsert(tea);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_THAT(seen.back(), ElementsAre(u"P2", u"P1", u"P3"));
    EXPECT_THAT(ids(products.activeProducts(QStringLiteral("L1"))), ElementsAre(u"P2", u"P3"));

    // A write inside a transaction is seen by reads in it, and by watchers
    // only once it commits; a rollback leaves the lists as they were.
    db.transaction([&] {
        products.upsert(storedProduct(QStringLiteral("P6"), QStringLiteral("Banana")));
        EXPECT_THAT(ids(products.activeProducts(QStringLiteral("L1"))), ElementsAre(u"P2", u"P6", u"P3"));
        // The count has not moved: the watcher must not see a product that could still be rolled
        // back.
        EXPECT_EQ(seen.size(), 2u);
    });
    EXPECT_THAT(seen.back(), ElementsAre(u"P2", u"P6", u"P1", u"P3"));
    EXPECT_THROW(db.transaction([&] {
        products.upsert(storedProduct(QStringLiteral("P7"), QStringLiteral("Cherry")));
        // The read matters although its result is dropped. It makes the repository build a list
        // containing P7, and that list must not survive the rollback.
        products.activeProducts(QStringLiteral("L1"));
        throw std::runtime_error("undo");
    }),
                 std::runtime_error);
    EXPECT_THAT(ids(products.activeProducts(QStringLiteral("L1"))), ElementsAre(u"P2", u"P6", u"P3"));
}

TEST_F(ProductStoreTest, KeptListsFollowEveryWriter) {
    LocalProductRepository other(db);
    products.upsert(storedProduct(QStringLiteral("P1"), QStringLiteral("Tea")));
    // Reads once so that a list is already kept. Without it the later reads would load the store
    // for the first time and prove nothing about staleness.
    EXPECT_THAT(ids(products.activeProducts(QStringLiteral("L1"))), ElementsAre(u"P1"));

    other.upsert(storedProduct(QStringLiteral("P2"), QStringLiteral("Apple")));
    EXPECT_THAT(ids(products.activeProducts(QStringLiteral("L1"))), ElementsAre(u"P2", u"P1"));

    // The last argument names the table that was changed. Raw SQL is opaque to the repositories,
    // so a caller has to say what it touched.
    db.rawUpdate(QStringLiteral("UPDATE products SET price = '5' WHERE product_id = 'P1'"), {},
                 {QStringLiteral("products")});
    const auto after = products.activeProducts(QStringLiteral("L1"));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].price, Decimal(5));
    EXPECT_EQ(after[0].price, Decimal(1000));

    // Holds on to an index across a later delete, to show that it is a snapshot that later writes
    // do not alter.
    const ProductSearchIndex before = products.saleIndex(QStringLiteral("L1"));
    EXPECT_EQ(before.matching(QStringLiteral("apple")).size(), 1u);
    other.remove(QStringLiteral("P2"));
    EXPECT_THAT(ids(products.saleList(QStringLiteral("L1"))), ElementsAre(u"P1"));
    EXPECT_TRUE(products.saleIndex(QStringLiteral("L1")).matching(QStringLiteral("apple")).empty());
    EXPECT_EQ(before.size(), 2u);  // an index handed out earlier stays as it was
}

TEST_F(ProductStoreTest, PatchedListsMatchAFreshRead) {
    // Names that sort differently by bytes, by UTF-16 units and by case.
    const QStringList names = {QStringLiteral("Tea"), QStringLiteral("tea"),         QStringLiteral("Trà đá"),
                               QStringLiteral("Tea"), QStringLiteral("\uFF21 wide"), QStringLiteral("\U0001F375 cup"),
                               QStringLiteral("Zz"),  QStringLiteral("Äpfel")};
    // P0 and P3 share the name Tea, so ties are covered too. For the high characters the encoding
    // decides: U+FF21 starts with byte EF and U+1F375 with F0, so by bytes "wide" comes first, but
    // in UTF-16 the latter starts with D83C and would come before FF21.
    for (int i = 0; i < names.size(); ++i) products.upsert(storedProduct(QStringLiteral("P%1").arg(i), names[i]));

    std::vector<QStringList> seen;
    Subscription watching =
        products.watchAll(QStringLiteral("L1")).subscribe([&](const auto& list) { seen.push_back(ids(list)); });
    // Taken after the subscription has loaded the list, so that loads caused by the writes below
    // would show as a difference.
    const auto loads = products.listCache().loads();
    // Compares the last delivered list, the active products and the sale list with those of a
    // repository made for this one call. The inner subscription ends with its lambda, having
    // delivered the current list when it was made.
    auto expectFresh = [&](const char* step) {
        LocalProductRepository fresh(db);
        QStringList expected = ids([&] {
            std::vector<Product> all;
            Subscription once = fresh.watchAll(QStringLiteral("L1")).subscribe([&](const auto& list) { all = list; });
            return all;
        }());
        EXPECT_EQ(seen.back(), expected) << step;
        EXPECT_EQ(ids(products.activeProducts(QStringLiteral("L1"))), ids(fresh.activeProducts(QStringLiteral("L1"))))
            << step;
        EXPECT_EQ(ids(products.saleList(QStringLiteral("L1"))), ids(fresh.saleList(QStringLiteral("L1")))) << step;
    };
    expectFresh("start");

    // The capital A has the lowest byte among these names, so the product has to move from the
    // middle to the very front, not be updated where it stands.
    Product renamed = storedProduct(QStringLiteral("P2"), QStringLiteral("A first"));
    products.upsert(renamed);
    expectFresh("renamed to the front");
    products.upsert(storedProduct(QStringLiteral("P9"), QStringLiteral("\U0001F600 smile")));
    expectFresh("new product among high code points");
    Product hidden = storedProduct(QStringLiteral("P1"), QStringLiteral("tea"));
    hidden.dispStatus = QStringLiteral("0");
    products.upsert(hidden);
    expectFresh("hidden");
    // The upsert names L2 alone, yet the product has to disappear from the kept list of L1.
    products.upsert(storedProduct(QStringLiteral("P3"), QStringLiteral("Tea"), QStringLiteral("L2")));
    expectFresh("moved to another location");
    products.remove(QStringLiteral("P0"));
    expectFresh("deleted");
    products.remove(QStringLiteral("missing"));
    expectFresh("nothing deleted");
    // The same lists could also come from reading everything again after each write. The unchanged
    // counter rules that out.
    EXPECT_EQ(products.listCache().loads(), loads);  // all of them patched
    // Six writes follow the first load, counting the removal that matched no row.
    EXPECT_GE(products.listCache().patches(), 6);
}

TEST_F(ProductStoreTest, AProductAddedAfterADeleteReadsAsItselfAfterEveryKindOfRead) {
    // A delete frees the kept product's place and the next new product takes
    // it: its prices, its keys and its row must be its own, whether the kept
    // list is patched, read again around it or searched.
    for (int i = 0; i < 12; ++i) {
        // The number is padded to two digits so that byte order equals number order. Prices and
        // costs differ from product to product, so a value left over from another one is noticed.
        Product p =
            storedProduct(QStringLiteral("P%1").arg(i), QStringLiteral("Bánh %1").arg(i, 2, 10, QLatin1Char('0')));
        p.price = Decimal(1000 + i);
        p.costPrice = Decimal(500 + i);
        products.upsert(p);
    }
    const QString l1 = QStringLiteral("L1");
    // Builds the list and its index before the counter is read. The writes below then have
    // something to patch.
    ASSERT_EQ(products.allIndex(l1).size(), 12u);
    const auto loads = products.listCache().loads();

    // Two rounds of delete, then add. N1 sorts to the end and N2 right behind "Bánh 00", so in
    // neither round does the new product stand in the list where the deleted one stood.
    products.remove(QStringLiteral("P4"));
    Product added = storedProduct(QStringLiteral("N1"), QStringLiteral("Trà sữa"));
    added.price = Decimal(42000);
    added.costPrice = Decimal(21000);
    products.upsert(added);
    products.remove(QStringLiteral("P9"));
    products.upsert(storedProduct(QStringLiteral("N2"), QStringLiteral("Bánh 00 nhỏ")));
    EXPECT_EQ(products.listCache().loads(), loads);  // patched, not read again

    auto expectAsFresh = [&](const char* step) {
        LocalProductRepository fresh(db);
        const std::vector<Product> kept = products.allProducts(l1);
        const std::vector<Product> read = fresh.allProducts(l1);
        // An ASSERT inside a lambda leaves the lambda, not the test. Here it keeps the loop from
        // comparing different products by position or running past the shorter list.
        ASSERT_EQ(ids(kept), ids(read)) << step;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].productName, read[i].productName) << step << " " << i;
            EXPECT_EQ(kept[i].price, read[i].price) << step << " " << i;
            EXPECT_EQ(kept[i].costPrice, read[i].costPrice) << step << " " << i;
        }
        const ProductSearchIndex index = products.allIndex(l1);
        ASSERT_EQ(index.size(), read.size()) << step;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(index.products()[i].productId, read[i].productId) << step << " " << i;
            // The keys are recomputed from the freshly read product, so a search key inherited
            // from a deleted one does not match.
            EXPECT_EQ(index.keys(i).name, ProductSearchKeys::of(read[i]).name) << step << " " << i;
        }
        // The keys are typed without accents. "banh 04" and "banh 09" are the names of the deleted
        // products and would reveal keys left behind.
        for (const QString& key : {QStringLiteral("tra sua"), QStringLiteral("banh 04"), QStringLiteral("banh 09"),
                                   QStringLiteral("nho"), QStringLiteral("banh")}) {
            QStringList found;
            for (std::size_t at : index.matching(key)) found << index.products()[at].productId;
            QStringList expected;
            // Positions from the fresh index are used to look into the list read earlier, which
            // holds because index and list are in the same order.
            for (std::size_t at : fresh.allIndex(l1).matching(key)) expected << read[at].productId;
            EXPECT_EQ(found, expected) << step << " " << key.toStdString();
        }
    };
    expectAsFresh("patched");

    // A change the list was not told of reads the store again, keeping the
    // products whose rows did not change.
    db.rawUpdate(QStringLiteral("UPDATE products SET cost_price = '7' WHERE product_id = 'N1'"), {},
                 {QStringLiteral("products")});
    expectAsFresh("read again");
    // Shows that this path was a real reload and not another patch, so both ways of updating the
    // list have been compared.
    EXPECT_GT(products.listCache().loads(), loads);
}

TEST_F(ProductStoreTest, KeptListsEqualAFreshReadAfterRandomWritesWithRepeatedNames) {
    // Few names and prices, so most writes touch a product that has
    // namesakes of the same price: which one the sale list offers then
    // depends on the order of those namesakes alone.
    const QStringList names = {QStringLiteral("Tea"), QStringLiteral("Trà đá"), QStringLiteral("tea"),
                               QStringLiteral("Bánh mì")};
    const std::vector<int> prices = {10000, 12000};
    const QString l1 = QStringLiteral("L1");
    std::mt19937 random(76);
    // Takes the remainder of the generator's output instead of a standard distribution. The output
    // of mt19937 is fixed for a given seed, while distributions may differ between libraries, so a
    // failing step can be repeated. The count must be above 0.
    auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    auto randomProduct = [&](const QString& id) {
        Product p = storedProduct(id, names[pick(static_cast<int>(names.size()))]);
        p.price = Decimal(prices[static_cast<std::size_t>(pick(static_cast<int>(prices.size())))]);
        // A third of the products have no code, because a code decides which namesake the sale
        // list offers. About one in six is hidden and one in twelve belongs to L2, so products
        // also leave and rejoin the lists of L1.
        p.productCode = pick(3) == 0 ? QString() : id + QStringLiteral("-code");
        p.dispStatus = pick(6) == 0 ? QStringLiteral("0") : QStringLiteral("1");
        if (pick(12) == 0) p.locationId = QStringLiteral("L2");
        return p;
    };
    QStringList known;
    int nextId = 0;
    // Gives a new id about one time in four, and for the first call, when none is known. Removed
    // ids stay in the list, so a later upsert can bring a product back and a removal can hit
    // nothing.
    auto someId = [&] {
        if (known.isEmpty() || pick(4) == 0) {
            known << QStringLiteral("P%1").arg(nextId++, 3, 10, QLatin1Char('0'));
            return known.back();
        }
        return known[pick(static_cast<int>(known.size()))];
    };

    LocalProductRepository other(db);
    std::vector<QStringList> seen;
    Subscription watching =
        products.watchAll(l1).subscribe([&](const std::vector<Product>& list) { seen.push_back(ids(list)); });
    // Holds six views against the fresh repository: the watched list, all products, active
    // products, sale list, and the order inside both search indexes. Ids are joined into one text
    // so that a failure prints the two whole lists.
    auto expectFresh = [&](int step, const char* kind) {
        const auto text = [](const QStringList& list) { return list.join(u' ').toStdString(); };
        LocalProductRepository fresh(db);
        const std::string read = text(ids(fresh.allProducts(l1)));
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(text(seen.back()), read) << "step " << step << " " << kind;
        EXPECT_EQ(text(ids(products.allProducts(l1))), read) << "step " << step << " " << kind;
        EXPECT_EQ(text(ids(products.activeProducts(l1))), text(ids(fresh.activeProducts(l1))))
            << "step " << step << " " << kind;
        const std::string offered = text(ids(fresh.saleList(l1)));
        EXPECT_EQ(text(ids(products.saleList(l1))), offered) << "step " << step << " " << kind;
        QStringList indexed;
        for (const Product& p : products.allIndex(l1).products()) indexed << p.productId;
        EXPECT_EQ(text(indexed), read) << "step " << step << " " << kind;
        QStringList inSaleIndex;
        for (const Product& p : products.saleIndex(l1).products()) inSaleIndex << p.productId;
        EXPECT_EQ(text(inSaleIndex), offered) << "step " << step << " " << kind;
    };
    for (int i = 0; i < 6; ++i) products.upsert(randomProduct(someId()));
    expectFresh(0, "start");
    // Stops at the first failure, because a list that has gone wrong once would probably fail all
    // the steps after it and bury the cause.
    for (int step = 1; step <= 240 && !HasFailure(); ++step) {
        // Draws 0 to 6: a plain upsert has two chances in seven, and 6 falls to the default
        // branch.
        switch (pick(7)) {
            case 0:
            case 1: {
                products.upsert(randomProduct(someId()));
                expectFresh(step, "upsert");
                break;
            }
            case 2: {
                // Only the price changes: the product keeps its name.
                const QString id = someId();
                const std::vector<Product> all = products.allProducts(l1);
                const auto found = std::find_if(all.begin(), all.end(), [&](const Product& p) { return p.productId == id; });
                // An id that was removed, moved to L2 or never stored is not in the list, so a
                // random product is made for it. Otherwise the product is copied and its price
                // alone may change, possibly to the same value.
                Product p = found != all.end() ? *found : randomProduct(id);
                p.price = Decimal(prices[static_cast<std::size_t>(pick(static_cast<int>(prices.size())))]);
                products.upsert(p);
                expectFresh(step, "price edit");
                break;
            }
            case 3: {
                other.upsert(randomProduct(someId()));
                expectFresh(step, "other writer");
                break;
            }
            case 4: {
                products.remove(someId());
                expectFresh(step, "delete");
                break;
            }
            case 5: {
                // Four writes reach the lists as one change. The same id may be drawn more than
                // once, so a product can be added and removed before watchers hear of it.
                db.transaction([&] {
                    for (int i = 0; i < 3; ++i) products.upsert(randomProduct(someId()));
                    products.remove(someId());
                });
                expectFresh(step, "several in one transaction");
                break;
            }
            default: {
                // Elements in braces are evaluated from left to right, so the name is drawn before
                // the id and the sequence stays repeatable. The id may have no row, in which case
                // the update changes nothing.
                db.rawUpdate(QStringLiteral("UPDATE products SET product_name = ? WHERE product_id = ?"),
                             {names[pick(static_cast<int>(names.size()))], someId()}, {QStringLiteral("products")});
                expectFresh(step, "unannounced rename");
                break;
            }
        }
    }
}

TEST_F(ProductStoreTest, AListenerThatWritesReadsItsOwnWrite) {
    products.upsert(storedProduct(QStringLiteral("P1"), QStringLiteral("Tea")));
    LocalProductRepository other(db);
    QStringList readInside;
    bool wrote = false;
    Subscription watching = products.watchAll(QStringLiteral("L1")).subscribe([&](const auto&) {
        // The write below notifies this same listener again. The flag is set before writing, so
        // the nested call returns at once and there is no endless loop.
        if (wrote) return;
        wrote = true;
        other.upsert(storedProduct(QStringLiteral("P2"), QStringLiteral("Apple")));
        // Read while the first delivery is still under way, and after a write by another
        // repository: the answer must already include P2.
        readInside = ids(products.activeProducts(QStringLiteral("L1")));
    });
    EXPECT_THAT(readInside, ElementsAre(u"P2", u"P1"));
}

TEST_F(ProductStoreTest, NoteTagsSplitTheShortDescription) {
    Product tea = storedProduct(QStringLiteral("P1"), QStringLiteral("Tea"));
    tea.shortDescription = QStringLiteral("Less ice, No sugar\nHot");
    products.upsert(tea);
    products.upsert(storedProduct(QStringLiteral("P2"), QStringLiteral("Plain")));
    // Both the comma and the line break separate tags, and the blank after the comma is trimmed.
    // No description, an unknown product and an empty id all give an empty list.
    EXPECT_THAT(products.noteTags(QStringLiteral("P1")), ElementsAre(u"Less ice", u"No sugar", u"Hot"));
    EXPECT_TRUE(products.noteTags(QStringLiteral("P2")).isEmpty());
    EXPECT_TRUE(products.noteTags(QStringLiteral("missing")).isEmpty());
    EXPECT_TRUE(products.noteTags(QString()).isEmpty());
}

TEST_F(ProductStoreTest, NewLocalIdsStartWithThePrefix) {
    EXPECT_TRUE(products.newLocalId(QStringLiteral("123")).startsWith(u"123"));
    // An empty prefix is allowed and still has to yield a usable id.
    EXPECT_FALSE(products.newLocalId(QString()).isEmpty());
}

// Adds the category repository to the product fixture. Base members are built first, so db exists
// by the time categories takes it.
class ProductCategoryTest : public ProductStoreTest {
protected:
    LocalProductCategoryRepository categories{db};
};

TEST_F(ProductCategoryTest, ListRoundTripsThroughTheSetting) {
    EXPECT_EQ(LocalProductCategoryRepository::key(QStringLiteral("L1")), u"catalog.productCategories.L1");
    // The first category leaves out parent and status, and the stored text below shows what they
    // become: "0" and "1".
    categories.replace(QStringLiteral("L1"), {{.id = QStringLiteral("1"), .name = QStringLiteral("Drinks")},
                                              {.id = QStringLiteral("2"),
                                               .parent = QStringLiteral("1"),
                                               .name = QStringLiteral("Tea"),
                                               .status = QStringLiteral("0")}});
    // Compares the exact text, so the order of the fields and the compact form are fixed as well.
    EXPECT_EQ(db.getSetting(QStringLiteral("catalog.productCategories.L1")),
              QStringLiteral(R"([{"id":"1","parent":"0","name":"Drinks","status":"1"},)"
                             R"({"id":"2","parent":"1","name":"Tea","status":"0"}])"));
    const auto read = categories.categories(QStringLiteral("L1"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].parent, u"1");
    EXPECT_EQ(read[1].status, u"0");

    categories.replace(QStringLiteral("L1"), {});
    // Replacing with nothing stores an empty array and keeps the setting. Reading that, or asking
    // with an empty location, gives an empty list without a warning.
    EXPECT_EQ(db.getSetting(QStringLiteral("catalog.productCategories.L1")), QStringLiteral("[]"));
    EXPECT_TRUE(categories.categories(QStringLiteral("L1")).empty());
    EXPECT_TRUE(categories.categories(QString()).empty());
    EXPECT_TRUE(log.warnings().isEmpty());
}

TEST_F(ProductCategoryTest, UnreadableListsReadAsEmptyWithAWarning) {
    // One text is no JSON at all. The other is valid JSON but an object where a list is expected,
    // and both have to be handled alike.
    for (const char* stored : {"not json", R"({"id":"1"})"}) {
        // A capture per pass, because creating one clears the shared records. Its destructor
        // removes the sink, so the fixture's own log receives nothing after this loop.
        db::test::LogCapture capture;
        db.setSetting(QStringLiteral("catalog.productCategories.L1"), QString::fromUtf8(stored));
        EXPECT_TRUE(categories.categories(QStringLiteral("L1")).empty()) << stored;
        EXPECT_THAT(capture.warnings(), ElementsAre(u"db product categories unreadable")) << stored;
        // Reading must leave the unreadable text as it was and not replace it with an empty list.
        EXPECT_EQ(db.getSetting(QStringLiteral("catalog.productCategories.L1")), QString::fromUtf8(stored));
    }
    // Inside a proper list a bad entry costs only itself: the number 5 is dropped, and the object
    // with nothing but an id is kept with parent "0", an empty name and status "1".
    db.setSetting(QStringLiteral("catalog.productCategories.L1"), QStringLiteral(R"([5, {"id": "5"}])"));
    const auto read = categories.categories(QStringLiteral("L1"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, u"5");
    EXPECT_EQ(read[0].parent, u"0");
    EXPECT_EQ(read[0].name, u"");
    EXPECT_EQ(read[0].status, u"1");
}

}  // namespace
}  // namespace vyk::test
