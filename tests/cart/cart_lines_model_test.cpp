/*
 * Checks that the cart's list model turns a change of the sale into signals for just the rows
 * concerned, and that its cells show the right text. A table of cases applies one change each to a
 * prepared cart; a recorder collects the rows named by the signals, and the model's rows are then
 * compared with the cart's lines. Further tests cover cell texts, number formats and the summary
 * of custom fields. The model follows its cart directly, so the tests change the cart and read the
 * model straight afterwards, without running an event loop.
 */
#include "application/cart/cart_lines_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "cart_test_support.h"

namespace vyk {
namespace {

using test::cartProduct;
using test::cartWith;
using test::dec;

using Span = std::vector<std::pair<int, int>>;

/// What one change of the cart told the views: the rows each signal named.
struct ModelSignals {
    // Recording starts here, so create it after the model and before the change under test. The
    // connections hold this object's address and live as long as the model, so the model must not
    // change once the recorder is gone.
    explicit ModelSignals(CartLinesModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex&, int first, int last) { removed.emplace_back(first, last); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             changed.emplace_back(from.row(), to.row());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { ++resets; });
    }
    // Each pair holds the first and last row, both included: {2, 2} is row 2 alone. Signals are
    // kept in the order they came and are not merged.
    Span inserted, removed, changed;
    int resets = 0;
};



// One row of the table: the size of the cart, the change and the signals it must cause. An empty
// list means that this signal must not come at all.
struct DiffCase {
    const char* name;
    int lines;  // the cart before the change
    std::function<void(CurrentSale&)> change;
    Span inserted, removed, changed;
    int resets;
};

class CartLinesModelDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(CartLinesModelDiff, TellsOnlyWhatChanged) {
    const DiffCase& c = GetParam();
    auto cart = cartWith(c.lines);
    CartLinesModel model(*cart);
    ModelSignals spy(model);

    c.change(*cart);

    EXPECT_EQ(spy.inserted, c.inserted);
    EXPECT_EQ(spy.removed, c.removed);
    EXPECT_EQ(spy.changed, c.changed);
    EXPECT_EQ(spy.resets, c.resets);
    // Whatever it told, the rows now mirror the cart line for line.
    ASSERT_EQ(model.rowCount(), static_cast<int>(cart->state().details.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        const SaleLine& line = cart->state().details[static_cast<std::size_t>(row)];
        EXPECT_EQ(model.rowAt(row).id, line.id);
        EXPECT_EQ(model.data(model.index(row), CartLinesModel::QuantityRole).toString(), line.quantity.toString());
    }
}

// Lines sit newest first: in a cart of products 1..5, product 5 is row 0
// and product 3 row 2.
QString lineOfProduct(const CurrentSale& cart, int n) {
    // Finds the line by its product, as the cases are written before any line exists. The id is
    // empty when no line holds the product.
    for (const SaleLine& line : cart.state().details)
        if (line.productId == QStringLiteral("P%1").arg(n)) return line.id;
    return {};
}

// With five lines, product n sits in row 5 - n, so product 1 is row 4 and product 4 is row 1.
// Clearing five lines or loading another document expects a single reset, but clearing a lone line
// expects the removal of row 0.
INSTANTIATE_TEST_SUITE_P(
    Changes, CartLinesModelDiff,
    ::testing::Values(
        DiffCase{"NewLine", 5, [](CurrentSale& c) { c.addProduct(cartProduct(9), false, Decimal(1)); }, {{0, 0}}, {}, {},
                 0},
        DiffCase{"MergeIntoALine", 5, [](CurrentSale& c) { c.addProduct(cartProduct(3), false, Decimal(1)); }, {}, {},
                 {{2, 2}}, 0},
        DiffCase{"StepAQuantity", 5,
                 [](CurrentSale& c) { c.setLineQuantity(lineOfProduct(c, 1), Decimal(7)); }, {}, {}, {{4, 4}}, 0},
        DiffCase{"NoteOfALine", 5, [](CurrentSale& c) { c.setLineNote(lineOfProduct(c, 4), QStringLiteral("ít đá")); },
                 {}, {}, {{1, 1}}, 0},
        DiffCase{"RemoveALine", 5, [](CurrentSale& c) { c.removeLine(lineOfProduct(c, 3)); }, {}, {{2, 2}}, {}, 0},
        DiffCase{"QuantityZeroRemoves", 5,
                 [](CurrentSale& c) { c.setLineQuantity(lineOfProduct(c, 5), Decimal(0)); }, {}, {{0, 0}}, {}, 0},
        // A header change leaves every row as it was: nothing is told.
        DiffCase{"InvoiceNoteOnly", 5, [](CurrentSale& c) { c.setInvoiceNote(QStringLiteral("giao sau")); }, {}, {},
                 {}, 0},
        // An invoice discount changes no line cell the views draw.
        DiffCase{"InvoiceDiscount", 5, [](CurrentSale& c) { c.updateInvoiceReduction(Decimal(10), true); }, {}, {},
                 {}, 0},
        DiffCase{"LoadAnotherDocument", 5,
                 [](CurrentSale& c) {
                     auto other = cartWith(3);
                     c.load(other->state());
                 },
                 {}, {}, {}, 1},
        DiffCase{"ClearManyLines", 5, [](CurrentSale& c) { c.clear(); }, {}, {}, {}, 1},
        DiffCase{"ClearTheLastLine", 1, [](CurrentSale& c) { c.clear(); }, {}, {{0, 0}}, {}, 0},
        DiffCase{"FirstLineOfAnEmptyCart", 0, [](CurrentSale& c) { c.addProduct(cartProduct(1), false, Decimal(1)); },
                 {{0, 0}}, {}, {}, 0}),
    [](const ::testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

TEST(CartLinesModel, CellsOfALine) {
    auto cart = cartWith(0);
    Product noCode = cartProduct(2, "12000.5");
    // Without a code the label is the name alone, with no dash in front of it.
    noCode.productCode.clear();
    cart->addProduct(cartProduct(1), false, dec("1.5"));
    cart->addProduct(noCode, false, Decimal(2));
    CartLinesModel model(*cart);
    // The product without a code was added last, and the newest line comes first, so it is row 0
    // and the other is row 1.
    const QModelIndex withoutCode = model.index(0);
    const QModelIndex withCode = model.index(1);

    EXPECT_EQ(model.data(withCode, CartLinesModel::CodeAndNameRole).toString(),
              QStringLiteral("SP00001 - Bia Sài Gòn 1"));
    EXPECT_EQ(model.data(withoutCode, CartLinesModel::CodeAndNameRole).toString(), QStringLiteral("Bia Sài Gòn 2"));
    EXPECT_EQ(model.data(withCode, CartLinesModel::QuantityRole).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(model.data(withCode, CartLinesModel::UnitRole).toString(), QStringLiteral("lon"));
    // No discount gives an empty text and not a zero.
    EXPECT_EQ(model.data(withCode, CartLinesModel::DiscountRole).toString(), QString());
    EXPECT_FALSE(model.data(withCode, CartLinesModel::DiscountActiveRole).toBool());
    EXPECT_FALSE(model.data(withCode, CartLinesModel::HasNoteRole).toBool());

    // Neither change adds, removes or moves a line, so the indexes taken above still point at the
    // same rows.
    cart->updateLineReduction(model.rowAt(1).id, Decimal(1000), false);
    cart->setLineNote(model.rowAt(1).id, QStringLiteral("<b>lạnh</b>"));
    EXPECT_TRUE(model.data(withCode, CartLinesModel::DiscountActiveRole).toBool());
    EXPECT_FALSE(model.data(withCode, CartLinesModel::DiscountRole).toString().isEmpty());
    // Markup in a note comes back exactly as typed; the model neither strips nor escapes it, which
    // leaves the choice of plain or rich text to the view.
    EXPECT_EQ(model.data(withCode, CartLinesModel::NoteRole).toString(), QStringLiteral("<b>lạnh</b>"));
    EXPECT_TRUE(model.data(withCode, CartLinesModel::HasNoteRole).toBool());
}

TEST(CartLinesModel, ListPriceZeroShowsThePriceAfterReduction) {
    // A list price of 0 gives way to the price after reduction, so 0 with 9000 reads the same as a
    // list price of 9000.
    CartLineRow row;
    row.productPrice = Decimal(0);
    row.price = Decimal(9000);
    EXPECT_EQ(CartLinesModel::priceText(row), CartLinesModel::priceText(CartLineRow{.productPrice = Decimal(9000)}));
    // Trailing zeros go, so 2.0 becomes 2, and thousands are not grouped.
    EXPECT_EQ(CartLinesModel::quantityText(dec("2.0")), QStringLiteral("2"));
    EXPECT_EQ(CartLinesModel::quantityText(dec("1234.567")), QStringLiteral("1234.567"));
}

TEST(CartLinesModel, FieldSummaryFollowsItsRules) {
    auto cart = cartWith(2);
    CartLinesModel model(*cart);
    const QString lineId = model.rowAt(1).id;
    OrderedTextMap fields;
    fields.insert(QStringLiteral("f1"), QStringLiteral("Size L"));
    cart->setLineCustomFields(lineId, fields);
    // The line has a custom field, but the summary stays empty until a function to build it is
    // set.
    EXPECT_EQ(model.data(model.index(1), CartLinesModel::FieldSummaryRole).toString(), QString());

    ModelSignals spy(model);
    QString prefix = QStringLiteral("Cỡ: ");
    model.setFieldSummary([&prefix](const SaleLine& line) { return prefix + line.customFields.value(QStringLiteral("f1")).value_or(QString()); });
    EXPECT_EQ(model.data(model.index(1), CartLinesModel::FieldSummaryRole).toString(), QStringLiteral("Cỡ: Size L"));
    // Row 0 has no custom fields. If the function were applied to it, its summary would change
    // from empty to the bare prefix; a signal for row 1 alone shows that such lines are passed
    // over.
    EXPECT_EQ(spy.changed, (Span{{1, 1}}));
    EXPECT_EQ(spy.resets, 0);
}

}  // namespace
}  // namespace vyk
