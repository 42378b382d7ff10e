/*
 * Tests the state behind the orders browser, from the choice of searches to the opened sheet. A
 * load takes the session and permissions, runs the permitted invoice and order searches, and sorts
 * and pages what they return. When both searches fail it reads the terminal's own documents
 * instead, and a notice tells the user which case applies. The rig supplies scripted searches and
 * a local store, while the host records messages, progress and opened sheets.
 */
#include <gtest/gtest.h>

#include "application/orders/orders_browser_state.h"
#include "hardware/wait_for_task.h"
#include "orders/orders_fakes.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using orders_test::ordersDocument;
using orders_test::OrdersRig;
using testing::waitForTask;

class RecordingBrowserHost final : public OrdersBrowserHost {
public:
    bool shown = true;
    std::vector<QString> snacks;
    std::vector<SaleDocument> sheets;
    // Rises on show and falls on hide, so zero after an action means that each show was matched by
    // a hide; progressShown only counts the shows.
    int progress = 0;
    int progressShown = 0;
    bool isShown() const override { return shown; }
    void snack(const QString& text) override { snacks.push_back(text); }
    void showProgress() override {
        ++progress;
        ++progressShown;
    }
    void hideProgress() override { --progress; }
    void openSheet(const SaleDocument& document) override { sheets.push_back(document); }
};

// Documents are one minute apart from 08:00, so a higher index is newer: index 65 gets 09:05. The
// hour stays valid up to index 959.
std::vector<SaleDocument> browserInvoices(int count, const char* prefix = "BL.") {
    std::vector<SaleDocument> documents;
    for (int i = 0; i < count; ++i) {
        const QString at = u"2026-12-15T%1:%2:00"_s.arg(8 + i / 60, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'));
        SaleDocument document = ordersDocument(u"id-%1"_s.arg(i), QString::fromLatin1(prefix) + QString::number(i),
                                               nullptr);
        document.updDttm = DateTime::tryParse(at);
        documents.push_back(document);
    }
    return documents;
}

// The third flag allows seeing other people's documents; without it the searches are limited to
// the user's own.
SystemParams staffParams(bool invoices, bool orders, bool otherOrders) {
    SystemParams params;
    params.saleViewInvoice = invoices;
    params.saleViewOrder = orders;
    params.saleViewOtherOrder = otherOrders;
    return params;
}

struct BrowserFixture : ::testing::Test {
    OrdersRig rig;
    RecordingBrowserHost host;
    // Declared last so that it is destroyed first, before the rig and the host it works with.
    std::unique_ptr<OrdersBrowserState> state;

    OrdersBrowserState& browser() {
        // Built on first use, so a test can set up the rig beforehand. The same state then serves
        // every later load in the test.
        if (!state) state = std::make_unique<OrdersBrowserState>(rig.services(), host);
        return *state;
    }
    void load() { waitForTask(browser().load()); }
};

TEST_F(BrowserFixture, BothLookupsDeniedAsksNothingAndShowsUnauthorized) {
    rig.session = orders_test::ordersSession(u"3"_s);
    rig.params = staffParams(false, false, false);
    // This document would match, so the empty list shows that the local store is not used to get
    // round a denial.
    rig.store.store(ordersDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00"));
    load();
    EXPECT_EQ(browser().notice(), OrdersBrowserState::Notice::unauthorized);
    EXPECT_EQ(browser().noticeText(), u"You are not authorized to complete this action."_s);
    EXPECT_EQ(browser().rowCount(), 0);
    EXPECT_TRUE(rig.invoices->searches.empty());
    EXPECT_TRUE(rig.orders->searches.empty());
    EXPECT_TRUE(rig.store.filters.empty());
}

TEST_F(BrowserFixture, OneSearchFailingGivesThePartialNoticeAndNoLocalList) {
    rig.session = orders_test::ordersSession(u"3"_s);
    rig.params = staffParams(true, false, false);
    // The return type has to be written out: a body that only throws would otherwise be deduced as
    // void.
    rig.invoices->onSearch = [](const InvoiceSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    rig.store.store(ordersDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00"));
    load();
    // Orders are denied: only the invoice search runs; it fails once.
    EXPECT_EQ(browser().notice(), OrdersBrowserState::Notice::partial);
    EXPECT_EQ(browser().rowCount(), 0);
    // The local list needs both searches to have been tried and to have failed. Here one was
    // denied, so the store is not read.
    EXPECT_TRUE(rig.store.filters.empty());
}

TEST_F(BrowserFixture, OwnOnlyFiltersByTheCounterOperatorFirst) {
    rig.session = orders_test::ordersSession(u"3"_s);
    rig.params = staffParams(true, true, false);
    load();
    ASSERT_EQ(rig.invoices->searches.size(), 1u);
    // With nobody at the counter, the session's user name limits both searches.
    EXPECT_EQ(rig.invoices->searches[0].user, u"thungan"_s);
    EXPECT_EQ(rig.orders->searches[0].user, u"thungan"_s);

    // The counter operator now takes precedence over the session, and the search uses the user
    // name "op", not the id "u-op".
    rig.counterOperator = CounterOperator{.userId = u"u-op"_s, .userName = u"op"_s, .fullName = {}, .roleNames = {}, .keys = {}};
    rig.counterPermissions = CounterPermissionSet{};
    load();
    EXPECT_EQ(rig.invoices->searches[1].user, u"op"_s);
    EXPECT_EQ(rig.orders->searches[1].user, u"op"_s);

    // The operator's own key lifts the limit even though the staff parameter for other people's
    // documents is still off.
    rig.counterPermissions = CounterPermissionSet{.isOwner = false, .roleNames = {}, .keys = {u"counter.view_others"_s}};
    load();
    EXPECT_EQ(rig.invoices->searches[2].user, QString());
}

TEST_F(BrowserFixture, ServerRowsNewestFirstAndPagedByTwenty) {
    std::vector<SaleDocument> rows = browserInvoices(21);
    // Reversing and then rotating leaves the rows in neither order, so the newest-first result
    // must come from the state's own sorting.
    std::reverse(rows.begin(), rows.end());
    std::rotate(rows.begin(), rows.begin() + 7, rows.end());
    // The lambda holds its own copy of the rows, so reassigning the variable later does not change
    // this answer.
    rig.invoices->onSearch = [rows](const InvoiceSearchFilter&) { return rows; };
    load();
    EXPECT_EQ(browser().notice(), std::nullopt);
    EXPECT_EQ(browser().rowCount(), 21);
    EXPECT_EQ(browser().pageCount(), 2);
    EXPECT_EQ(browser().pageRows().size(), 20u);
    EXPECT_EQ(browser().pageRows().front().id, u"id-20"_s);
    EXPECT_EQ(browser().pagerText(), u"1 - 20 / 21"_s);
    EXPECT_FALSE(browser().canGoBack());
    browser().nextPage();
    // 21 rows make one full page and a second with a single row, the oldest.
    EXPECT_EQ(browser().pagerText(), u"21 - 21 / 21"_s);
    ASSERT_EQ(browser().pageRows().size(), 1u);
    EXPECT_EQ(browser().pageRows().front().id, u"id-0"_s);
    EXPECT_FALSE(browser().canGoForward());
    browser().firstPage();
    EXPECT_EQ(browser().pageIndex(), 0);
    browser().lastPage();
    EXPECT_EQ(browser().pageIndex(), 1);

    // Exactly 20 rows must give one page, not a second empty one.
    rows = browserInvoices(20);
    rig.invoices->onSearch = [rows](const InvoiceSearchFilter&) { return rows; };
    load();
    EXPECT_EQ(browser().pageCount(), 1);
    EXPECT_EQ(browser().pagerText(), u"1 - 20 / 20"_s);
    EXPECT_FALSE(browser().canGoForward());
}

TEST_F(BrowserFixture, EachLoadStartsOnTheFirstPage) {
    const std::vector<SaleDocument> many = browserInvoices(65);
    rig.invoices->onSearch = [many](const InvoiceSearchFilter&) { return many; };
    load();
    browser().nextPage();
    browser().nextPage();
    EXPECT_EQ(browser().pageIndex(), 2);
    // 25 rows make two pages, so merely limiting the old index 2 to the range would give 1.
    // Expecting 0 shows that a load starts over.
    const std::vector<SaleDocument> fewer = browserInvoices(25);
    rig.invoices->onSearch = [fewer](const InvoiceSearchFilter&) { return fewer; };
    load();
    EXPECT_EQ(browser().pageIndex(), 0);
    EXPECT_EQ(browser().pagerText(), u"1 - 20 / 25"_s);
}

TEST_F(BrowserFixture, ALoadEndingAfterANewerOneIsDropped) {
    orders_test::CallGate slow;
    slow.close();
    // The gate holds back the first invoice search only; the second one runs through.
    rig.invoices->gates[0] = &slow;
    // The search text is built into the code, so the row shows which load it came from.
    rig.invoices->onSearch = [](const InvoiceSearchFilter& filter) {
        SaleDocument document = ordersDocument(u"id-"_s + filter.search, u"BL."_s + filter.search,
                                               "2026-12-15T09:00:00");
        return std::vector<SaleDocument>{document};
    };
    browser().setSearchText(u"old"_s);
    // The task starts running at once and stops at the gate, so the older load is already under
    // way when the newer one begins.
    auto older = browser().load();
    auto newer = browser().submitSearch(u"new"_s);
    waitForTask(std::move(newer));
    ASSERT_EQ(browser().pageRows().size(), 1u);
    EXPECT_EQ(browser().pageRows().front().code, u"BL.new"_s);
    slow.open();
    // The older load finishes last, but its rows are dropped, and it must not leave the loading
    // flag set either.
    waitForTask(std::move(older));
    ASSERT_EQ(browser().pageRows().size(), 1u);
    EXPECT_EQ(browser().pageRows().front().code, u"BL.new"_s);
    EXPECT_FALSE(browser().loading());
}

TEST_F(BrowserFixture, NobodySignedInSaysPlainlyThatThereIsNothingToShow) {
    rig.session.reset();
    // A stored document is present so that the empty list cannot be explained by an empty store.
    rig.store.store(ordersDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00"));
    load();
    EXPECT_TRUE(rig.invoices->searches.empty());
    EXPECT_TRUE(rig.store.filters.empty()) << "no store to read the terminal's documents of";
    EXPECT_EQ(browser().rowCount(), 0);
    EXPECT_EQ(browser().notice(), OrdersBrowserState::Notice::signedOut);
    EXPECT_EQ(browser().noticeText(), u"Not signed in — there are no invoices or orders to show. Sign in to a store."_s);
    EXPECT_FALSE(browser().noticeText().contains(u"local data"_s)) << "no promise of a list that cannot come";
    EXPECT_FALSE(browser().loading());
}

TEST_F(BrowserFixture, BothSearchesFailingFallBackToThisStoresLocalList) {
    rig.invoices->onSearch = [](const InvoiceSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    rig.orders->onSearch = [](const OrderSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    rig.store.store(ordersDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00"));
    // The local list follows the same rules as the stored pages: this newer twin hides document 1,
    // the undated document 3 comes last, and document 4 belongs to another store.
    rig.store.store(ordersDocument(u"2"_s, u"bl.1"_s, "2026-12-15T10:00:00"));
    rig.store.store(ordersDocument(u"3"_s, u"DH.3"_s, nullptr));
    SaleDocument elsewhere = ordersDocument(u"4"_s, u"BL.4"_s, "2026-12-15T11:00:00");
    elsewhere.locationId = u"loc-other"_s;
    rig.store.store(elsewhere);
    load();
    EXPECT_EQ(browser().notice(), OrdersBrowserState::Notice::offlineFallback);
    // Only the fixed beginning is compared; the bracket goes on with further text.
    EXPECT_TRUE(browser().noticeText().startsWith(u"Could not load from the server — showing this device’s local data ("_s))
        << browser().noticeText().toStdString();
    std::vector<QString> ids;
    for (const SaleDocument& document : browser().pageRows()) ids.push_back(document.id);
    EXPECT_EQ(ids, (std::vector<QString>{u"2"_s, u"3"_s}));
    // One local read, limited to the session's store.
    ASSERT_EQ(rig.store.filters.size(), 1u);
    EXPECT_EQ(rig.store.filters[0].locationId, QString::fromLatin1(orders_test::kStore));
}

TEST_F(BrowserFixture, OpeningARowFetchesItsLinesFirst) {
    SaleDocument listed = ordersDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00");
    rig.invoices->onSearch = [listed](const InvoiceSearchFilter&) { return std::vector<SaleDocument>{listed}; };
    // The search returns the document without lines and the fetch by code returns it with one, so
    // the line count shows which of them the sheet received.
    SaleDocument full = listed;
    full.details.push_back(SaleLine{});
    rig.invoices->byCode[u"BL.1"_s] = full;
    load();
    waitForTask(browser().openRow(0));
    ASSERT_EQ(host.sheets.size(), 1u);
    EXPECT_EQ(host.sheets[0].details.size(), 1u);
    EXPECT_EQ(host.progressShown, 1);
    // Progress was shown once and hidden again.
    EXPECT_EQ(host.progress, 0);

    // A failed fetch opens the sheet on the listed document.
    rig.invoices->failByCode = true;
    waitForTask(browser().openRow(0));
    // The failure is not fatal: a second sheet opens, this time with the listed document and so
    // without lines.
    ASSERT_EQ(host.sheets.size(), 2u);
    EXPECT_TRUE(host.sheets[1].details.empty());
}

TEST_F(BrowserFixture, AStoredRowIsListedWithoutItsLinesAndOpensWithThemWhileTheServerIsDown) {
    rig.invoices->onSearch = [](const InvoiceSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    rig.orders->onSearch = [](const OrderSearchFilter&) -> std::vector<SaleDocument> {
        throw orders_test::serverDown();
    };
    // The fetch by code fails as well, so the lines on the sheet can only come from the local
    // store.
    rig.invoices->failByCode = true;
    SaleDocument stored = ordersDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00");
    SaleLine line;
    line.id = u"l1"_s;
    line.productName = u"Mì Hảo Hảo"_s;
    line.quantity = Decimal(2);
    stored.details.push_back(line);
    rig.store.store(stored);
    load();
    ASSERT_EQ(browser().pageRows().size(), 1u);
    EXPECT_TRUE(browser().pageRows()[0].details.empty()) << "the page decodes no lines";
    waitForTask(browser().openRow(0));
    ASSERT_EQ(host.sheets.size(), 1u);
    ASSERT_EQ(host.sheets[0].details.size(), 1u);
    // The name matches the stored line, so the light row was completed from the terminal's own
    // copy.
    EXPECT_EQ(host.sheets[0].details[0].productName, u"Mì Hảo Hảo"_s);
}

}  // namespace

}  // namespace vyk
