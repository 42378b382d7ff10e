/*
 * Checks how the v3 order gateway saves, cancels and searches orders, using replies scripted on a
 * fake web service. Whether the document has a remote id decides the path: without one a save is a
 * POST and a cancel first searches by the document's own id, with one both go straight to that
 * order. Server refusals come back as a result with ok, retriable and message, while unsupported
 * calls and a missing store come back as typed errors. The tests also compare the recorded
 * requests, since a wrong verb or an extra call matters as much as the result.
 */
#include "data/remote/v3/order_gateway_v3.h"

#include "data/remote/v3/v3_wire.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

// Without remoteId the field stays unset, which marks an order the server has not confirmed. The
// id set here is what the cancel search sends as origin_order_code. Status "7" makes the order a
// booking for cancelOrder; the default "4" does not.
SaleDocument gatewayOrder(const char* remoteId = nullptr, const char* dispStatus = "4") {
    SaleDocument doc;
    doc.id = QStringLiteral("100-20241205-7");
    doc.code = QStringLiteral("DH.241205.3.00001");
    doc.posToken = 3;
    doc.dispStatus = QString::fromLatin1(dispStatus);
    if (remoteId) doc.remoteId = QString::fromLatin1(remoteId);
    return doc;
}

class OrderGatewayV3Test : public test::V3GatewayTest {
protected:
    OrderGatewayV3 gateway() { return OrderGatewayV3(client); }
};

TEST_F(OrderGatewayV3Test, SaveReadsAcceptanceAndRefusals) {
    // The success flag alone is not enough: with no order_id in data the save is not ok but may be
    // tried again. The prepaid balance refusal is final, so it is not retriable.
    const struct {
        const char* reply;
        bool ok;
        bool retriable;
        // Unset means that the result must have no message. A reply without an id takes the
        // server's message, or "unknown" if there is none; the refusal joins message and data into
        // one text.
        std::optional<const char*> message;
        // The number 12345 is turned into text, while an object or a list gives no code.
        std::optional<const char*> code;
    } cases[] = {
        {R"({"success":true,"data":{"order_id":"1234567890123456789","order_code":"DH1"}})", true, true, {}, "DH1"},
        // A code that is not a text keeps the order accepted (else it would be posted twice).
        {R"({"success":true,"data":{"order_id":5,"order_code":12345}})", true, true, {}, "12345"},
        {R"({"success":true,"data":{"order_id":5,"order_code":{"x":1}}})", true, true, {}, {}},
        {R"({"success":true,"data":{"order_id":5,"order_code":[1]}})", true, true, {}, {}},
        {R"({"success":true,"data":{}})", false, true, "unknown", {}},
        {R"({"success":true,"message":"odd","data":{}})", false, true, "odd", {}},
        {R"({"success":false,"message":"error_pay_by_prepaid_balance","data":"low"})",
         false,
         false,
         "error_pay_by_prepaid_balance — low",
         {}},
    };
    auto g = gateway();
    for (const auto& c : cases) {
        service.enqueue("POST", "/api/order", FakeReply::json(j(c.reply)));
        const auto result = awaitTask(g.saveOrderWithLog(identity(), gatewayOrder())).value;
        // A refused order still gives a value, so callers have to look at ok and not just at
        // whether a result exists.
        ASSERT_TRUE(result) << c.reply;
        EXPECT_EQ(result->ok, c.ok) << c.reply;
        EXPECT_EQ(result->retriable, c.retriable) << c.reply;
        // The expected text holds a long dash, which takes several bytes in UTF-8; reading it as
        // Latin-1 would garble it and the comparison would fail.
        EXPECT_EQ(result->message, c.message ? std::optional<QString>(QString::fromUtf8(*c.message)) : std::nullopt)
            << c.reply;
        EXPECT_EQ(result->remoteCode, c.code ? std::optional<QString>(QString::fromUtf8(*c.code)) : std::nullopt)
            << c.reply;
    }
    // The document has a remote id, so the save updates that order with PUT. The numeric id 42 in
    // the reply comes back as text.
    service.enqueue("PUT", "/api/order/42", FakeReply::json(j(R"({"success":true,"data":{"order_id":42}})")));
    EXPECT_EQ(awaitTask(g.saveOrderWithLog(identity(), gatewayOrder("42"))).value->remoteId, QStringLiteral("42"));
}

TEST_F(OrderGatewayV3Test, CancelWithoutRemoteIdLooksUpTheOrigin) {
    auto g = gateway();
    // Not on the server: accepted, nothing else sent.
    service.enqueue("POST", "/api/order/search", FakeReply::json(j(R"({"success":true,"data":[]})")));
    auto result = awaitTask(g.cancelOrder(identity(), gatewayOrder())).value;
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_FALSE(result->remoteId);
    // The search is the one request; with no id found there is nothing to delete.
    EXPECT_EQ(service.requests().size(), 1);
    EXPECT_EQ(bodies("POST", "/api/order/search").front(),
              j(R"({"locationId":"7","params":{"filter":{"origin_order_code":{"equal":"100-20241205-7"}},
                    "paging":{"pageSize":5,"pageNumber":1}}})"));

    // Found: the cancel goes to that id.
    service.clearRequests();
    // The first row's id is only a space and is skipped, so the cancel uses 881 from the second.
    service.enqueue("POST", "/api/order/search",
                    FakeReply::json(j(R"({"data":[{"order_id":" "},{"order_id":"881"}]})")));
    service.enqueue("DELETE", "/api/order/881",
                    FakeReply::json(j(R"({"success":false,"message":"order_status_invalid"})")));
    result = awaitTask(g.cancelOrder(identity(), gatewayOrder())).value;
    // The server refuses with order_status_invalid, yet the cancel counts as done and the message
    // is passed on. The refusal "locked" in the booking test is treated differently: not ok, but
    // retriable.
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->remoteId, QStringLiteral("881"));
    EXPECT_EQ(result->message, QStringLiteral("order_status_invalid"));
    EXPECT_EQ(log.count("sync", "order cancel found server order by origin id=881"), 1);

    // A refused origin search is logged and counts as not found.
    service.enqueue("POST", "/api/order/search", FakeReply::json(j(R"({"success":false,"message":"nope"})")));
    EXPECT_TRUE(awaitTask(g.cancelOrder(identity(), gatewayOrder())).value->ok);
    EXPECT_EQ(log.count("sync", "order lookup by origin rejected: nope"), 1);
}

TEST_F(OrderGatewayV3Test, ABookingIsCancelledByPostOthersByDelete) {
    auto g = gateway();
    service.enqueue("POST", "/api/order/9/cancel", FakeReply::json(j(R"({"success":true})")));
    // Status "7" selects the POST to the cancel path. The store is sent twice, in the query and in
    // the body.
    EXPECT_TRUE(awaitTask(g.cancelOrder(identity(), gatewayOrder("9", "7"))).value->ok);
    const auto posted = service.requestsTo("POST", "/api/order/9/cancel");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.front().queryItems().queryItemValue("locationId"), QStringLiteral("7"));
    EXPECT_EQ(posted.front().json(), j(R"({"locationId":"7"})"));

    // Same remote id, but with the default status "4", so the cancel goes out as DELETE.
    service.enqueue("DELETE", "/api/order/9", FakeReply::json(j(R"({"success":false,"message":"locked"})")));
    const auto refused = awaitTask(g.cancelOrder(identity(), gatewayOrder("9"))).value;
    EXPECT_FALSE(refused->ok);
    EXPECT_TRUE(refused->retriable);
    EXPECT_EQ(refused->message, QStringLiteral("locked"));
}

TEST_F(OrderGatewayV3Test, LookUpByCodeIsNotOfferedAndSearchesNeedAStore) {
    auto g = gateway();
    EXPECT_TRUE(awaitTask(g.getOrderByCode(identity(), QStringLiteral("DH1"))).errorAs<v3::V3NotImplemented>());
    // The location is trimmed before the check, so " 0 " counts as no store just like "0".
    const auto missing = awaitTask(
        g.searchOrders(identity(QStringLiteral(" 0 ")), DateTime::now(), DateTime::now(), OrderSearchFilter{}));
    const auto error = missing.errorAs<v3::StoreScopeMissing>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->operation(), QStringLiteral("order/search"));
    // Covers both calls above: neither the look-up by code nor the search without a store reached
    // the service.
    EXPECT_TRUE(service.requests().isEmpty());

    service.enqueue("POST", "/api/order/search", FakeReply::json(j(R"({"data":[{"order_id":"3"}],"count":1})")));
    const auto found = awaitTask(g.searchOrders(identity(), DateTime::now(), DateTime::now(),
                                                OrderSearchFilter{.status = QStringLiteral("7")}))
                           .value;
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().remoteId, QStringLiteral("3"));
    // A status set in the filter is sent as an equality test on disp_status.
    EXPECT_EQ(bodies("POST", "/api/order/search").front()["params"]["filter"]["disp_status"], j(R"({"equal":"7"})"));
}

}  // namespace
}  // namespace vyk
