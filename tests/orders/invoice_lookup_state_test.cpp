/*
 * Drives InvoiceLookupState over fake invoice and order gateways, a local store and a recording
 * host, to pin down which source is asked and what ends up listed. A test prepares the rig, builds
 * a state with make(), then waits for load, find, setStatusFilter or a confirm. The list is read
 * through lookupCodes, while the fakes' records of calls show which lookups were made or skipped.
 * Confirmed documents come out at the host.
 */
#include <gtest/gtest.h>

#include "application/orders/invoice_lookup_state.h"
#include "application/orders/order_page_source.h"
#include "hardware/wait_for_task.h"
#include "orders/orders_fakes.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using orders_test::ordersDocument;
using orders_test::OrdersRig;
using testing::waitForTask;

class RecordingLookupHost final : public InvoiceLookupHost {
public:
    bool shown = true;
    std::vector<SaleDocument> delivered;
    // Shows less hides: zero after a confirm means that no progress display is left standing.
    int progress = 0;
    bool isShown() const override { return shown; }
    void snack(const QString&) override {}
    void showProgress() override { ++progress; }
    void hideProgress() override { --progress; }
    void deliver(const SaleDocument& document) override { delivered.push_back(document); }
};

// Gives an empty list both before any result exists and for a result without rows. A document
// without a code appears as its id in brackets, such as "<7>", so it still counts in a comparison.
std::vector<QString> lookupCodes(const InvoiceLookupState& state) {
    std::vector<QString> codes;
    if (!state.results()) return codes;
    for (const SaleDocument& document : state.results()->rows(0, state.resultCount()))
        codes.push_back(document.code.value_or(u"<"_s + document.id + u'>'));
    return codes;
}

struct LookupFixture : ::testing::Test {
    OrdersRig rig;
    RecordingLookupHost host;

    // An empty customer means no restriction. The state works on the fixture's own host, so it
    // must not outlive the fixture.
    std::unique_ptr<InvoiceLookupState> make(LookupMode mode, QString customer = QString()) {
        return std::make_unique<InvoiceLookupState>(rig.services(), host, mode, std::move(customer));
    }
    // Only the searches fail; lookups by exact code still answer from byCode.
    void failServer() {
        rig.invoices->onSearch = [](const InvoiceSearchFilter&) -> std::vector<SaleDocument> {
            throw orders_test::serverDown();
        };
        rig.orders->onSearch = [](const OrderSearchFilter&) -> std::vector<SaleDocument> {
            throw orders_test::serverDown();
        };
    }
};

TEST_F(LookupFixture, AnExactCodeOfAnotherDayIsTheWholeResult) {
    SaleDocument old = ordersDocument(u"9"_s, u"BL.OLD"_s, "2025-03-01T09:00:00");
    old.customerId = u"c-1"_s;
    rig.invoices->byCode[u"BL.OLD"_s] = old;
    auto state = make(LookupMode::invoices);
    // The spaces around the text are dropped before the lookup, so the gateway is asked for
    // "BL.OLD".
    waitForTask(state->find(u"  BL.OLD "_s));
    EXPECT_EQ(rig.invoices->codeCalls, (std::vector<QString>{u"BL.OLD"_s}));
    EXPECT_TRUE(rig.invoices->searches.empty());
    EXPECT_EQ(lookupCodes(*state), (std::vector<QString>{u"BL.OLD"_s}));

    // Another customer's invoice falls through to the ordinary search.
    auto limited = make(LookupMode::invoices, u"c-2"_s);
    // The code is found again, but it belongs to c-1, so the hit is not used. The search that
    // follows keeps both the text and the customer, and here it finds nothing.
    waitForTask(limited->find(u"BL.OLD"_s));
    ASSERT_EQ(rig.invoices->searches.size(), 1u);
    EXPECT_EQ(rig.invoices->searches[0].customerId, u"c-2"_s);
    EXPECT_EQ(rig.invoices->searches[0].search, u"BL.OLD"_s);
    EXPECT_TRUE(lookupCodes(*limited).empty());
}

// An exact code could bring up somebody else's invoice, so that step is left out when the user may
// see only their own. The search then carries the operator's user name "op", not the id "u-op".
TEST_F(LookupFixture, OwnOnlyAsksNoExactCodeAndSearchesAsTheOperator) {
    rig.session = orders_test::ordersSession(u"3"_s);
    rig.params.saleViewInvoice = true;
    rig.counterOperator = CounterOperator{.userId = u"u-op"_s, .userName = u"op"_s, .fullName = {}, .roleNames = {}, .keys = {}};
    auto state = make(LookupMode::invoices);
    waitForTask(state->find(u"BL.1"_s));
    EXPECT_TRUE(rig.invoices->codeCalls.empty());
    ASSERT_EQ(rig.invoices->searches.size(), 1u);
    EXPECT_EQ(rig.invoices->searches[0].user, u"op"_s);
}

TEST_F(LookupFixture, DeniedShowsTheMessageAndReadsNothing) {
    // The same kind of session as in the test above, but without a view parameter set. The refusal
    // comes before any read, so neither the server nor the local store sees a filter.
    rig.session = orders_test::ordersSession(u"3"_s);
    auto state = make(LookupMode::orders);
    waitForTask(state->load());
    EXPECT_EQ(state->message(), u"You are not authorized to complete this action."_s);
    EXPECT_TRUE(rig.orders->searches.empty());
    EXPECT_TRUE(rig.store.filters.empty());
    EXPECT_EQ(state->resultCount(), 0);
}

TEST_F(LookupFixture, ServerResultsKeepTheNewestOfEachCode) {
    rig.invoices->onSearch = [](const InvoiceSearchFilter&) {
        return std::vector<SaleDocument>{ordersDocument(u"1"_s, u"BL.1"_s, "2026-12-15T09:00:00"),
                                         ordersDocument(u"2"_s, u"bl.1 "_s, "2026-12-15T10:00:00"),
                                         ordersDocument(u"3"_s, u"BL.3"_s, "2026-12-15T08:00:00")};
    };
    auto state = make(LookupMode::invoices);
    waitForTask(state->load());
    // Codes match without regard to case or outer spaces, so "BL.1" of 09:00 and "bl.1 " of 10:00
    // are one document. The later one stays, with its code as written, and is listed ahead of BL.3
    // of 08:00.
    EXPECT_EQ(lookupCodes(*state), (std::vector<QString>{u"bl.1 "_s, u"BL.3"_s}));
    EXPECT_EQ(state->message(), std::nullopt);
}

TEST_F(LookupFixture, ServerFailureInOrdersModeListsThisStoresLocalOrders) {
    failServer();
    rig.session = orders_test::ordersSession(u"3"_s);
    rig.params.saleViewOrder = true;
    // The one order that should be listed. The three copies below each break one condition:
    // another user, an invoice code, another status. The lower-case "dh." shows that the prefix is
    // matched in any case.
    SaleDocument mine = ordersDocument(u"1"_s, u"dh.1"_s, "2026-12-15T09:00:00");
    mine.updUser = u"u-thungan"_s;
    mine.dispStatus = u"2"_s;
    mine.customerId = u"c-1"_s;
    rig.store.store(mine);
    SaleDocument theirs = mine;
    theirs.id = u"2"_s;
    theirs.code = u"DH.2"_s;
    theirs.updUser = u"u-other"_s;
    rig.store.store(theirs);
    SaleDocument invoice = mine;
    invoice.id = u"3"_s;
    invoice.code = u"BL.3"_s;
    rig.store.store(invoice);
    SaleDocument otherStatus = mine;
    otherStatus.id = u"4"_s;
    otherStatus.code = u"DH.4"_s;
    otherStatus.dispStatus = u"1"_s;
    rig.store.store(otherStatus);

    auto state = make(LookupMode::orders, u"c-1"_s);
    // Setting the filter loads the list by itself, so no load() is needed.
    waitForTask(state->setStatusFilter(u"2"_s));
    EXPECT_EQ(lookupCodes(*state), (std::vector<QString>{u"dh.1"_s}));
    ASSERT_TRUE(state->message());
    // Only the start is compared, since the text of the failure follows in the brackets.
    EXPECT_TRUE(state->message()->startsWith(u"Could not load from the server — showing this device’s local data ("_s));
}

TEST_F(LookupFixture, NotSignedInNamesTheReason) {
    // Having no session takes the same path as a failed server, with the reason in the brackets,
    // rather than the message for a denied user.
    rig.session.reset();
    auto state = make(LookupMode::invoices);
    waitForTask(state->load());
    EXPECT_EQ(state->message(),
              u"Could not load from the server — showing this device’s local data (Not signed in)."_s);
}

TEST_F(LookupFixture, ALoadEndingAfterANewerOneIsDropped) {
    orders_test::CallGate slow;
    slow.close();
    // Holds back the first search only. The find for "old" waits at this gate while the second
    // search, for "new", runs straight through.
    rig.invoices->gates[0] = &slow;
    rig.invoices->onSearch = [](const InvoiceSearchFilter& filter) {
        return std::vector<SaleDocument>{
            ordersDocument(u"id-"_s + filter.search, u"X."_s + filter.search, "2026-12-15T09:00:00")};
    };
    auto state = make(LookupMode::invoices);
    // Codes are unknown: each find searches.
    auto older = state->find(u"old"_s);
    waitForTask(state->find(u"new"_s));
    EXPECT_EQ(lookupCodes(*state), (std::vector<QString>{u"X.new"_s}));
    slow.open();
    // The older find has to finish before the last check means anything, and before the gate it
    // waits on is destroyed. Its row X.old must not replace X.new.
    waitForTask(std::move(older));
    EXPECT_EQ(lookupCodes(*state), (std::vector<QString>{u"X.new"_s}));
}

TEST_F(LookupFixture, ConfirmingDeliversTheDocumentWithItsLinesOrAsListed) {
    SaleDocument listed = ordersDocument(u"1"_s, u"DH.1"_s, "2026-12-15T09:00:00");
    SaleDocument full = listed;
    full.details.push_back(SaleLine{});
    rig.orders->byCode[u"DH.1"_s] = full;
    // The state is in invoices mode, yet the DH code is looked up among the orders: the document's
    // code decides, not the mode.
    auto state = make(LookupMode::invoices);
    state->select(listed);
    waitForTask(state->confirmSelected());
    ASSERT_EQ(host.delivered.size(), 1u);
    // The listed document has no lines; the single line shows that the full one from the lookup
    // was delivered.
    EXPECT_EQ(host.delivered[0].details.size(), 1u);
    EXPECT_EQ(rig.orders->codeCalls, (std::vector<QString>{u"DH.1"_s}));
    EXPECT_EQ(host.progress, 0);

    // No gateway knows this code, so the document is delivered as it was listed, without lines,
    // rather than being held back.
    SaleDocument unknown = ordersDocument(u"2"_s, u"BL.2"_s, "2026-12-15T09:00:00");
    waitForTask(state->confirm(unknown));
    ASSERT_EQ(host.delivered.size(), 2u);
    EXPECT_TRUE(host.delivered[1].details.empty());
    EXPECT_EQ(host.delivered[1].id, u"2"_s);
}

}  // namespace

}  // namespace vyk
