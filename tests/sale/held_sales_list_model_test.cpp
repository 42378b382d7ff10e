/*
 * Checks which change signals the held sales list sends when it gets a new list, and which texts
 * its rows show. A recorder connected between two setSales calls turns the signals of the second
 * call into short strings that a case compares as a whole. The text cases set the application
 * locale, which outlives a test, and therefore put Vietnamese back at the end.
 */
#include "application/sale/held_sales_list_model.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "l10n/app_localizations.h"
#include "support/test_values.h"

namespace vyk::test {
namespace {

// Equal arguments give sales with equal content, which the "same list" case needs: its sales are
// built anew and still must cause no signal.
SaleDocument listedSale(const char* id, const char* amount = "1000") {
    SaleDocument sale;
    sale.id = QString::fromLatin1(id);
    sale.code = QStringLiteral("BL.") + sale.id;
    sale.dispStatus = QStringLiteral("4");
    sale.amount = dec(amount);
    return sale;
}

/// What the model told its views, as one line per signal.
struct HeldModelSignals {
    // Only the first row of a signal is noted, so "insert 0" does not tell how many rows came in.
    // The lambdas hold this without a context object, so the model must send nothing once the
    // recorder is gone.
    explicit HeldModelSignals(HeldSalesListModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int) {
            seen << QStringLiteral("insert %1").arg(first);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int) {
            seen << QStringLiteral("remove %1").arg(first);
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex&) {
            seen << QStringLiteral("change %1").arg(from.row());
        });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { seen << QStringLiteral("reset"); });
    }
    QStringList seen;
};

TEST(HeldSalesListModel, NewListsAreComparedById) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    // Every case starts from the list a, b, c. One row changed, added or gone is signalled for
    // that row alone; a new order or an empty list is signalled as a reset.
    struct Case {
        const char* name;
        std::vector<SaleDocument> next;
        QStringList expected;
    } cases[] = {
        {"same list", {listedSale("a"), listedSale("b"), listedSale("c")}, {}},
        {"one amount changed", {listedSale("a"), listedSale("b", "2500"), listedSale("c")}, {"change 1"}},
        {"one held in front", {listedSale("n"), listedSale("a"), listedSale("b"), listedSale("c")}, {"insert 0"}},
        {"one deleted", {listedSale("a"), listedSale("c")}, {"remove 1"}},
        {"reordered", {listedSale("c"), listedSale("b"), listedSale("a")}, {"reset"}},
        {"emptied", {}, {"reset"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldSalesListModel model;
        // Filled before the recorder is connected, so the signal of this first fill does not end
        // up in the expected list.
        model.setSales({listedSale("a"), listedSale("b"), listedSale("c")});
        HeldModelSignals heard(model);
        model.setSales(c.next);
        EXPECT_EQ(heard.seen, c.expected);
        ASSERT_EQ(model.rowCount(), static_cast<int>(c.next.size()));
        // The right signals do not prove the right content, so the ids are compared row by row
        // whichever way the update took.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_EQ(model.index(row).data(HeldSalesListModel::IdRole).toString(), c.next[static_cast<std::size_t>(row)].id);
    }
    applyAppLocale(QLocale(QStringLiteral("vi")));
}

TEST(HeldSalesListModel, TitlesFallBackToTheIdAndTheWalkInCustomer) {
    applyAppLocale(QLocale(QStringLiteral("fr")));
    SaleDocument sale = listedSale("1001");
    // With neither a code nor a customer name, the title has to use the id and the French walk-in
    // text.
    sale.code.reset();
    sale.details.resize(2);
    EXPECT_EQ(HeldSalesListModel::titleOf(sale), QStringLiteral("1001 · Client de passage"));
    // Two default-made lines are enough for the product count. The amount keeps the dot as its
    // thousands mark in French too.
    EXPECT_EQ(HeldSalesListModel::subtitleOf(sale), QStringLiteral("2 produits · 1.000"));
    sale.customerName = QStringLiteral("Lan");
    sale.code = QStringLiteral("BL.9");
    EXPECT_EQ(HeldSalesListModel::titleOf(sale), QStringLiteral("BL.9 · Lan"));
    applyAppLocale(QLocale(QStringLiteral("vi")));
}

TEST(HeldSalesListModel, TheRowsTooltipIsItsWholeTitleAndSubtitle) {
    SaleDocument sale = listedSale("1001");
    sale.code = QStringLiteral("BL.261215.1.00012");
    sale.customerName = QStringLiteral("Nguyễn Thị Phương Thảo — Công ty TNHH Thương mại Dịch vụ Minh Anh");
    HeldSalesListModel model;
    model.setSales({sale});
    ASSERT_EQ(model.rowCount(), 1);
    // The expected text comes from titleOf and subtitleOf themselves, so this check does not
    // depend on the locale in force.
    EXPECT_EQ(model.index(0).data(Qt::ToolTipRole).toString(),
              HeldSalesListModel::titleOf(sale) + QLatin1Char('\n') + HeldSalesListModel::subtitleOf(sale));
}

}  // namespace
}  // namespace vyk::test
