/*
 * Checks how the order and invoice gateways turn XML replies into results, and which requests they
 * send for saving, cancelling, deleting, looking up and searching. Replies are queued on a fake
 * service, the gateway runs through a real client with Basic credentials, and the recorded
 * requests and captured log lines are compared afterwards. The recurring question is which replies
 * count as success, which as a rejection held in the result and which as an error of the call.
 * That answer differs between operations, so the tables below are not interchangeable.
 */
#include <gtest/gtest.h>

#include "core/app_log.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/legacy/dto/invoice_xml_dto.h"
#include "data/remote/legacy/gzip_compat_io.h"
#include "data/remote/legacy/invoice_gateway_legacy.h"
#include "data/remote/legacy/order_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/exception_text.h"
#include "remote/log_capture.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk::test {
namespace {

// Has to agree with the account and location in identity(), since the scripted routes are matched
// by path.
const QString kBase = QStringLiteral("/ZaReva/rest/dravel/pos/accounts/A1/locations/L1");

// Turns a task without a result into one that yields true, so a test can tell completion from
// failure by whether there is a value.
inline QCoro::Task<bool> done(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}

// The body is passed through unchecked, so broken or blank XML can be scripted as well.
FakeReply xml(const char* text, int status = 200) {
    return FakeReply::text(QByteArray(text), status, "application/xml");
}

// Holds one client per test; the gateways are cheap wrappers made on demand around it.
class LegacyGatewaysTest : public ::testing::Test {
protected:
    // The client is built here because its base address comes from the running service. Clearing
    // the shared log keeps lines of earlier tests out of the counts.
    void SetUp() override {
        AppLog::reset();
        ApiConfig config;
        config.legacyBaseUrl = service.url(QStringLiteral("/ZaReva/rest/dravel/"));
        auto auth = std::make_shared<AuthInterceptor>(std::make_shared<BasicAuthStrategy>(
            QStringLiteral("DEMO01"), QStringLiteral("owner"), QStringLiteral("pw")));
        client = makeLegacyHttpClient(config, auth);
    }
    void TearDown() override { AppLog::reset(); }

    // The same account and location as in kBase; a test that needs an unusable id changes a copy.
    static PosIdentity identity() {
        return PosIdentity{.accountId = QStringLiteral("A1"),
                           .accountNo = QStringLiteral("DEMO01"),
                           .locationId = QStringLiteral("L1"),
                           .deviceName = QStringLiteral("POS-1")};
    }
    // The id is always DOC-1, whatever the code. The duplicate id test relies on this when it
    // compares the document with the server's copy.
    static SaleDocument document(const char* code) {
        return SaleDocument{.id = QStringLiteral("DOC-1"),
                            .code = QString::fromUtf8(code),
                            .accountId = QStringLiteral("A1"),
                            .locationId = QStringLiteral("L1"),
                            .amount = Decimal(5000),
                            .dispStatus = QStringLiteral("1"),
                            .updDttm = DateTime::local(2024, 3, 5, 9, 0, 0)};
    }
    // Local midnight of a day in March 2024. A day outside the month would leave the optional
    // empty, so callers must pass 1 to 31.
    static DateTime day(int d) { return *DateTime::local(2024, 3, d); }

    LogCapture log;
    FakeWebService service;
    std::shared_ptr<HttpClient> client;
    OrderGatewayLegacy orderGateway() { return OrderGatewayLegacy(client); }
    InvoiceGatewayLegacy invoiceGateway() { return InvoiceGatewayLegacy(client); }
};

// The entity id decides the outcome. 57 and even -99 are accepted, while 0, -1 and -3 are final
// rejections that must not be retried. Without a readable id the outcome is unknown, so the save
// stays retriable.
TEST_F(LegacyGatewaysTest, SaveReplies) {
    const QString orderPath = kBase + QStringLiteral("/orders/saveOrderEntityWithLog");
    const QString invoicePath = kBase + QStringLiteral("/invoices/saveInvoiceEntityWithLog");
    // Rows with an empty message are judged by ok and the flags alone; message and entityId are
    // compared only where a message is given. The replies also cover padding, as in " 57 ", a tag
    // in lower case, and a blank Message, for which a key chosen by the id stands in.
    const struct {
        const char* name;
        bool invoice;
        FakeReply reply;
        bool ok;
        QString message;
        std::optional<std::int64_t> entityId;
        bool retriable;
        bool duplicateId;
        bool duplicateCode;
    } cases[] = {
        {"accepted", false, xml("<R><EntityId> 57 </EntityId></R>"), true, {}, 57, true, false, false},
        {"accepted -99", true, xml("<R><entityid>-99</entityid></R>"), true, {}, -99, true, false, false},
        {"pair rejected", false, xml("<R><EntityId>0</EntityId></R>"), false,
         QStringLiteral("EntityId=0 — pos_error_pair_rejected"), 0, false, false, false},
        {"order code", false, xml("<R><EntityId>-1</EntityId><Message>dup</Message></R>"), false,
         QStringLiteral("EntityId=-1 — dup"), -1, false, false, true},
        {"invoice code", true, xml("<R><EntityId>-3</EntityId><Message> </Message></R>"), false,
         QStringLiteral("EntityId=-3 — pos_error_duplicate_invoice_code"), -3, false, false, true},
        {"no id", true, xml("<R><Message>busy</Message></R>"), false, QStringLiteral("busy"), std::nullopt, true, false,
         false},
        {"unreadable id", true, xml("<R><EntityId>x</EntityId></R>"), false,
         QStringLiteral("pos_error_entity_id_unreadable"), std::nullopt, true, false, false},
        {"empty", false, xml("  "), false, QStringLiteral("pos_error_empty_response"), std::nullopt, true, false,
         false},
        {"status 204", false, FakeReply::empty(204), false, QStringLiteral("HTTP 204"), std::nullopt, true, false,
         false},
    };
    for (const auto& c : cases) {
        // The two kinds of document use separate routes, so the reply has to be queued on the one
        // this row will call.
        service.enqueue("POST", c.invoice ? invoicePath : orderPath, c.reply);
        auto orders = orderGateway();
        auto invoices = invoiceGateway();
        const auto result = c.invoice ? awaitTask(invoices.saveInvoiceWithLog(identity(), document("X")))
                                      : awaitTask(orders.saveOrderWithLog(identity(), document("X")));
        // Even a 204 or an unreadable body gives a result, never an error of the call, so the
        // caller always has the retry flag to go by.
        ASSERT_TRUE(result.value) << c.name;
        EXPECT_EQ(result.value->ok, c.ok) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.value->message, c.message) << c.name;
            EXPECT_EQ(result.value->entityId, c.entityId) << c.name;
        }
        EXPECT_EQ(result.value->retriable, c.retriable) << c.name;
        EXPECT_EQ(result.value->duplicateId, c.duplicateId) << c.name;
        EXPECT_EQ(result.value->duplicateCode, c.duplicateCode) << c.name;
    }
    // Accepted saves keep the server's id of the document.
    service.enqueue("POST", orderPath, xml("<R><EntityId>57</EntityId></R>"));
    auto gateway = orderGateway();
    // The number 57 is kept as text.
    EXPECT_EQ(awaitTask(gateway.saveOrderWithLog(identity(), document("X"))).value->remoteId, "57");
}

// One bad save leaves two log lines: the parse problem under the http tag and the rejection under
// sync.
TEST_F(LegacyGatewaysTest, UnparseableAndRejectedSavesAreLogged) {
    const QString path = kBase + QStringLiteral("/invoices/saveInvoiceEntityWithLog");
    // Cut off in the middle of an element. The visible 1 must not be taken for an entity id.
    service.enqueue("POST", path, xml("<R><EntityId>1"));
    auto invoices = invoiceGateway();
    const auto broken = awaitTask(invoices.saveInvoiceWithLog(identity(), document("X")));
    ASSERT_TRUE(broken.value);
    // The parser's own words follow the dash, so only the fixed start is compared.
    EXPECT_TRUE(broken.value->message->startsWith(QStringLiteral("pos_error_invalid_response — ")));
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("save response unparseable")), 1);
    const auto rejected = log.withTag(QStringLiteral("sync"));
    ASSERT_EQ(rejected.size(), 1);
    // The missing id is logged as null and the save as retriable, in line with the result given to
    // the caller.
    EXPECT_TRUE(rejected[0].message.startsWith(QStringLiteral("SAVE REJECTED [Invoice] ") + path +
                                               QStringLiteral(" http=200 entityId=null retriable=true message=")))
        << rejected[0].message.toStdString();
}

// Checks the compressed body from its first bytes to its content, and the headers that describe
// it.
TEST_F(LegacyGatewaysTest, InvoiceTravelsGzipped) {
    const QString path = kBase + QStringLiteral("/invoices/saveInvoiceEntityWithLog");
    service.route("POST", path, xml("<R><EntityId>9</EntityId></R>"));
    auto invoices = invoiceGateway();
    SaleDocument invoice = document("BL1");
    invoice.customerName = QStringLiteral("Bình");
    ASSERT_TRUE(awaitTask(invoices.saveInvoiceWithLog(identity(), invoice)).value);
    const auto sent = service.requestsTo("POST", path);
    ASSERT_EQ(sent.size(), 1);
    const RecordedRequest& request = sent[0];
    ASSERT_GE(request.body.size(), 2);
    // The two bytes that open every gzip stream.
    EXPECT_EQ(static_cast<unsigned char>(request.body[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(request.body[1]), 0x8b);
    // The length has to count the compressed bytes; the length of the XML would make the server
    // wait for data that never comes.
    EXPECT_EQ(request.header("content-length").toLongLong(), request.body.size());
    EXPECT_EQ(request.header("Content-Encoding"), "gzip");
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/xml"));
    EXPECT_TRUE(request.header("Authorization").startsWith("Basic "));
    // The cap of 1 MiB is far above the size of this small document, so a failure here means a
    // damaged stream.
    const auto inflated = gzipDecode(request.body, 1 << 20);
    ASSERT_TRUE(inflated);
    EXPECT_EQ(*inflated, InvoiceXmlDto::toXml(invoice).toUtf8());
    // Capped inflation refuses what would grow past the cap.
    EXPECT_FALSE(gzipDecode(request.body, 16));
    // Without the last four bytes the compressed data is whole but the size field of the gzip
    // trailer is gone, and such a stream must still be refused as incomplete.
    EXPECT_FALSE(gzipDecode(request.body.left(request.body.size() - 4), 1 << 20));
}

// The status picks the route: a document with status 7 is cancelled by saving it, while one with
// status 1 goes to the delete route.
TEST_F(LegacyGatewaysTest, CancelRoutesAndReplies) {
    const QString save = kBase + QStringLiteral("/orders/saveOrderEntityWithLog");
    const QString remove = kBase + QStringLiteral("/orders/deleteOrderWithLog");
    service.route("POST", save, xml("<R><EntityId>5</EntityId></R>"));
    auto orders = orderGateway();

    SaleDocument booking = document("DH1");
    booking.dispStatus = QStringLiteral("7");
    EXPECT_TRUE(awaitTask(orders.cancelOrder(identity(), booking)).value->ok);
    ASSERT_EQ(service.count("POST", save), 1);
    // The status is sent as it was given, not replaced by the 9 that the delete route uses.
    EXPECT_TRUE(service.requestsTo("POST", save)[0].body.contains("<DispStatus>7</DispStatus>"));

    // Success needs a readable DataValue of 0. An empty body, a missing element and broken XML all
    // end in the same message, while -1 is quoted in its own.
    const struct {
        FakeReply reply;
        bool ok;
        QString message;
    } cases[] = {
        {xml("<R><DataValue> 0 </DataValue></R>"), true, {}},
        {xml("<R><DataValue>-1</DataValue></R>"), false, QStringLiteral("pos_error_order_rejected — -1")},
        {xml("<R/>"), false, QStringLiteral("pos_error_invalid_response")},
        {xml(""), false, QStringLiteral("pos_error_invalid_response")},
        {xml("<R>"), false, QStringLiteral("pos_error_invalid_response")},
    };
    // One document serves all five calls, so a change made by cancelOrder would carry over into
    // the next one.
    SaleDocument open = document("DH2");
    for (const auto& c : cases) {
        service.enqueue("POST", remove, c.reply);
        const auto result = awaitTask(orders.cancelOrder(identity(), open));
        ASSERT_TRUE(result.value);
        EXPECT_EQ(result.value->ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(result.value->message, c.message);
            // Here a plain rejection is retriable too, unlike a save rejected with 0, -1 or -3.
            EXPECT_TRUE(result.value->retriable);
        }
    }
    // The body says 9 while the caller's document still says 1, so the gateway must change a copy.
    EXPECT_TRUE(service.requestsTo("POST", remove)[0].body.contains("<DispStatus>9</DispStatus>"));
    EXPECT_EQ(open.dispStatus, "1");
    // One line for five replies: only the unclosed element counts as unparseable. An empty body or
    // a missing DataValue fails without this log entry.
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("delete order response unparseable")), 1);
}

// Deletion is judged more leniently than cancelling an order: the call fails on a negative code
// and otherwise completes.
TEST_F(LegacyGatewaysTest, DeleteInvoiceChecksTheReply) {
    auto invoices = invoiceGateway();
    // A blank id leaves nothing to delete, so the call completes without a request. A look-up by a
    // blank code likewise finds nothing.
    EXPECT_TRUE(awaitTask(done(invoices.deleteInvoice(identity(), QStringLiteral("   ")))).value);
    EXPECT_TRUE(awaitTask(invoices.getInvoiceByCode(identity(), QStringLiteral(" "))).value.value() == std::nullopt);
    EXPECT_TRUE(service.requests().isEmpty());

    // The id is passed as " BL/1 ", so it has to be trimmed and its slash encoded to reach this
    // path.
    const QString path = kBase + QStringLiteral("/invoices/BL%2F1/delete");
    // Empty and unparseable replies count as deleted here. The refusal code may stand in DataValue
    // or in EntityId.
    const struct {
        FakeReply reply;
        bool refused;
    } cases[] = {
        {xml("<R><DataValue>0</DataValue></R>"), false},
        {xml(""), false},
        {xml("not xml"), false},
        {xml("<R><DataValue>-1</DataValue></R>"), true},
        {xml("<R><EntityId>-4</EntityId></R>"), true},
    };
    for (const auto& c : cases) {
        service.enqueue("POST", path, c.reply);
        const auto result = awaitTask(done(invoices.deleteInvoice(identity(), QStringLiteral(" BL/1 "))));
        EXPECT_EQ(!result.value, c.refused);
        if (c.refused) {
            // The text has to go on with the negative code, hence the minus sign at the end.
            EXPECT_TRUE(exceptionText(result.error).contains(QStringLiteral("invoice delete rejected: -")));
        }
    }
    EXPECT_EQ(service.count("POST", path), 5);
    // The id in the path says everything, so the request has no body.
    EXPECT_TRUE(service.requestsTo("POST", path)[0].body.isEmpty());
}

// Percent-encoding leaves dots alone, so "." or ".." as a segment would be resolved as a path step
// and the request would reach another address. Such ids have to fail before anything is sent, in
// the identity as well as in the argument.
TEST_F(LegacyGatewaysTest, UnsafeIdsSendNothing) {
    auto invoices = invoiceGateway();
    auto orders = orderGateway();
    PosIdentity bad = identity();
    bad.locationId = QStringLiteral("..");
    EXPECT_FALSE(awaitTask(invoices.saveInvoiceWithLog(bad, document("X"))).value);
    EXPECT_FALSE(awaitTask(orders.searchOrders(bad, day(1), day(31), {})).value);
    EXPECT_FALSE(awaitTask(done(invoices.deleteInvoice(identity(), QStringLiteral(".")))).value);
    EXPECT_TRUE(service.requests().isEmpty());
}

// Keeps three outcomes apart: a document, nothing found, and a reply that cannot be read.
TEST_F(LegacyGatewaysTest, LookUpAndSearch) {
    auto orders = orderGateway();
    auto invoices = invoiceGateway();
    service.enqueue("GET", kBase + QStringLiteral("/orders"), xml(""));
    EXPECT_EQ(awaitTask(orders.getOrderByCode(identity(), QStringLiteral(" DH1 "))).value.value(), std::nullopt);
    // Orders send the code as given, spaces included; the invoice look-up further down trims it.
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue(QStringLiteral("code")), " DH1 ");
    // The document may be the root element itself, as here, or sit inside a list, as in the
    // invoice reply below.
    service.enqueue("GET", kBase + QStringLiteral("/orders"), xml("<Order><OrderId>O1</OrderId></Order>"));
    EXPECT_EQ(awaitTask(orders.getOrderByCode(identity(), QStringLiteral("DH1"))).value.value()->id, "O1");

    // The first matching element counts, whatever its letter case, and unrelated neighbours are
    // passed over.
    service.enqueue("GET", kBase + QStringLiteral("/invoices"),
                    xml("<List><Other/><invoice><InvoiceId>I1</InvoiceId></invoice></List>"));
    EXPECT_EQ(awaitTask(invoices.getInvoiceByCode(identity(), QStringLiteral(" BL1 "))).value.value()->id, "I1");
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue(QStringLiteral("code")), "BL1");
    service.enqueue("GET", kBase + QStringLiteral("/invoices"), xml("<List><Other/></List>"));
    EXPECT_EQ(awaitTask(invoices.getInvoiceByCode(identity(), QStringLiteral("BL1"))).value.value(), std::nullopt);
    // Broken XML must be an error. If it read as nothing found, a caller could take an existing
    // invoice for a missing one.
    service.enqueue("GET", kBase + QStringLiteral("/invoices"), xml("<List>"));
    EXPECT_FALSE(awaitTask(invoices.getInvoiceByCode(identity(), QStringLiteral("BL1"))).value);

    // Two orders with a stray element between them and different letter case: both must be found,
    // in the order of the reply.
    service.enqueue("GET", kBase + QStringLiteral("/orders/search"),
                    xml("<L><Order><OrderId>1</OrderId></Order><x/><ORDER><OrderId>2</OrderId></ORDER></L>"));
    const auto found = awaitTask(
        orders.searchOrders(identity(), day(1), day(31),
                            OrderSearchFilter{.search = QStringLiteral("a b"), .status = QStringLiteral("1")}));
    ASSERT_TRUE(found.value);
    ASSERT_EQ(found.value->size(), 2u);
    EXPECT_EQ((*found.value)[1].id, "2");
    // The text filter and the user are sent even when empty, and the dates as year, month and day
    // without separators. The status is added because the filter sets it; the invoice search below
    // sets a customer instead and sends no status.
    EXPECT_EQ(service.requests().last().query, "s=a%20b&u=&fromDate=20240301&toDate=20240331&status=1");

    // An empty body is an empty result for a search, not a failure.
    service.enqueue("GET", kBase + QStringLiteral("/invoices/search"), xml(""));
    const auto none = awaitTask(
        invoices.searchInvoices(identity(), day(1), day(31), InvoiceSearchFilter{.customerId = QStringLiteral("K1")}));
    ASSERT_TRUE(none.value);
    EXPECT_TRUE(none.value->empty());
    EXPECT_EQ(service.requests().last().query, "s=&u=&fromDate=20240301&toDate=20240331&customerId=K1");
}

// The gateway follows a -2 with a look-up by the document's code and compares ids. Only a copy
// with the same id proves that an earlier save got through.
TEST_F(LegacyGatewaysTest, DuplicateIdAdoptsTheServersCopy) {
    const QString save = kBase + QStringLiteral("/invoices/saveInvoiceEntityWithLog");
    const QString lookUp = kBase + QStringLiteral("/invoices");
    // Every save in this test gets -2, so the outcome depends on the look-up reply queued before
    // it.
    service.route("POST", save, xml("<R><EntityId>-2</EntityId></R>"));
    auto invoices = invoiceGateway();

    // The server holds this very invoice under its code: the reply was lost.
    service.enqueue("GET", lookUp,
                    xml("<Invoice><EntityId>7001</EntityId><InvoiceId>DOC-1</InvoiceId><InvoiceCode>BL1</InvoiceCode>"
                        "</Invoice>"));
    // Both sides have id DOC-1, so the save turns into a success and the -2 is replaced by the
    // 7001 of the server's copy.
    const auto adopted = awaitTask(invoices.saveInvoiceWithLog(identity(), document("BL1")));
    ASSERT_TRUE(adopted.value);
    EXPECT_TRUE(adopted.value->ok);
    EXPECT_EQ(adopted.value->entityId, 7001);
    EXPECT_EQ(adopted.value->remoteId, "7001");
    EXPECT_TRUE(log.withTag(QStringLiteral("sync")).size() == 1);  // the adoption, no rejection

    // Another document holds the code: the rejection stands.
    service.enqueue("GET", lookUp, xml("<Invoice><InvoiceId>OTHER</InvoiceId></Invoice>"));
    const auto kept = awaitTask(invoices.saveInvoiceWithLog(identity(), document("BL1")));
    EXPECT_FALSE(kept.value->ok);
    // The flag has to survive the look-up, so the caller still learns why the save was refused.
    EXPECT_TRUE(kept.value->duplicateId);
    // A failed look-up keeps it too.
    service.enqueue("GET", lookUp, FakeReply::text("oops", 500));
    // The 500 belongs to the extra look-up and must not replace the answer to the save.
    EXPECT_TRUE(awaitTask(invoices.saveInvoiceWithLog(identity(), document("BL1"))).value->duplicateId);
}

}  // namespace
}  // namespace vyk::test
