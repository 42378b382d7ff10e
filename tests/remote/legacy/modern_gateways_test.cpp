/*
 * Runs the JSON order and invoice gateways against a fake web service and checks both directions:
 * the path, query and body each call sends, and the result it builds from the reply. A test first
 * registers a canned reply under an HTTP method and path, then creates a gateway over the
 * fixture's HTTP client, waits for its coroutine with awaitTask and compares the outcome. The
 * reply has to be registered before the call that needs it. Business refusals of a save come back
 * as a value with ok set to false, while a refused delete or a reply of the wrong JSON shape
 * surfaces as an error.
 */
#include <gtest/gtest.h>

#include "core/app_log.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/modern/invoice_gateway_json.h"
#include "data/remote/modern/order_gateway_json.h"
#include "data/remote/order_json_dto.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "remote/log_capture.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk::test {
namespace {

// The account and location ids in this path are those that identity() returns, so the two have to
// change together or the registered replies will not match the requests.
const QString kModernBase = QStringLiteral("/modern/pos/accounts/A1/locations/L1");

inline QCoro::Task<bool> completes(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}

// Text that does not parse becomes a default Json() instead of failing the test, so a mistyped
// literal would be served as a different reply. Keep the literals valid.
Json modernJson(const char* text) {
    return json::parse(std::string_view(text)).value_or(Json());
}

// GoogleTest builds a new fixture for each test, so queued replies and recorded requests do not
// carry over. AppLog is static state and would, which is why it is reset on both sides of a test.
class ModernGatewaysTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::reset();
        ApiConfig config;
        // The client takes its base address from this config, so the service's URL has to be
        // filled in before makeModernHttpClient runs. The gateways add the rest of the path,
        // starting at pos/accounts.
        config.modernBaseUrl = service.url(QStringLiteral("/modern/"));
        client = makeModernHttpClient(config, std::make_shared<AuthInterceptor>());
    }
    void TearDown() override { AppLog::reset(); }

    static PosIdentity identity() {
        return PosIdentity{.accountId = QStringLiteral("A1"),
                           .accountNo = QStringLiteral("DEMO01"),
                           .locationId = QStringLiteral("L1")};
    }
    // Fields not named here keep the defaults of SaleDocument. Only the code and the status vary
    // between tests; the id and the amount stay the same.
    static SaleDocument document(const char* code, const char* status = "1") {
        return SaleDocument{.id = QStringLiteral("DOC-1"),
                            .code = QString::fromUtf8(code),
                            .amount = Decimal(5000),
                            .dispStatus = QString::fromUtf8(status)};
    }

    LogCapture log;
    // Declared before client, so it is destroyed after it: members go in reverse order, and the
    // client never outlives the service it talks to.
    FakeWebService service;
    std::shared_ptr<HttpClient> client;
};

TEST_F(ModernGatewaysTest, SaveReplies) {
    const QString orderPath = kModernBase + QStringLiteral("/orders/saveOrderEntityWithLog");
    const QString invoicePath = kModernBase + QStringLiteral("/invoices/saveInvoiceEntityWithLog");
    // An empty message in a row means that neither the message nor entityId is compared; such rows
    // are checked through ok, duplicateCode and remoteId. Ids may arrive as numbers or as text.
    // Zero and negative ids are refusals, and a blank or absent message is then replaced by a
    // pos_error key that fits the id, as -3 gives the duplicate invoice code.
    const struct {
        const char* name;
        bool invoice;
        FakeReply reply;
        bool ok;
        QString message;
        std::optional<std::int64_t> entityId;
        bool duplicateCode;
    } cases[] = {
        {"number", false, FakeReply::json(modernJson(R"({"entityId": 57})")), true, {}, 57, false},
        {"text", true, FakeReply::json(modernJson(R"({"entityId": "123"})")), true, {}, 123, false},
        {"pair rejected", false, FakeReply::json(modernJson(R"({"entityId": 0})")), false,
         QStringLiteral("EntityId=0 — pos_error_pair_rejected"), 0, false},
        {"code as text", true, FakeReply::json(modernJson(R"({"entityId": "-3", "message": ""})")), false,
         QStringLiteral("EntityId=-3 — pos_error_duplicate_invoice_code"), -3, true},
        {"no id", true, FakeReply::json(modernJson(R"({"message": "busy"})")), false, QStringLiteral("busy"), std::nullopt,
         false},
        {"empty", true, FakeReply::text("", 200, "application/json"), false,
         QStringLiteral("pos_error_entity_id_unreadable"), std::nullopt, false},
        // A message that is not a text is taken in its text form, not refused.
        {"object message", true, FakeReply::json(modernJson(R"({"entityId": 9, "message": {"a": 1}})")), true, {}, 9, false},
        {"status 202", false, FakeReply::json(modernJson(R"({"entityId": 5})"), 202), false, QStringLiteral("HTTP 202"),
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        service.enqueue("POST", c.invoice ? invoicePath : orderPath, c.reply);
        OrderGatewayJson orders(client);
        InvoiceGatewayJson invoices(client);
        // Only the chosen branch of the conditional is evaluated, so one request goes out per row
        // and it takes the reply queued just above.
        const auto result = c.invoice ? awaitTask(invoices.saveInvoiceWithLog(identity(), document("X")))
                                      : awaitTask(orders.saveOrderWithLog(identity(), document("X")));
        // A refused save still has a value; only its ok flag is false. The assertion stops the
        // test here because the following lines dereference that value.
        ASSERT_TRUE(result.value) << c.name << ' ' << exceptionText(result.error).toStdString();
        EXPECT_EQ(result.value->ok, c.ok) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.value->message, c.message) << c.name;
            EXPECT_EQ(result.value->entityId, c.entityId) << c.name;
        }
        EXPECT_EQ(result.value->duplicateCode, c.duplicateCode) << c.name;
        // The remote id is the decimal text of the entity id, so the reply "123" is read as 123
        // and comes out as "123" again.
        if (c.ok && c.entityId) {
            EXPECT_EQ(result.value->remoteId, QString::number(*c.entityId)) << c.name;
        }
    }
    const auto rejected = log.withTag(QStringLiteral("sync"));
    ASSERT_FALSE(rejected.isEmpty());
    bool bracket = false;
    // Several rows are refused and may log under the same tag, so the loop looks for one line with
    // the expected start instead of relying on a position. The match is the row that answered -3.
    for (const auto& line : rejected)
        bracket = bracket || line.message.startsWith(QStringLiteral("SAVE REJECTED [SaveEntityKind.invoice] ") +
                                                     invoicePath + QStringLiteral(" http=200 entityId=-3"));
    EXPECT_TRUE(bracket);
    // The request carries the sale-document JSON form.
    EXPECT_EQ(service.requestsTo("POST", orderPath)[0].json(), OrderJsonDto::toJson(document("X")));
}

TEST_F(ModernGatewaysTest, ObjectMessageKeepsItsText) {
    service.enqueue("POST", kModernBase + QStringLiteral("/invoices/saveInvoiceEntityWithLog"),
                    FakeReply::json(modernJson(R"({"entityId": -1, "message": ["x", 2]})")));
    InvoiceGatewayJson invoices(client);
    const auto result = awaitTask(invoices.saveInvoiceWithLog(identity(), document("X")));
    ASSERT_TRUE(result.value);
    // An array message is turned into plain text, not JSON: the quotes around x are gone in [x,
    // 2]. The id prefix is added as it is for a text message.
    EXPECT_EQ(result.value->message, "EntityId=-1 — [x, 2]");
}

TEST_F(ModernGatewaysTest, CancelSavesStatusNine) {
    const QString path = kModernBase + QStringLiteral("/orders/saveOrderEntityWithLog");
    // One route() registration answers both cancel calls below, where enqueue() is used elsewhere
    // for a single reply.
    service.route("POST", path, FakeReply::json(modernJson(R"({"entityId": 3})")));
    OrderGatewayJson orders(client);
    SaleDocument open = document("DH1");
    EXPECT_TRUE(awaitTask(orders.cancelOrder(identity(), open)).value->ok);
    // Cancelling posts a changed copy to the save path. The caller's document still says "1"
    // although "9" was sent.
    EXPECT_EQ(open.dispStatus, "1");
    EXPECT_EQ(json::member(service.requestsTo("POST", path)[0].json(), "dispStatus"), "9");
    // A document whose status is already "7" is sent unchanged: cancelling does not turn it into
    // "9".
    EXPECT_TRUE(awaitTask(orders.cancelOrder(identity(), document("DH1", "7"))).value->ok);
    EXPECT_EQ(json::member(service.requestsTo("POST", path)[1].json(), "dispStatus"), "7");
}

TEST_F(ModernGatewaysTest, DeleteInvoiceChecksTheReply) {
    InvoiceGatewayJson invoices(client);
    // A blank id completes without an error and without a request, which the empty request list
    // confirms.
    EXPECT_TRUE(awaitTask(completes(invoices.deleteInvoice(identity(), QStringLiteral("  ")))).value);
    EXPECT_TRUE(service.requests().isEmpty());
    // The slash in the id BL/1 has to travel as %2F; sent raw it would split the id into two path
    // segments.
    const QString path = kModernBase + QStringLiteral("/invoices/BL%2F1/delete");
    // An invoice the server does not find counts as deleted, and so does an empty 200 reply.
    // Refusal takes success=false with another message, or a negative entityId even when no
    // success field is present.
    const struct {
        FakeReply reply;
        bool refused;
    } cases[] = {
        {FakeReply::json(modernJson(R"({"success": true})")), false},
        {FakeReply::text("", 200, "application/json"), false},
        {FakeReply::json(modernJson(R"({"success": false, "message": "error_delete_invoice_not_found"})")), false},
        {FakeReply::json(modernJson(R"({"success": false, "message": "locked"})")), true},
        {FakeReply::json(modernJson(R"({"entityId": -2})")), true},
    };
    for (const auto& c : cases) {
        service.enqueue("POST", path, c.reply);
        const auto result = awaitTask(completes(invoices.deleteInvoice(identity(), QStringLiteral("BL/1"))));
        EXPECT_EQ(!result.value, c.refused);
        if (c.refused) {
            EXPECT_TRUE(exceptionText(result.error).startsWith(QStringLiteral("invoice delete rejected: ")));
        }
    }
}

TEST_F(ModernGatewaysTest, LookUpAndSearch) {
    OrderGatewayJson orders(client);
    InvoiceGatewayJson invoices(client);
    // Two optionals are nested here: the outer one says that the task finished, the inner one
    // whether an invoice was found. A blank code gives "not found" without a request.
    EXPECT_EQ(awaitTask(invoices.getInvoiceByCode(identity(), QStringLiteral("  "))).value.value(), std::nullopt);
    EXPECT_TRUE(service.requests().isEmpty());

    service.enqueue("GET", kModernBase + QStringLiteral("/orders"), FakeReply::json(OrderJsonDto::toJson(document("DH1"))));
    const auto order = awaitTask(orders.getOrderByCode(identity(), QStringLiteral(" DH1")));
    ASSERT_TRUE(order.value && *order.value);
    EXPECT_EQ((*order.value)->code, "DH1");
    // The leading space reaches the server as it was given. Blank codes are skipped, but other
    // codes are not trimmed.
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue(QStringLiteral("code")), " DH1");
    service.enqueue("GET", kModernBase + QStringLiteral("/invoices"), FakeReply::text("", 200, "application/json"));
    EXPECT_EQ(awaitTask(invoices.getInvoiceByCode(identity(), QStringLiteral("BL1"))).value.value(), std::nullopt);
    // An empty body means "not found", but an array where one document is expected is a type
    // error, so the two cases stay apart.
    service.enqueue("GET", kModernBase + QStringLiteral("/invoices"), FakeReply::json(modernJson("[1]")));
    EXPECT_TRUE(awaitTask(invoices.getInvoiceByCode(identity(), QStringLiteral("BL1"))).errorAs<OrderJsonTypeError>());

    const DateTime from = *DateTime::local(2024, 3, 1);
    const DateTime to = *DateTime::local(2024, 3, 31, 23, 59, 59);
    Json list = Json::array();
    list.push_back(OrderJsonDto::toJson(document("BL1")));
    list.push_back(OrderJsonDto::toJson(document("BL2")));
    service.enqueue("GET", kModernBase + QStringLiteral("/invoices/search"), FakeReply::json(list));
    const auto found = awaitTask(invoices.searchInvoices(identity(), from, to, {}));
    ASSERT_TRUE(found.value);
    ASSERT_EQ(found.value->size(), 2u);
    EXPECT_EQ((*found.value)[1].code, "BL2");
    // The time is sent with milliseconds and no zone. Full decoding keeps the comparison
    // independent of how the colons were escaped.
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue(QStringLiteral("fromDate"), QUrl::FullyDecoded),
              "2024-03-01T00:00:00.000");
    // With an empty filter the invoice search leaves both keys out, while the order search below
    // still sends status.
    EXPECT_FALSE(service.requests().last().queryItems().hasQueryItem(QStringLiteral("customerId")));
    EXPECT_FALSE(service.requests().last().queryItems().hasQueryItem(QStringLiteral("status")));

    service.enqueue("GET", kModernBase + QStringLiteral("/orders/search"), FakeReply::json(modernJson(R"({"a": 1})")));
    EXPECT_TRUE(awaitTask(orders.searchOrders(identity(), from, to, {})).errorAs<OrderJsonTypeError>());
    EXPECT_TRUE(service.requests().last().queryItems().hasQueryItem(QStringLiteral("status")));
}

TEST_F(ModernGatewaysTest, DuplicateIdAdoptsTheServersCopy) {
    // Entity id -2 on an order save makes the gateway look the order up by its code and take over
    // the id found there. Here the save answers -2, the GET returns a copy with 4242, and the
    // result is ok with remoteId "4242".
    service.route("POST", kModernBase + QStringLiteral("/orders/saveOrderEntityWithLog"),
                  FakeReply::json(modernJson(R"({"entityId": -2})")));
    Json held = OrderJsonDto::toJson(document("DH1"));
    held["entityId"] = 4242;
    service.enqueue("GET", kModernBase + QStringLiteral("/orders"), FakeReply::json(held));
    OrderGatewayJson orders(client);
    const auto adopted = awaitTask(orders.saveOrderWithLog(identity(), document("DH1")));
    ASSERT_TRUE(adopted.value);
    EXPECT_TRUE(adopted.value->ok);
    EXPECT_EQ(adopted.value->remoteId, "4242");
    // The last recorded request is the lookup, which shows that it followed the save and used the
    // document's own code.
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue(QStringLiteral("code")), "DH1");
}

}  // namespace
}  // namespace vyk::test
