/*
 * Tests the plain functions behind the order lists: keeping the newest document of each code,
 * sharing out column widths and turning a document into cell texts. They need no database, server
 * or page, so each test passes values in and compares what comes back. Most expectations are
 * tables whose failing row is named in the message.
 */
#include <gtest/gtest.h>

#include "application/orders/latest_per_code.h"
#include "application/orders/order_cells.h"
#include "core/money_format.h"
#include "orders/orders_fakes.h"
#include "support/test_languages.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using orders_test::ordersDocument;

// Ids are kept in the returned order, so the comparisons check sorting as well as which documents
// remain.
std::vector<QString> cellsIdsOf(const std::vector<SaleDocument>& documents) {
    std::vector<QString> ids;
    for (const SaleDocument& document : documents) ids.push_back(document.id);
    return ids;
}

struct LatestCase {
    const char* name;
    std::vector<SaleDocument> input;
    std::vector<QString> expected;
};

TEST(LatestPerCode, KeepsTheNewestOfEachCodeAndEveryDocumentWithoutOne) {
    // In the first case all three codes fold to one, and b is kept for the latest date, 11
    // December. In the last, b from the year 2000 still beats its undated twin a, and c, undated
    // but with its own code, follows it.
    const std::vector<LatestCase> cases{
        {"case and blank twins",
         {ordersDocument(u"a"_s, u"BL.1"_s, "2026-12-10T10:00:00"),
          ordersDocument(u"b"_s, u"bl.1 "_s, "2026-12-11T10:00:00"),
          ordersDocument(u"c"_s, u" BL.1"_s, "2026-12-09T10:00:00")},
         {u"b"_s}},
        {"no code, blank code: all kept",
         {ordersDocument(u"a"_s, std::nullopt, "2026-12-10T10:00:00"),
          ordersDocument(u"b"_s, u"  "_s, "2026-12-11T10:00:00"),
          ordersDocument(u"c"_s, std::nullopt, nullptr)},
         {u"b"_s, u"a"_s, u"c"_s}},
        {"equal dates: the greater code first",
         {ordersDocument(u"a"_s, u"BL.1"_s, "2026-12-10T10:00:00"),
          ordersDocument(u"b"_s, u"BL.2"_s, "2026-12-10T10:00:00")},
         {u"b"_s, u"a"_s}},
        {"a missing date is the oldest",
         {ordersDocument(u"a"_s, u"BL.1"_s, nullptr), ordersDocument(u"b"_s, u"BL.1"_s, "2000-01-01T00:00:00"),
          ordersDocument(u"c"_s, u"BL.2"_s, nullptr)},
         {u"b"_s, u"c"_s}},
    };
    for (const LatestCase& c : cases) {
        EXPECT_EQ(cellsIdsOf(latestPerCode(c.input)), c.expected) << c.name;
    }
}

TEST(InvoiceColumnWidths, GivesTheExcessToTheCodeColumn) {
    // 900 is less than the base sum of 955, and the columns are not shrunk to fit.
    const auto narrow = invoiceColumnWidths(900);
    EXPECT_EQ(narrow, kInvoiceBaseColumnWidths);
    double sum = 0;
    for (double width : narrow) sum += width;
    EXPECT_EQ(sum, 955);
    // A 1100-pixel view gives the table 1068: the code column takes the 113 over 955.
    const auto wide = invoiceColumnWidths(1100 - 32);
    // The base width of 140 plus the excess of 113 gives 253; the other columns checked keep their
    // base width.
    EXPECT_EQ(wide[1], 253);
    EXPECT_EQ(wide[0], 40);
    EXPECT_EQ(wide[8], 120);
}

// The goods total prefers the total amount, then the product amount, then the amount. Setting them
// in reverse order of preference shows each one overriding the last.
TEST(OrderCells, GoodsTotalDiscountAndLabels) {
    SaleDocument document = ordersDocument(u"id-1"_s, std::nullopt, nullptr);
    document.amount = Decimal(90);
    EXPECT_EQ(order_cells::goodsTotal(document), Decimal(90));
    document.productAmount = Decimal(95);
    EXPECT_EQ(order_cells::goodsTotal(document), Decimal(95));
    document.totalAmount = Decimal(100);
    EXPECT_EQ(order_cells::goodsTotal(document), Decimal(100));

    EXPECT_EQ(order_cells::discountText(document), u"0%"_s);
    // Trailing zeros are dropped, and with them a bare decimal point: 12.50 becomes 12.5 and 5.0
    // becomes 5.
    document.reductionPercent = *Decimal::tryParse(u"12.50"_s);
    EXPECT_EQ(order_cells::discountText(document), u"12.5%"_s);
    document.reductionPercent = *Decimal::tryParse(u"5.0"_s);
    EXPECT_EQ(order_cells::discountText(document), u"5%"_s);
    // A reduction in money wins over the 5 percent still set on the document.
    document.reductionAmount = Decimal(10000);
    EXPECT_EQ(order_cells::discountText(document), fmtMoney(Decimal(10000)));

    // Without a code the id serves as the label.
    EXPECT_EQ(order_cells::label(document), u"id-1"_s);
    EXPECT_EQ(order_cells::customerText(document, test::en()), u"Walk-in customer"_s);
    EXPECT_EQ(order_cells::customerText(document, test::vi()), u"Khách lẻ"_s);
    EXPECT_EQ(order_cells::dateText(document, test::en()), QString());
}

// One document has two expected texts because the browser and the lookup word the same status
// differently.
struct StatusCase {
    const char* code;
    const char* status;
    const char* browser;
    const char* lookupInvoices;
};

TEST(OrderCells, StatusLabelsByKindAndView) {
    // Kind follows the code without regard to case, and a blank code reads as an order. A status
    // the browser has no word for is shown as it is, as with BL.1 and "9", where the lookup shows
    // a dash.
    const std::vector<StatusCase> cases{
        {"BL.1", "1", "Saved", "Saved"},     {"bl.1", "0", "Open", "—"},    {"BL.1", "4", "Paying", "Paying"},
        {"BL.1", "9", "9", "—"},             {"BL.1", "2", "2", "Saved"},   {"DH.1", "9", "Canceled", "—"},
        {"DH.1", "2", "Confirmed", "Saved"}, {"", "1", "Pending", "Saved"},
    };
    for (const StatusCase& c : cases) {
        SaleDocument document = ordersDocument(u"x"_s, QString::fromLatin1(c.code), nullptr);
        document.dispStatus = QString::fromLatin1(c.status);
        // The expected texts are read as UTF-8 because the dash is not a Latin-1 character.
        EXPECT_EQ(order_cells::browserStatus(document, test::en()), QString::fromUtf8(c.browser))
            << c.code << ' ' << c.status;
        EXPECT_EQ(order_cells::lookupStatus(document, false, test::en()), QString::fromUtf8(c.lookupInvoices))
            << c.code << ' ' << c.status;
    }
    SaleDocument saved = ordersDocument(u"x"_s, u"BL.1"_s, nullptr);
    saved.dispStatus = u"1"_s;
    // Both views say "Saved" in English but use different words in French, so they must not share
    // one translation.
    EXPECT_EQ(order_cells::browserStatus(saved, test::fr()), u"Sauvegardé"_s);
    EXPECT_EQ(order_cells::lookupStatus(saved, false, test::fr()), u"Enregistré"_s);
    // The flag selects the lookup's orders view, where the same document reads "Pending".
    EXPECT_EQ(order_cells::lookupStatus(saved, true, test::en()), u"Pending"_s);
}

}  // namespace

}  // namespace vyk
