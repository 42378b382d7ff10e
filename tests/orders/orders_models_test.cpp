/*
 * Checks the paging and the cell contents of the orders tables without a window. Documents go into
 * a page source, from memory or from the temporary database, and a model reads them from it in
 * blocks; the browser's page model takes its rows directly. The expectations go through the calls
 * a Qt view makes: rowCount, canFetchMore, fetchMore, data and headerData.
 */
#include <gtest/gtest.h>

#include "application/orders/order_page_source.h"
#include "application/orders/orders_table_models.h"
#include "orders/orders_fakes.h"
#include "support/test_languages.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using orders_test::ordersDocument;

std::vector<SaleDocument> modelsDocuments(int count) {
    std::vector<SaleDocument> documents;
    for (int i = 0; i < count; ++i)
        documents.push_back(ordersDocument(u"id-%1"_s.arg(i), u"BL.%1"_s.arg(i), "2026-12-15T09:00:00"));
    return documents;
}

// Of positions 2, 7 and 0 over three documents, 7 is dropped before counting. So rows(1, 1) is
// id-0, not a gap, and a start at the count gives an empty list.
TEST(MemoryOrderPages, ListsTheRowsInTheGivenOrderSkippingPositionsPastTheEnd) {
    const auto source = memoryOrderPages(modelsDocuments(3), {2, 7, 0});
    EXPECT_EQ(source->count(), 2);
    std::vector<QString> ids;
    for (const SaleDocument& document : source->rows(0, 5)) ids.push_back(document.id);
    EXPECT_EQ(ids, (std::vector<QString>{u"id-2"_s, u"id-0"_s}));
    ASSERT_EQ(source->rows(1, 1).size(), 1u);
    EXPECT_EQ(source->rows(1, 1).front().id, u"id-0"_s);
    EXPECT_TRUE(source->rows(2, 1).empty());
}

// 250 rows arrive as 100, 200 and then 250, the last block being only 50. The first column counts
// from one, so row 249 shows 250.
TEST(LookupResultsModel, ReadsAHundredRowsAtATimeAsTheViewScrolls) {
    LookupResultsModel model;
    model.setSource(memoryOrderPages(modelsDocuments(250)), false, test::en());
    EXPECT_EQ(model.totalCount(), 250);
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 200);
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 250);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.data(model.index(249, 0)).toString(), u"250"_s);
    EXPECT_EQ(model.data(model.index(249, 1)).toString(), u"BL.249"_s);
    EXPECT_EQ(model.rowOf(u"id-120"_s), 120);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), u" No."_s);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Invoice number"_s);

    // A new source on the same model must drop the rows already read; the flag switches the header
    // from invoices to orders.
    model.setSource(memoryOrderPages({}), true, test::en());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), u"Order number"_s);
}

TEST(LookupResultsModel, SkipsStoredRowsThatNoLongerDecode) {
    orders_test::OrdersStore store;
    for (const SaleDocument& document : modelsDocuments(3)) store.store(document);
    // A lone bracket is not valid JSON, yet the row still matches by id. The total therefore stays
    // 3 while two rows are shown, numbered 1 and 2 without a gap, and nothing is left to fetch.
    store.database->rawUpdate(u"UPDATE orders SET payload = '[' WHERE order_id = 'id-1'"_s, {}, {u"orders"_s});
    LocalOrderFilter filter;
    filter.locationId = QString::fromLatin1(orders_test::kStore);
    LookupResultsModel model;
    model.setSource(localOrderPageSource(store.pages, store.pages->matchingIds(filter)), false, test::vi());
    EXPECT_EQ(model.totalCount(), 3);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), u"2"_s);
    EXPECT_FALSE(model.canFetchMore({}));
}

// The documents have no customer, so column 3 falls back to the walk-in text. Only one of the two
// amount cells checked, column 6, asks for bold.
TEST(OrdersPageModel, CellsAlignmentAndTheBoldAmount) {
    OrdersPageModel model;
    std::vector<SaleDocument> rows = modelsDocuments(2);
    rows[0].dispStatus = u"4"_s;
    model.setRows(rows, test::en());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 9);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QString());
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), u"Walk-in customer"_s);
    EXPECT_EQ(model.data(model.index(0, 8)).toString(), u"Paying"_s);
    EXPECT_TRUE(model.data(model.index(0, 6), ordersEmphasisRole).toBool());
    EXPECT_FALSE(model.data(model.index(0, 7), ordersEmphasisRole).toBool());
    EXPECT_TRUE(model.data(model.index(0, 6), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), u"Total Amount"_s);
}

}  // namespace

}  // namespace vyk
