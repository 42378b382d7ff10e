// The sale screen's search field: matching, unit barcode hits, Enter, Tab
// and answers that arrive after the text moved on.
#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/product_suggestion_model.h"

namespace vyk {
namespace {

using test::pump;

// The name goes through `fromUtf8` because it carries Vietnamese accents; id and code are plain
// ASCII, so Latin-1 is enough.
Product product(const char* id, const char* code, const char* name, int price) {
    Product p;
    p.productId = QString::fromLatin1(id);
    p.productCode = QString::fromLatin1(code);
    p.productName = QString::fromUtf8(name);
    p.price = Decimal(price);
    return p;
}

// Order and contents matter to the tests: index 4 is product 5, which the unit barcode belongs to,
// and product 4 has an empty code, so its row shows the name alone. Each call builds new products,
// so results are compared by id or label.
std::vector<Product> catalogue() {
    return {product("1", "CF01", "Cà phê sữa đá", 25000), product("2", "CF02", "Cà phê đen", 20000),
            product("3", "TR01", "Trà đào", 30000), product("4", "", "Bánh mì", 15000),
            product("5", "BX01", "Nước suối", 10000)};
}

class ProductSearchFieldTest : public ::testing::Test {
protected:
    // The options are filled before the field is built because they are moved into it. The
    // callbacks read the fixture's flags when they run, so a test can change `screenDeals` or
    // `holdLookups` after this.
    void SetUp() override {
        applyAppLocale(QLocale(QStringLiteral("en")));
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("quantity"));
        ProductSearchFieldOptions options;
        options.products = ProductSearchIndex(catalogue());
        options.nextFocus = next;
        options.onChosen = [this](const Product& p) { chosen << p.productId; };
        // Writes "5/box" where `onChosen` would write "5", so one list shows both which callback
        // ran and for which product.
        options.onChosenWithUnit = [this](const Product& p, const ProductUnitProduct& u) {
            chosen << p.productId + QLatin1Char('/') + u.unitId;
        };
        options.onSubmitText = [this](QString text) -> QCoro::Task<bool> {
            submitted << text;
            co_return screenDeals;
        };
        // Records the text before it can suspend, so a held lookup is counted too. `text` is taken
        // by value and therefore lives in the coroutine frame until the gate opens.
        options.unitLookup = [this](QString text) -> QCoro::Task<std::optional<UnitBarcodeHit>> {
            lookups << text;
            if (holdLookups) co_await qCoro(&gate, &QTimer::timeout);
            // Just this one barcode has an answer, and it is product 5 sold as a box at 220000
            // instead of its own price of 10000.
            if (text != QStringLiteral("8930001")) co_return std::nullopt;
            ProductUnitProduct unit{.productId = QStringLiteral("5"),
                                    .unitId = QStringLiteral("box"),
                                    .unitName = QStringLiteral("Box of 24"),
                                    .price = Decimal(220000)};
            co_return UnitBarcodeHit{catalogue()[4], unit};
        };
        field = new ProductSearchField(std::move(options));
        layout->addWidget(field);
        layout->addWidget(next);
        layout->addStretch(1);
        window.show();
        field->lineEdit()->setFocus();
        // One start gives one timeout. A repeating timer would stay active, and the tests that
        // wait for `!gate.isActive()` would run into their time limit.
        gate.setSingleShot(true);
        pump();
    }

    // Replaces the whole text, then pumps so that suggestions and lookups which aren't held can
    // arrive before the test looks at the rows.
    void type(const QString& text) {
        field->lineEdit()->clear();
        test::typeText(field->lineEdit(), text);
        pump();
    }
    QStringList rows() const {
        QStringList labels;
        for (int i = 0; i < field->model()->rowCount(); ++i) labels << field->model()->index(i).data().toString();
        return labels;
    }

    QWidget window;
    ProductSearchField* field = nullptr;
    QLineEdit* next = nullptr;
    QStringList chosen, submitted, lookups;
    // What `onSubmitText` answers: true means the screen used the text, and the field must then
    // choose nothing.
    bool screenDeals = false;
    // While true, a new lookup waits for `gate` to time out, so a test decides when the answer
    // arrives.
    bool holdLookups = false;
    QTimer gate;
};

// "ca" is two characters and offers nothing. `lookups` is not cleared between the texts, so the
// zero count covers "ca" as well as both spaced texts.
TEST_F(ProductSearchFieldTest, ThreeFoldedCharactersOfferMatchesAccentsOrNot) {
    type(QStringLiteral("ca"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(field->suggestionsShown());
    type(QStringLiteral("cà phê"));
    const QStringList accented = rows();
    type(QStringLiteral("ca phe"));
    EXPECT_EQ(rows(), accented);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("CF01 - Cà phê sữa đá"), QStringLiteral("CF02 - Cà phê đen")}));
    EXPECT_TRUE(field->suggestionsShown());
    EXPECT_EQ(lookups.size(), 0) << "a text with a space makes no unit lookup";
    type(QStringLiteral("banh"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Bánh mì")}) << "no code: the name alone";
}

// No arrow key is pressed, so Tab takes the first row. The price must be the unit's, 220000 shown
// as "220.000", and `chosen` must hold the unit entry alone.
TEST_F(ProductSearchFieldTest, UnitBarcodeComesFirstWithItsUnitAndPrice) {
    type(QStringLiteral("8930001"));
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_EQ(rows().first(), QStringLiteral("BX01 - Nước suối (Box of 24)"));
    EXPECT_EQ(field->model()->index(0).data(ProductSuggestionModel::PriceRole).toString(), QStringLiteral("220.000"));
    test::press(field->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("5/box")});
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("BX01 - Nước suối (Box of 24)"));
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// Enter's answer comes from a coroutine, hence the pump before the checks. With `screenDeals` true
// the match stays unchosen; with false the same text chooses product 3, whose name "Trà đào"
// matches "tra" without accents.
TEST_F(ProductSearchFieldTest, EnterGoesToTheScreenFirst) {
    type(QStringLiteral("tra"));
    screenDeals = true;
    test::press(field->lineEdit(), Qt::Key_Return);
    pump();
    EXPECT_EQ(submitted, QStringList{QStringLiteral("tra")});
    EXPECT_TRUE(chosen.isEmpty()) << "a text the screen dealt with chooses nothing";
    screenDeals = false;
    type(QStringLiteral("tra"));
    test::press(field->lineEdit(), Qt::Key_Return);
    pump();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("3")});
}

// "cf0" matches CF01 and CF02. The highlight starts at row 0, so one Down gives row 1 and Tab
// chooses product 2. That Tab also moves the focus away, so the field needs it back before "zz" is
// typed.
TEST_F(ProductSearchFieldTest, ArrowsMoveTheHighlightAndTabWithoutSuggestionsOnlyMoves) {
    type(QStringLiteral("cf0"));
    test::press(field->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(field->highlightedRow(), 1);
    test::press(field->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(chosen, QStringList{QStringLiteral("2")});
    chosen.clear();
    field->lineEdit()->setFocus();
    type(QStringLiteral("zz"));
    test::press(field->lineEdit(), Qt::Key_Tab);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// The barcode's lookup is still waiting when the text becomes "trà". Opening the gate then
// delivers a hit for the old text, which must add neither a row nor a unit.
TEST_F(ProductSearchFieldTest, LookupAnswerForTextNoLongerInTheFieldIsDropped) {
    holdLookups = true;
    type(QStringLiteral("8930001"));
    type(QStringLiteral("trà"));
    gate.start(0);
    test::waitUntil([&] { return !gate.isActive(); }, 1000);
    pump();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("TR01 - Trà đào")}) << "the stale hit does not come back";
    EXPECT_EQ(field->model()->suggestedUnit(catalogue()[4]), nullptr);
}

// The first, unheld lookup proves that a unit gets stored. The second is still waiting when
// `setProducts` swaps the catalogue, and its answer must be dropped even though the text in the
// field is still the same barcode.
TEST_F(ProductSearchFieldTest, NewCatalogueDropsPendingAnswersAndUnits) {
    type(QStringLiteral("8930001"));
    ASSERT_NE(field->model()->suggestedUnit(catalogue()[4]), nullptr);
    holdLookups = true;
    type(QStringLiteral("8930001"));
    field->setProducts(ProductSearchIndex(catalogue()));
    gate.start(0);
    test::waitUntil([&] { return !gate.isActive(); }, 1000);
    pump();
    EXPECT_EQ(field->model()->rowCount(), 0) << "an answer for the old catalogue is dropped";
    EXPECT_EQ(field->model()->suggestedUnit(catalogue()[4]), nullptr) << "units belong to their snapshot";
}

// Nothing is pumped between resize and check, so the limit has to follow the window's current size
// as soon as it is asked for.
TEST_F(ProductSearchFieldTest, ListHeightFollowsTheWindow) {
    window.resize(900, 1080);
    EXPECT_EQ(field->maxListHeight(), 460);
    window.resize(900, 400);
    EXPECT_EQ(field->maxListHeight(), 220);
}

// Whole amounts show no decimals, while a fraction is filled up to two digits: -1500.5 becomes
// "-1.500,50".
TEST(DefaultPriceTextTest, GroupsThousands) {
    EXPECT_EQ(defaultPriceText(Decimal(1234567)), QStringLiteral("1.234.567"));
    EXPECT_EQ(defaultPriceText(Decimal(0)), QStringLiteral("0"));
    EXPECT_EQ(defaultPriceText(Decimal::parse(QStringLiteral("-1500.5"))), QStringLiteral("-1.500,50"));
}

}  // namespace
}  // namespace vyk
