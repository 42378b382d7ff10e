/*
 * Checks how locally stored sale documents are filtered, reduced to one row per code, ordered and
 * decoded, against a real SQLite database. Each test fills its own OrdersStore, narrows a filter
 * made by pagesFilter and compares the codes in order: newest first, undated last. Reading takes
 * two steps: the filter yields matching ids, then those ids are decoded either as light list rows
 * or as whole documents. Tests that need a damaged or unusual payload store a good document first
 * and then rewrite its payload with raw SQL.
 */
#include <gtest/gtest.h>

#include <thread>

#include "orders/orders_fakes.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using orders_test::ordersDocument;
using orders_test::OrdersStore;

// An empty seller leaves the user that ordersDocument set, so only tests about ownership need to
// pass one. A null date makes an undated document.
SaleDocument pagesDocument(QString id, QString code, const char* at, QString customer = QString(),
                           QString seller = QString()) {
    SaleDocument document = ordersDocument(std::move(id), std::move(code), at, std::move(customer));
    if (!seller.isEmpty()) document.updUser = seller;
    return document;
}

// The default range is one day, to which most documents here belong. Passing null for an end
// leaves that end of the range unset.
LocalOrderFilter pagesFilter(const char* from = "2026-12-15T00:00:00", const char* to = "2026-12-15T23:59:59") {
    LocalOrderFilter filter;
    filter.locationId = QString::fromLatin1(orders_test::kStore);
    if (from) filter.from = DateTime::tryParse(QString::fromLatin1(from));
    if (to) filter.to = DateTime::tryParse(QString::fromLatin1(to));
    return filter;
}

// Documents 2, 4 and 5 each break one rule: the day before, another store, another account.
// Document 3 has no date, so no range can exclude it.
TEST(LocalOrderPages, KeepsTheSessionsStoreAndTheRangeWithUndatedRows) {
    OrdersStore store;
    store.store(pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00"));
    store.store(pagesDocument(u"2"_s, u"BL.2"_s, "2026-12-14T09:00:00"));
    store.store(pagesDocument(u"3"_s, u"BL.3"_s, nullptr));
    SaleDocument elsewhere = pagesDocument(u"4"_s, u"BL.4"_s, "2026-12-15T10:00:00");
    elsewhere.locationId = u"loc-2"_s;
    store.store(elsewhere);
    SaleDocument otherAccount = pagesDocument(u"5"_s, u"BL.5"_s, "2026-12-15T10:00:00");
    otherAccount.accountId = u"acc-2"_s;
    store.store(otherAccount);

    // The undated BL.3 comes after BL.1 although it was stored later, because a missing date
    // counts as the oldest.
    EXPECT_EQ(store.codesOf(pagesFilter()), (std::vector<QString>{u"BL.1"_s, u"BL.3"_s}));
    // Both ends are included.
    EXPECT_EQ(store.codesOf(pagesFilter("2026-12-14T09:00:00", "2026-12-15T09:00:00")),
              (std::vector<QString>{u"BL.1"_s, u"BL.2"_s, u"BL.3"_s}));
}

// The search covers both the customer name and the code. SQLite's built-in lower() folds only
// ASCII by default, so matching Đ with đ needs folding of its own.
TEST(LocalOrderPages, SearchFoldsVietnameseCaseAndNeverTreatsTheTextAsAPattern) {
    OrdersStore store;
    store.store(pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00", u"Đặng Văn Lâm"_s));
    store.store(pagesDocument(u"2"_s, u"BL.2"_s, "2026-12-15T09:01:00", u"Nguyễn 100%"_s));
    store.store(pagesDocument(u"3"_s, u"BL.3"_s, "2026-12-15T09:02:00", u"Nguyễn 1000"_s));
    store.store(pagesDocument(u"4"_s, u"bl.777"_s, "2026-12-15T09:03:00"));

    // Blanks around the text are dropped and case is folded, so "  ĐẶNG văn " finds "Đặng Văn
    // Lâm". As a LIKE wildcard, "%" would match every row and "100%" would also find "Nguyễn
    // 1000"; taken literally, both find only BL.2. The quoted SQL text is likewise just text that
    // no row contains.
    const struct {
        QString search;
        std::vector<QString> codes;
    } cases[] = {
        {u"đặng"_s, {u"BL.1"_s}},
        {u"  ĐẶNG văn "_s, {u"BL.1"_s}},
        {u"100%"_s, {u"BL.2"_s}},
        {u"%"_s, {u"BL.2"_s}},
        {u"_"_s, {}},
        {u"BL.777 "_s, {u"bl.777"_s}},
        {u"' OR 1=1 --"_s, {}},
    };
    for (const auto& c : cases) {
        LocalOrderFilter filter = pagesFilter();
        filter.search = c.search;
        EXPECT_EQ(store.codesOf(filter), c.codes) << c.search.toStdString();
    }
}

// Codes are compared trimmed and without case, so "BL.1" and "bl.1 " are twins and the 10:00 one
// wins. Documents with a blank or absent code are never twins of each other: both stay.
TEST(LocalOrderPages, KeepsTheNewestOfACodeAfterTheFilters) {
    OrdersStore store;
    store.store(pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00", u"An"_s));
    store.store(pagesDocument(u"2"_s, u"bl.1 "_s, "2026-12-15T10:00:00", u"Bình"_s));
    store.store(pagesDocument(u"3"_s, QString(), "2026-12-15T08:00:00"));
    // An empty code and an absent one are stored differently, and codesOf shows the absent one as
    // the id in angle brackets. Resetting the field covers the second case.
    SaleDocument noCode = pagesDocument(u"4"_s, QString(), "2026-12-15T07:00:00");
    noCode.code.reset();
    store.store(noCode);

    EXPECT_EQ(store.codesOf(pagesFilter()), (std::vector<QString>{u"bl.1 "_s, u""_s, u"<4>"_s}));
    // The newer twin is filtered out by the search: the older one shows.
    LocalOrderFilter filter = pagesFilter();
    // "an" matches An but not Bình. If twins were reduced before the search, only Bình's newer
    // document would remain and the result would be empty.
    filter.search = u"an"_s;
    EXPECT_EQ(store.codesOf(filter), (std::vector<QString>{u"BL.1"_s}));
}

// The five documents cover both code prefixes, two spellings of each seller and one document
// without a code, whose kind depends on the split in use.
TEST(LocalOrderPages, KindsFollowTheAccessOfEach) {
    OrdersStore store;
    store.store(pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00", {}, u"u-thungan"_s));
    store.store(pagesDocument(u"2"_s, u"BL.2"_s, "2026-12-15T09:01:00", {}, u"u-quanly"_s));
    store.store(pagesDocument(u"3"_s, u"DH.3"_s, "2026-12-15T09:02:00", {}, u"thungan"_s));
    store.store(pagesDocument(u"4"_s, u"DH.4"_s, "2026-12-15T09:03:00", {}, u"quanly"_s));
    SaleDocument noCode = pagesDocument(u"5"_s, QString(), "2026-12-15T09:04:00");
    noCode.code.reset();
    store.store(noCode);

    // Under the default split the document without a code counts as an order: it is missing here
    // and appears once the two flags are swapped.
    LocalOrderFilter browser = pagesFilter();
    browser.orders = false;
    EXPECT_EQ(store.codesOf(browser), (std::vector<QString>{u"BL.2"_s, u"BL.1"_s}));
    browser.orders = true;
    browser.invoices = false;
    EXPECT_EQ(store.codesOf(browser), (std::vector<QString>{u"<5>"_s, u"DH.4"_s, u"DH.3"_s}));

    LocalOrderFilter own = pagesFilter();
    own.invoicesOwnOnly = own.ordersOwnOnly = true;
    // A document is own when its user equals either entry. "u-thungan" finds BL.1 and "thungan"
    // finds DH.3, so both spellings of one person are needed.
    own.ownUsers = {u"u-thungan"_s, u"thungan"_s};
    EXPECT_EQ(store.codesOf(own), (std::vector<QString>{u"DH.3"_s, u"BL.1"_s}));
    // Blank names must match nobody. Treating them as no restriction would show everyone's
    // documents to a user limited to their own.
    own.ownUsers = {u""_s, u""_s};
    EXPECT_TRUE(store.codesOf(own).empty());

    LocalOrderFilter lookupInvoices = pagesFilter();
    // With orderPrefix only codes with the order prefix are orders, so the document without a code
    // moves to the invoice side.
    lookupInvoices.split = LocalOrderFilter::KindSplit::orderPrefix;
    lookupInvoices.orders = false;
    EXPECT_EQ(store.codesOf(lookupInvoices), (std::vector<QString>{u"<5>"_s, u"BL.2"_s, u"BL.1"_s}));
}

// Both documents share status "2" and differ in customer, so the customer filter has to separate
// them and status "1" has to exclude both.
TEST(LocalOrderPages, CustomerAndStatusFilters) {
    OrdersStore store;
    SaleDocument first = pagesDocument(u"1"_s, u"DH.1"_s, "2026-12-15T09:00:00");
    first.customerId = u"c-1"_s;
    first.dispStatus = u"2"_s;
    store.store(first);
    SaleDocument second = pagesDocument(u"2"_s, u"DH.2"_s, "2026-12-15T09:01:00");
    second.customerId = u"c-2"_s;
    second.dispStatus = u"2"_s;
    store.store(second);
    LocalOrderFilter filter = pagesFilter();
    filter.customerId = u"c-1"_s;
    EXPECT_EQ(store.codesOf(filter), (std::vector<QString>{u"DH.1"_s}));
    filter.customerId.clear();
    filter.status = u"1"_s;
    EXPECT_TRUE(store.codesOf(filter).empty());
}

TEST(LocalOrderPages, SkipsAnUndecodablePayloadWithAWarning) {
    orders_test::OrdersLogCapture log;
    OrdersStore store;
    store.store(pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00"));
    store.store(pagesDocument(u"2"_s, u"BL.2"_s, "2026-12-15T09:01:00"));
    // The update changes only the payload, so the row's other columns still satisfy the filter and
    // its id is still returned.
    store.database->rawUpdate(u"UPDATE orders SET payload = 'not json' WHERE order_id = '2'"_s, {},
                              {u"orders"_s});
    const std::vector<QString> ids = store.pages->matchingIds(pagesFilter());
    ASSERT_EQ(ids.size(), 2u);
    // Two ids go in and one document comes out. A caller must not pair results with ids by
    // position unless the sizes agree.
    const auto documents = store.pages->documents(ids);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents.front().id, u"1"_s);
    EXPECT_TRUE(orders_test::OrdersLogCapture::joined().contains(u"order payload unreadable"_s));
}

// Both readers get the same stored document: the list row must come back without its three lines,
// the whole document with them.
TEST(LocalOrderPages, SummariesLeaveTheLinesOutAndDocumentsKeepThem) {
    OrdersStore store;
    SaleDocument withLines = pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00", u"Đặng Văn Lâm"_s);
    for (int i = 0; i < 3; ++i) {
        SaleLine line;
        line.id = u"l%1"_s.arg(i);
        line.productName = u"Sữa %1"_s.arg(i);
        line.quantity = Decimal(1);
        withLines.details.push_back(line);
    }
    store.store(withLines);
    store.store(pagesDocument(u"2"_s, u"BL.2"_s, "2026-12-15T09:01:00"));
    store.database->rawUpdate(u"UPDATE orders SET payload = 'not json' WHERE order_id = '2'"_s, {},
                              {u"orders"_s});
    const std::vector<QString> ids{u"1"_s, u"2"_s};
    const auto rows = store.pages->summaries(ids);
    ASSERT_EQ(rows.size(), 1u) << "the malformed payload is still left out";
    EXPECT_EQ(rows[0].code, u"BL.1"_s);
    EXPECT_EQ(rows[0].customerName, u"Đặng Văn Lâm"_s);
    // This amount is the one ordersDocument gives; the test does not set it.
    EXPECT_EQ(rows[0].amount, Decimal(100000));
    EXPECT_TRUE(rows[0].details.empty());
    const auto whole = store.pages->documents({u"1"_s});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].details.size(), 3u);
}

/// The fields a list row shows, side by side for comparison.
QStringList pagesListedFields(const SaleDocument& d) {
    return {d.id,
            d.code.value_or(u"<none>"_s),
            d.accountId,
            d.locationId,
            d.customerId,
            d.customerName.value_or(u"<none>"_s),
            d.updUser.value_or(u"<none>"_s),
            d.updDttm ? d.updDttm->toIso8601() : u"<none>"_s,
            d.dispStatus,
            d.productAmount.toString(),
            d.totalAmount.toString(),
            d.reductionAmount.toString(),
            d.reductionPercent.toString(),
            d.amount.toString(),
            d.payAmount.toString()};
}

// Rows and whole documents are read in different ways, so each shown field is compared between
// them over three payload shapes: full, nearly empty and written with other keys.
TEST(LocalOrderPages, ListRowsReadTheShownFieldsAsTheDecoderDoes) {
    OrdersStore store;
    // The quotes must survive JSON escaping, and the milliseconds and the decimal fractions below
    // must not be rounded away.
    SaleDocument full = pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00.250", u"Đặng \"Lâm\""_s, u"u-7"_s);
    full.customerId = u"c-9"_s;
    full.customerPhone = u"0901"_s;
    full.dispStatus = u"4"_s;
    full.productAmount = *Decimal::tryParse(u"120000.5"_s);
    full.totalAmount = Decimal(118000);
    full.reductionAmount = Decimal(2000);
    full.reductionPercent = *Decimal::tryParse(u"7.5"_s);
    full.payAmount = Decimal(50000);
    store.store(full);
    store.store(orders_test::ordersDocument(u"2"_s, std::nullopt, nullptr));
    // Another writer's spelling: the invoice keys, a number for the status.
    store.store(pagesDocument(u"3"_s, u"BL.3"_s, "2026-12-15T09:02:00"));
    // Here the code sits under invoiceCode and the status is the number 1 instead of a string.
    // Both readers have to accept this.
    store.database->rawUpdate(u"UPDATE orders SET payload = json_set(json_remove(payload, '$.orderCode'), "
                              "'$.invoiceCode', 'BL.3', '$.dispStatus', 1) WHERE order_id = '3'"_s,
                              {}, {u"orders"_s});

    const std::vector<QString> ids{u"1"_s, u"2"_s, u"3"_s};
    const auto listed = store.pages->summaries(ids);
    const auto whole = store.pages->documents(ids);
    // The sizes are asserted first because unreadable documents are dropped, which would shift the
    // positions the loop relies on.
    ASSERT_EQ(listed.size(), 3u);
    ASSERT_EQ(whole.size(), 3u);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(pagesListedFields(listed[i]), pagesListedFields(whole[i])) << ids[i].toStdString();
    EXPECT_FALSE(listed[0].customerPhone.has_value()) << "a row carries what the list shows only";

    // Opened, a row is the stored document in full, lines or none.
    const auto source = localOrderPageSource(store.pages, ids);
    // The row taken from the source is light; withStoredLines reads the stored document again,
    // which brings back the phone that the row left out.
    const SaleDocument opened = withStoredLines(source, source->rows(0, 1).front());
    EXPECT_EQ(opened.customerPhone, u"0901"_s);
    EXPECT_EQ(opened.accountNo, u"100"_s);
}

TEST(LocalOrderPages, UsesTheIndexesForTheStoreAndTheSeller) {
    OrdersStore store;
    // SQLite uses an index on an expression only when the query contains the same expression. A
    // change to either side has to be made to both, or the seller filter loses the index. The
    // literal values match nothing, as only the plan matters.
    const auto plan = store.database->rawSelect(
        u"EXPLAIN QUERY PLAN SELECT order_id FROM orders WHERE account_id = 'a' AND location_id = 'l' AND "
        "(CASE WHEN json_valid(payload) THEN json_extract(payload, '$.updUser') END) IN ('x')"_s);
    QString text;
    // The index name may appear in any step of the plan, so the details are joined before looking
    // for it.
    for (const auto& row : plan) text += row.text(u"detail").value_or(QString()) + u'\n';
    EXPECT_TRUE(text.contains(u"orders_location_seller"_s)) << text.toStdString();
}

}  // namespace

}  // namespace vyk

namespace vyk {

namespace {

// The reader is given the database path, not the store's connection. The search also shows that
// Vietnamese folding works on the reader: "đặng" must find "Đặng".
TEST(LocalOrderPages, AReaderConnectionOnAnotherThreadSeesTheSameRows) {
    orders_test::OrdersStore store;
    store.store(pagesDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00", u"Đặng"_s));
    store.store(pagesDocument(u"2"_s, u"BL.2"_s, "2026-12-15T09:01:00", u"An"_s));
    LocalOrderFilter filter = pagesFilter();
    filter.search = u"đặng"_s;
    std::vector<QString> ids;
    std::thread worker([&] {
        ids = LocalOrderPages::matchingIdsOnReader(store.database->path(), QString::fromLatin1(orders_test::kAccount),
                                                   filter);
    });
    // Joining before ids is read makes the worker's write visible here and avoids a data race.
    worker.join();
    EXPECT_EQ(ids, (std::vector<QString>{u"1"_s}));
    EXPECT_EQ(ids, store.pages->matchingIds(filter));
}

}  // namespace

}  // namespace vyk
